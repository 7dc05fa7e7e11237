#include "dialog_units.h"

#include <QFontMetrics>
#include <algorithm>

namespace dervala {

namespace {

// Rounds half away from zero, as a dialog template's conversion does.
int Scale(int units, int base, int divisor) {
  const int product = units * base;
  return product >= 0 ? (product + divisor / 2) / divisor : -((-product + divisor / 2) / divisor);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // The average width is taken over the 52 letters and rounded to the nearest pixel.
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  m_nBaseWidth = std::max(1, (letters / 26 + 1) / 2);
  m_nBaseHeight = std::max(1, metrics.height());
}

int DialogUnits::X(int units) const { return Scale(units, m_nBaseWidth, 4); }

int DialogUnits::Y(int units) const { return Scale(units, m_nBaseHeight, 8); }

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
  const int left = X(x);
  const int top = Y(y);
  return QRect(left, top, X(x + width) - left, Y(y + height) - top);
}

}  // namespace dervala
