/*
 * Converts between pixels and plot values, chooses how many decimals axis labels need, and limits
 * zooming. Rows are measured from a zero line at half the height, so the vertical range runs from
 * -maxY to maxY. LabelFormat and FormatLabel belong together: the second parses the text that the
 * first builds.
 */
#include "plot_geometry.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "differentiate/differentiate.h"
#include "language/language.h"

namespace dervala {

namespace {

constexpr int kMostDecimals = 32;

}  // namespace

double XOfColumn(double minX, double maxX, int column, int width) {
  return minX + (maxX - minX) * column / width;
}

std::vector<double> ColumnXs(double minX, double maxX, int first, int last, int width) {
  std::vector<double> xs;
  // The max keeps a `last` before `first` from becoming a huge unsigned size; the result is then
  // empty.
  xs.reserve(static_cast<std::size_t>(std::max(0, last - first + 1)));
  for (int column = first; column <= last; ++column) {
    xs.push_back(XOfColumn(minX, maxX, column, width));
  }
  return xs;
}

std::optional<int> ColumnOfX(double x, double minX, double maxX, int width) {
  return TruncateToInt32((x - minX) * width / (maxX - minX));
}

// maxY gives row 0, zero gives half the height and -maxY gives `height`, one past the last row.
std::optional<int> RowOfValue(double value, double maxY, int height) {
  return TruncateToInt32((1 - value / maxY) * height * 0.5);
}

// Doubles the row in 64 bits so that it cannot overflow. With height 100 and maxY 4, row 25 gives
// 50 * 4 / 100 = 2.
double ValueOfRow(int row, double maxY, int height) {
  return static_cast<double>(static_cast<long long>(height) - 2LL * row) * maxY / height;
}

std::string LabelFormat(double step) {
  // 10^i as the compiler rounds each literal, which is what the product is taken with.
  static constexpr std::array<double, kMostDecimals> kPowers = {
      1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10,
      1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21,
      1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31};
  const double magnitude = std::fabs(step);
  const double fraction = magnitude - std::trunc(magnitude);
  if (fraction == 0) {
    return "%.0f";
  }
  // Takes the first power of ten that lifts the fraction above 1: 0.02 gives 0.2, then 2, hence
  // "%.2f".
  for (int i = 1; i < kMostDecimals; ++i) {
    if (fraction * kPowers[static_cast<std::size_t>(i)] > 1) {
      return "%." + std::to_string(i) + "f";
    }
  }
  return "%.32f";
}

std::string FormatLabel(std::string_view format, double value) {
  // The format is parsed, not handed to printf, so a text of another shape gives an empty label.
  if (format.size() < 4 || !format.starts_with("%.") || !format.ends_with("f")) {
    return {};
  }
  int decimals = 0;
  const char* first = format.data() + 2;
  const char* last = format.data() + format.size() - 1;
  const auto [end, error] = std::from_chars(first, last, decimals);
  if (error != std::errc{} || end != last || decimals < 0 || decimals > kMostDecimals) {
    return {};
  }
  return FormatFixed(value, decimals);
}

bool ZoomWidthAllowed(double minX, double maxX) {
  const double width = std::fabs(maxX - minX);
  // Around ends near 1e6 the share asks for a width of 1e-3; close to 0 the fixed 1e-6 decides.
  const double narrowest =
      std::max(kNarrowestZoom, kNarrowestShare * std::max(std::fabs(minX), std::fabs(maxX)));
  return std::isfinite(width) && width >= narrowest && width <= kWidestZoom;
}

}  // namespace dervala
