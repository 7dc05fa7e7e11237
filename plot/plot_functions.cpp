#include "plot_functions.h"

#include <array>
#include <string_view>

#include "plot_overlays.h"

namespace dervala {

namespace {

// Okabe and Ito, "Color Universal Design": blue, orange, reddish purple, sky blue,
// vermillion, bluish green. Blue first: it is furthest from the first slot's green and red
// for every kind of colour blindness.
const std::array<QColor, 6> kFurtherColors = {QColor(0, 114, 178),   QColor(230, 159, 0),
                                              QColor(204, 121, 167), QColor(86, 180, 233),
                                              QColor(213, 94, 0),    QColor(0, 158, 115)};

}  // namespace

QColor FunctionColor(std::size_t slot, CurveOrder order) {
  if (slot == 0) {
    switch (order) {
      case CurveOrder::kFunction:
        return QColor(0, 192, 0);
      case CurveOrder::kFirst:
        return QColor(255, 0, 0);
      case CurveOrder::kSecond:
        return kSecondDerivativeColor;
    }
  }
  return kFurtherColors[(slot - 1) % kFurtherColors.size()];
}

ColumnDash FunctionDash(std::size_t slot, CurveOrder order) {
  if (slot == 0) {
    return {};
  }
  switch (order) {
    case CurveOrder::kFunction:
      return {};
    case CurveOrder::kFirst:
      return {8, 4};
    case CurveOrder::kSecond:
      return {3, 3};
  }
  return {};
}

}  // namespace dervala
