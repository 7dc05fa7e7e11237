/*
 * Builds the help text on operators and the plot from fixed prose and the rows of PlotActions(),
 * so a row added to that table appears here without an edit. The table is walked twice: rows whose
 * command is 0 are listed by key, the others as right-click choices.
 */
#include "help_sections.h"

#include <string>

#include "curve.h"
#include "language/language.h"
#include "plot_actions.h"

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
      "Turn the wheel: zoom around the x under the cursor; with Ctrl, zoom y\r\n"
      "alone around the y under it; with Shift, move up and down.\r\n"
      "Drag with the middle button: move the range.\r\n"
      "Escape while dragging: cancel the drag.\r\n"
      "Click a marked point (Mark points): its coordinates in the top left corner.\r\n"
      "In the modern drawing a diamond marks where two shown functions meet:\r\n"
      "a click there reads \"f and g meet at x = 1, y = 1\" (\"touch\" where they touch).\r\n"
      "The wheel and + and - keep x exactly and fit y to the values shown. They\r\n"
      "stop where labels could no longer tell the columns apart (about ";
  // Completes the sentence left open at "(about ", taking both limits from the zoom constants so
  // the text follows them.
  text +=
      FormatNumber(kNarrowestZoom) + " wide)\r\nand at " + FormatNumber(kWidestZoom) + " wide.\r\n";
  text += "After a click into the plot (a frame shows that it has the keys):\r\n";
  for (const PlotActionDeclaration& row : PlotActions()) {
    if (row.command == 0) {
      // Nothing is appended after row.help, so it must bring its own "\r\n" or the next entry runs
      // on.
      text += KeyName(row.keys[0]) + ": " + std::string(row.help);
    }
  }
  text += "Right click: plot a function, or choose\r\n";
  std::string switches;
  for (const PlotActionDeclaration& row : PlotActions()) {
    if (row.command == 0) {
      continue;
    }
    std::string name(row.menuText);
    // Drops the mnemonic marks, as "D&raw" would become "Draw".
    std::erase(name, '&');
    // Collected before the key is appended, so the closing list has bare names.
    if (!row.profileName.empty()) {
      switches += (switches.empty() ? "" : ", ") + name;
    }
    // Qt::Key_unknown in first place means no key to name.
    if (row.keys[0].key() != Qt::Key_unknown) {
      name += " (or " + KeyName(row.keys[0]) + ")";
    }
    text += name + ": " + std::string(row.help);
  }
  text += "Kept for next time: " + switches + ".\r\n";
  // The escaped bytes are a double prime in UTF-8, so the text must be decoded as UTF-8.
  text +=
      "With Show tidy form (in a result page's menu) the legend and the f\xE2\x80\xB3\r\n"
      "line name the derivatives by their tidy forms.\r\n"
      "The Differentiation page's right-click menu has Curve sketch ... too: the\r\n"
      "sketch of the input over the range it chooses.\r\n"
      "Moving the mouse shows the x and y under it in the top left corner.\r\n";
  return text;
}

}  // namespace dervala
