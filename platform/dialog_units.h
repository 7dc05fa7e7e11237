#pragma once

#include <QFont>
#include <QRect>

namespace dervala {

// Converts dialog-template units into pixels for a font: a horizontal unit is a quarter of
// the average character width, a vertical one an eighth of the height, rounded half away from
// zero as Windows' MapDialogRect (MulDiv) does, so layouts keep their proportions.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int X(int units) const;
  int Y(int units) const;
  // Edges are converted one by one, as the template's rectangles are.
  QRect Rect(int x, int y, int width, int height) const;

  int BaseWidth() const { return m_nBaseWidth; }
  int BaseHeight() const { return m_nBaseHeight; }

 private:
  int m_nBaseWidth;
  int m_nBaseHeight;
};

}  // namespace dervala
