#pragma once

#include <QFont>
#include <QRect>

namespace dervala {

// Converts the dialog units of a dialog template into pixels for a font: a horizontal
// unit is a quarter of the font's average character width, a vertical unit an eighth of
// its height, so a layout keeps its proportions with any font and any screen. Units are
// rounded to the nearest pixel, half away from zero, as Windows' MapDialogRect does
// (MulDiv), and a rectangle's edges are converted one by one; so the main dialog, the
// About box and the options dialog all place their controls as a dialog template does.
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
