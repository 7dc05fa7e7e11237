#include "help_sections.h"

#include "curve.h"
#include "language/language.h"

namespace dervala {

std::string HelpSections() {
  std::string text =
      "\r\n"
      "Operators, from the loosest to the tightest:\r\n"
      "+ -   addition, subtraction\r\n"
      "* /   multiplication, division\r\n"
      "^ %   power, remainder (of whole numbers: 7.5%2 is 1)\r\n"
      "Every operator groups from the left, ^ too: 2^3^2 means (2^3)^2 = 64;\r\n"
      "write 2^(3^2) for 512.\r\n"
      "A sign in front binds tighter than every operator: -x^2 means (-x)^2;\r\n"
      "write -(x^2) for the negative of the square.\r\n"
      "A product needs its \"*\": 2*x, not 2x.\r\n"
      "\r\n"
      "The plot on the Draw page:\r\n"
      "Drag with the left button: zoom to the band.\r\n"
      "Turn the wheel: zoom around the x under the cursor.\r\n"
      "Drag with the middle button: move the range.\r\n"
      "Escape while dragging: cancel the drag.\r\n"
      "After a click into the plot:\r\n"
      "+ and -: zoom around the middle.\r\n"
      "Left and Right: move by a tenth of the width.\r\n"
      "Home: back to the stored range. Backspace: back to the range before.\r\n"
      "The wheel and + and - keep x exactly and fit y to the values shown. They\r\n"
      "stop where labels could no longer tell the columns apart (about ";
  text +=
      FormatNumber(kNarrowestZoom) + " wide)\r\nand at " + FormatNumber(kWidestZoom) + " wide.\r\n";
  text +=
      "Right click: plot a function, Options ..., Reset range, Previous range,\r\n"
      "Save image ..., Copy image, and Modern drawing (round ticks, a y scale\r\n"
      "that poles do not set, no lines across poles and jumps, smooth curves).\r\n"
      "Moving the mouse shows the x and y under it in the top left corner.\r\n"
      "\r\n"
      "Questions to the plot, in the right-click menu, each kept for next time:\r\n"
      "Second derivative: f\xE2\x80\xB3 as a third curve, in blue.\r\n"
      "Trace (or T after a click into the plot): the top left corner shows\r\n"
      "x, f(x) and f\xE2\x80\xB2(x) at the cursor's column, and a marker sits on the\r\n"
      "curve nearest the cursor.\r\n"
      "Mark points: the roots, minima, maxima and inflection points of f in\r\n"
      "the range, found from its exact derivatives; the trace goes to one\r\n"
      "when the cursor comes near.\r\n"
      "Ctrl+click, or Tangent here: the tangent to f at that x, with its\r\n"
      "equation; tangents stay until Home, Reset range or a new plot.\r\n";
  return text;
}

}  // namespace dervala
