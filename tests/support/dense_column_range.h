#pragma once

// The range of a function over each pixel column, found the slow and plain way, apart from
// the drawing's own code: many points evenly spread over the column, and the extrema that
// the analysis finds inside it. A column is continuous when every point has a value and
// the analysis finds no pole or jump within it (or a column's width beside it).
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "evaluate/evaluate.h"

namespace dervala {

struct DenseColumn {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  bool continuous = true;
  bool Any() const { return low <= high; }
};

// Column c covers x from minX + (maxX - minX) * c / width to the next column's start.
inline std::vector<DenseColumn> SampleColumnsDensely(const std::string& function, double minX,
                                                     double maxX, int width, int perColumn) {
  const PointEvaluator evaluator(function, 32);
  std::vector<DenseColumn> columns(static_cast<std::size_t>(width));
  const auto edge = [&](int column) { return minX + (maxX - minX) * column / width; };
  const auto add = [&](DenseColumn& column, double x) {
    double value = 0;
    if (evaluator.EvaluateAt(x, value) < 0 || !std::isfinite(value)) {
      column.continuous = false;
      return;
    }
    column.low = std::min(column.low, value);
    column.high = std::max(column.high, value);
  };
  for (int c = 0; c < width; ++c) {
    const double from = edge(c);
    const double to = edge(c + 1);
    for (int k = 0; k <= perColumn; ++k) {
      add(columns[static_cast<std::size_t>(c)], from + (to - from) * k / perColumn);
    }
  }
  AnalysedTexts texts;
  if (FormAnalysedTexts(function, texts) == 0) {
    const Analysis analysis = Analyse(texts, minX, maxX, width * 16);
    for (const MarkedPoint& point : analysis.points) {
      const int c = static_cast<int>(std::floor((point.x - minX) / (maxX - minX) * width));
      if (c < 0 || c >= width) {
        continue;
      }
      DenseColumn& column = columns[static_cast<std::size_t>(c)];
      switch (point.kind) {
        case PointKind::kMinimum:
        case PointKind::kMaximum:
        case PointKind::kRoot:
        case PointKind::kInflection:
          add(column, point.x);
          break;
        case PointKind::kPole:
        case PointKind::kJump:
        case PointKind::kHole:
          for (int near = std::max(c - 1, 0); near <= std::min(c + 1, width - 1); ++near) {
            columns[static_cast<std::size_t>(near)].continuous = false;
          }
          break;
      }
    }
  }
  return columns;
}

}  // namespace dervala
