#include "curve_sampling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plot_geometry.h"

namespace dervala {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The evaluations one column may spend on finding breaks; a column of sin(1/x) near 0
// holds thousands of turns, which its 2^kMostColumnHalvings points fill in anyway.
constexpr int kColumnSearchBudget = 512;
// The points a curve may add beyond its columns', per column. One that needs more everywhere
// (a text path at every point, thousands of turns a column) is then drawn from its columns
// alone, as the specified drawing draws it, rather than holding up the window.
constexpr int kCurveBudgetPerColumn = 64;

CurvePoint MakePoint(double x, int valueCode, double value, int slopeCode, double slope) {
  CurvePoint point{x, value, kNaN, valueCode >= 0 && std::isfinite(value)};
  if (slopeCode >= 0 && std::isfinite(slope)) {
    point.slope = slope;
  }
  return point;
}

// Draws one curve into pieces: the columns' points joined, with more points where the line
// does not fit and a break where the function breaks.
class Tracer {
 public:
  Tracer(const CurveFunction& function, double tolerance, double bottom, double top)
      : m_function(function),
        m_points([this](double x) {
          ++m_nSpent;
          --m_nCurveBudget;
          return m_function.At(x);
        }),
        m_dTolerance(tolerance),
        m_dLow(std::min(bottom, top)),
        m_dHigh(std::max(bottom, top)) {}

  void Trace(const std::vector<CurvePoint>& columns) {
    m_nCurveBudget = kCurveBudgetPerColumn * static_cast<int>(columns.size());
    if (!columns.empty() && columns.front().valid) {
      Add(columns.front());
    }
    for (std::size_t k = 1; k < columns.size(); ++k) {
      const CurvePoint& a = columns[k - 1];
      const CurvePoint& b = columns[k];
      m_nSpent = 0;
      if (m_nCurveBudget <= 0) {
        if (a.valid && b.valid) {
          Add(b);
        } else if (b.valid) {
          Break();
          Add(b);
        }
        continue;
      }
      if (a.valid && b.valid) {
        Subdivide(a, b, 0);
      } else if (a.valid) {
        FollowToEnd(a, b.x);
        Break();
      } else if (b.valid) {
        ComeFromEnd(b, a.x);
      }
    }
    Break();
  }

  std::vector<CurvePiece> Pieces() { return std::move(m_vPieces); }

 private:
  void Add(const CurvePoint& point) { m_vCurrent.push_back(PlotPoint{point.x, point.value}); }

  void Break() {
    if (!m_vCurrent.empty()) {
      m_vPieces.push_back(std::move(m_vCurrent));
      m_vCurrent.clear();
    }
  }

  // Both points lie beyond the same edge of the window, and by the slopes the curve
  // between them stays there: between their values where it runs steadily, else within
  // the line's deviation.
  bool OutOfSight(const CurvePoint& a, const CurvePoint& b) const {
    double deviation = SteadyBetween(a, b, m_dTolerance) ? 0 : ChordDeviation(a, b);
    if (std::isinf(deviation)) {
      deviation = std::fabs(b.value - a.value);
    }
    return std::min(a.value, b.value) - deviation > m_dHigh ||
           std::max(a.value, b.value) + deviation < m_dLow;
  }

  // From a, already added, up to b: halved where the line does not fit; at the last
  // halving, what still does not fit is a break or a steep stretch, which ClassifyStep
  // tells apart.
  void Subdivide(const CurvePoint& a, const CurvePoint& b, int depth) {
    if (a.x == b.x) {
      return;
    }
    if (ChordFits(a, b, m_dTolerance) || OutOfSight(a, b)) {
      Add(b);
      return;
    }
    if (depth == kMostColumnHalvings) {
      Classify(a, b);
      return;
    }
    if (m_nCurveBudget <= 0) {
      Add(b);
      return;
    }
    const double x = a.x + (b.x - a.x) / 2;
    const CurvePoint middle = m_points(x);
    if (!middle.valid) {
      // A stretch without values inside the column: each side followed to its end.
      FollowToEnd(a, x);
      Break();
      ComeFromEnd(b, x);
      return;
    }
    Subdivide(a, middle, depth + 1);
    Subdivide(middle, b, depth + 1);
  }

  void Classify(const CurvePoint& a, const CurvePoint& b) {
    const int budget = std::min(kColumnSearchBudget - m_nSpent, m_nCurveBudget);
    if (budget <= 0) {
      Add(b);
      return;
    }
    const Step step = ClassifyStep(a, b, m_dTolerance, m_points, budget);
    switch (step.kind) {
      case StepKind::kContinuous:
        Add(b);
        break;
      case StepKind::kJump:
      case StepKind::kPole:
        Add(step.left);
        Break();
        Add(step.right);
        Add(b);
        break;
      case StepKind::kGap:
        Add(step.left);
        FollowToEnd(step.left, step.gapX);
        Break();
        ComeFromEnd(step.right, step.gapX);
        Add(b);
        break;
    }
  }

  // From `valid`, already added, to where the values end toward `invalidX`.
  void FollowToEnd(const CurvePoint& valid, double invalidX) {
    ClassifyEnd(valid, invalidX, m_points, [this](const CurvePoint& point) { Add(point); });
  }

  // From where the values begin, coming from `invalidX`, up to and with `valid`.
  void ComeFromEnd(const CurvePoint& valid, double invalidX) {
    std::vector<PlotPoint> found;
    ClassifyEnd(valid, invalidX, m_points, [&](const CurvePoint& point) {
      found.push_back(PlotPoint{point.x, point.value});
    });
    m_vCurrent.insert(m_vCurrent.end(), found.rbegin(), found.rend());
    Add(valid);
  }

  const CurveFunction& m_function;
  PointFunction m_points;
  double m_dTolerance;
  double m_dLow;
  double m_dHigh;
  int m_nSpent = 0;
  int m_nCurveBudget = 0;
  std::vector<CurvePiece> m_vPieces;
  CurvePiece m_vCurrent;
};

}  // namespace

CurvePoint CurveFunction::At(double x) const {
  double value = kNaN;
  const int valueCode = this->value->EvaluateAt(x, value);
  double slope = kNaN;
  const int slopeCode = this->slope != nullptr ? this->slope->EvaluateAt(x, slope) : -1;
  return MakePoint(x, valueCode, value, slopeCode, slope);
}

CurvePoint CurveFunction::ValueAt(double x) const {
  double value = kNaN;
  const int valueCode = this->value->EvaluateAt(x, value);
  return MakePoint(x, valueCode, value, -1, kNaN);
}

std::vector<CurvePoint> SampleColumns(const CurveFunction& function, double minX, double maxX,
                                      int width, const std::vector<CurvePoint>* slopes) {
  // One point more than the columns: the right edge of the last one.
  const std::vector<double> xs = ColumnXs(minX, maxX, 0, std::max(width, 0), width);
  const std::size_t count = xs.size();
  std::vector<double> values(count);
  std::vector<int> codes(count);
  function.value->EvaluateSweep(xs, values, codes);
  std::vector<double> slopeValues(count, kNaN);
  std::vector<int> slopeCodes(count, -1);
  if (slopes != nullptr && slopes->size() == count) {
    for (std::size_t column = 0; column < count; ++column) {
      const CurvePoint& slope = (*slopes)[column];
      slopeValues[column] = slope.valid ? slope.value : kNaN;
      slopeCodes[column] = slope.valid ? 0 : -1;
    }
  } else if (function.slope != nullptr) {
    function.slope->EvaluateSweep(xs, slopeValues, slopeCodes);
  }
  std::vector<CurvePoint> points(count);
  for (std::size_t column = 0; column < count; ++column) {
    points[column] = MakePoint(xs[column], codes[column], values[column], slopeCodes[column],
                               slopeValues[column]);
  }
  return points;
}

std::vector<double> FindPoles(const std::vector<CurvePoint>& columns, const CurveFunction& function,
                              double tolerance) {
  // Within the same budget a curve has for its drawing.
  int budget = kCurveBudgetPerColumn * static_cast<int>(columns.size());
  const PointFunction points = [&function, &budget](double x) {
    --budget;
    return function.At(x);
  };
  // The end of the values is followed by the values alone, which is all that reads.
  const PointFunction values = [&function, &budget](double x) {
    --budget;
    return function.ValueAt(x);
  };
  std::vector<double> poles;
  const auto end = [&](const CurvePoint& valid, double invalidX) {
    const Step step = ClassifyEnd(valid, invalidX, values);
    if (step.kind == StepKind::kPole) {
      poles.push_back(step.left.x);
    }
  };
  for (std::size_t k = 1; k < columns.size() && budget > 0; ++k) {
    const CurvePoint& a = columns[k - 1];
    const CurvePoint& b = columns[k];
    if (a.valid && b.valid) {
      // A pole between two columns makes the line stray from the slopes by about the
      // size of the values, far more than where the curve only bends.
      if (ChordFits(a, b, tolerance) ||
          ChordDeviation(a, b) < std::max(std::fabs(a.value), std::fabs(b.value)) / 8) {
        continue;
      }
      const Step step = ClassifyStep(a, b, tolerance, points);
      if (step.kind == StepKind::kPole) {
        poles.push_back(step.left.x / 2 + step.right.x / 2);
      } else if (step.kind == StepKind::kGap) {
        end(step.left, step.gapX);
        end(step.right, step.gapX);
      }
    } else if (a.valid) {
      end(a, b.x);
    } else if (b.valid) {
      end(b, a.x);
    }
  }
  return poles;
}

std::vector<CurvePiece> TraceCurve(const std::vector<CurvePoint>& columns,
                                   const CurveFunction& function, double tolerance, double bottom,
                                   double top) {
  Tracer tracer(function, tolerance, bottom, top);
  tracer.Trace(columns);
  return tracer.Pieces();
}

}  // namespace dervala
