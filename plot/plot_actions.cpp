/*
 * Looks plot actions up in one constant table, by action, menu command or key press, and builds
 * the texts that show a row's key. An action's number is its index in the table, which a
 * compile-time check enforces, while commands and keys are found by a scan from the first row. A
 * key press is cut down to the modifiers that count, then searched as a chord, if need be once
 * more without Shift. Nothing here runs an action: callers get a constant row and act on it
 * themselves. The table never changes, so the calls need no order.
 */
#include "plot_actions.h"

#include <QKeySequence>
#include <algorithm>

namespace dervala {

namespace {

using Keys = std::array<QKeyCombination, 2>;

// Shortens the chords with modifiers in the table below. It has to be constexpr, since the table
// is built at compile time.
constexpr QKeyCombination With(Qt::KeyboardModifiers modifiers, Qt::Key key) {
  return QKeyCombination(modifiers, key);
}

// In the menu's order; rows without a command are keys alone.
constexpr std::array kPlotActions = {
    PlotActionDeclaration{.action = PlotAction::kOptions,
                          .command = kOptionsCommand,
                          .menuText = "&Options ...",
                          .help = "the range, the lines and the modern drawing\r\n"},
    PlotActionDeclaration{.action = PlotAction::kResetRange,
                          .command = kResetRangeCommand,
                          .menuText = "Reset range",
                          .separatorBefore = true,
                          .keys = Keys{QKeyCombination(Qt::Key_Home)},
                          .help = "back to the stored range, fitted anew\r\n"},
    PlotActionDeclaration{.action = PlotAction::kPreviousRange,
                          .command = kPreviousRangeCommand,
                          .menuText = "Previous range",
                          .keys = Keys{QKeyCombination(Qt::Key_Backspace)},
                          .help = "back to the range before the last change\r\n"},
    PlotActionDeclaration{.action = PlotAction::kSaveImage,
                          .command = kSaveImageCommand,
                          .menuText = "Save image ...",
                          .help = "the picture as PNG or SVG\r\n"},
    PlotActionDeclaration{.action = PlotAction::kCopyImage,
                          .command = kCopyImageCommand,
                          .menuText = "Copy image",
                          .help = "the picture to the clipboard\r\n"},
    PlotActionDeclaration{
        .action = PlotAction::kModernDrawing,
        .command = kModernDrawingCommand,
        .menuText = "&Modern drawing",
        .profileName = "ModernDrawing",
        .help = "round ticks, y fitted to f and not set by poles (a derivative\r\n"
                "that would flatten f is clipped at the edge, as the legend says), no\r\n"
                "lines across poles and jumps, each column inked with the values f\r\n"
                "takes over it\r\n"},
    PlotActionDeclaration{.action = PlotAction::kSecondDerivative,
                          .command = kSecondDerivativeCommand,
                          .menuText = "Second derivative",
                          .separatorBefore = true,
                          .profileName = "SecondDerivative",
                          .help = "f\xE2\x80\xB3 as a third curve, in blue\r\n"},
    PlotActionDeclaration{.action = PlotAction::kTrace,
                          .command = kTraceCommand,
                          .menuText = "Trace",
                          .profileName = "Trace",
                          .keys = Keys{QKeyCombination(Qt::Key_T)},
                          .keyInMenu = true,
                          .help =
                              "the top left corner shows x, f(x) and f\xE2\x80\xB2(x) at the\r\n"
                              "cursor's column, each in the digits that tell it from the next\r\n"
                              "column's, and a marker sits on the curve nearest the cursor\r\n"},
    PlotActionDeclaration{
        .action = PlotAction::kMarkPoints,
        .command = kMarkPointsCommand,
        .menuText = "Mark points",
        .profileName = "MarkPoints",
        .help = "the roots, minima, maxima and inflection points of f in the\r\n"
                "range, found from its exact derivatives, and its poles, jumps and\r\n"
                "holes; the modern drawing draws a pole as a dashed asymptote, a jump\r\n"
                "with a dot at the side that holds the value and a ring at the other,\r\n"
                "a hole as a ring, the horizontal and oblique asymptotes that the\r\n"
                "curve sketch states dashed, named \"y = x\", and a diamond where two\r\n"
                "shown functions meet or touch. Near a mark the trace reads it\r\n"
                "exactly, and a click on one shows its coordinates\r\n"},
    PlotActionDeclaration{.action = PlotAction::kTangentHere,
                          .command = kTangentHereCommand,
                          .menuText = "Tangent here",
                          .help =
                              "the tangent to f at that x (or Ctrl+click), with its\r\n"
                              "equation; tangents stay until Home, Reset range or a new plot\r\n"},
    PlotActionDeclaration{
        .action = PlotAction::kTaylorHere,
        .command = kTaylorHereCommand,
        .menuText = "Taylor &polynomial here",
        .help = "the Taylor polynomial of f around that x (or Shift+Ctrl+click), of\r\n"
                "the order chosen below, dashed, with its equation in the legend; a new\r\n"
                "one takes its place\r\n"},
    PlotActionDeclaration{.action = PlotAction::kTaylorOrder,
                          .command = kTaylorOrderCommand,
                          .menuText = "Taylor order",
                          .help = "Order 0 to Order 8 (3 at first), kept for next time\r\n"},
    PlotActionDeclaration{
        .action = PlotAction::kRemoveTaylor,
        .command = kRemoveTaylorCommand,
        .menuText = "Remove Taylor polynomial",
        .keys = Keys{QKeyCombination(Qt::Key_Escape)},
        .keyInMenu = true,
        .help = "takes the Taylor polynomial away, as Home and a new plot do\r\n"},
    PlotActionDeclaration{
        .action = PlotAction::kEqualAxes,
        .command = kEqualAxesCommand,
        .menuText = "Equal axes",
        .separatorBefore = true,
        .profileName = "EqualAxes",
        .help = "one unit is as long on the y axis as on the x axis, y centred on\r\n"
                "f at the middle of x; Ctrl with the wheel or + and - zooms both\r\n"},
    PlotActionDeclaration{
        .action = PlotAction::kAddToPlot,
        .command = kAddToPlotCommand,
        .menuText = "Add to plot",
        .separatorBefore = true,
        .keys = Keys{QKeyCombination(Qt::Key_Insert)},
        .keyInMenu = true,
        .help = "keeps what is drawn and adds the input as one more function, in a\r\n"
                "colour of its own (up to 16); the list beside the plot shows or hides\r\n"
                "each, draws its f\xE2\x80\xB2 and f\xE2\x80\xB3 and removes it. Draw and\r\n"
                "Differentiate start again with one\r\n"},
    PlotActionDeclaration{
        .action = PlotAction::kParameters,
        .command = kParametersCommand,
        .menuText = "Parameters ...",
        .help = "names that stand for numbers (a in a*x^2), each with a value, a\r\n"
                "minimum, a maximum and a step; each gets a slider beside the plot,\r\n"
                "and Play sweeps it from its minimum to its maximum and back\r\n"},
    PlotActionDeclaration{
        .action = PlotAction::kCurveSketch,
        .command = kCurveSketchCommand,
        .menuText = "Curve s&ketch ...",
        .separatorBefore = true,
        .help = "the curve sketch of f over the x range shown: domain, symmetry,\r\n"
                "intercepts, asymptotes, the sign tables of f\xE2\x80\xB2 and f\xE2\x80\xB3,\r\n"
                "extrema, inflection points and range, with Copy as LaTeX\r\n"},
    PlotActionDeclaration{.action = PlotAction::kTableOfValues,
                          .command = kTableOfValuesCommand,
                          .menuText = "Table of &values ...",
                          .help =
                              "x, f, f\xE2\x80\xB2 and f\xE2\x80\xB3 over the x range shown,\r\n"
                              "from, to and step editable, with Copy as CSV\r\n"},
    PlotActionDeclaration{
        .action = PlotAction::kZoomIn,
        .keys = Keys{QKeyCombination(Qt::Key_Plus), QKeyCombination(Qt::Key_Equal)},
        .help = "zoom in around the middle\r\n"},
    PlotActionDeclaration{.action = PlotAction::kZoomOut,
                          .keys = Keys{QKeyCombination(Qt::Key_Minus)},
                          .help = "zoom out around the middle\r\n"},
    PlotActionDeclaration{.action = PlotAction::kZoomYIn,
                          .keys = Keys{With(Qt::ControlModifier, Qt::Key_Plus),
                                       With(Qt::ControlModifier, Qt::Key_Equal)},
                          .help = "zoom y alone, in around the middle\r\n"},
    PlotActionDeclaration{.action = PlotAction::kZoomYOut,
                          .keys = Keys{With(Qt::ControlModifier, Qt::Key_Minus)},
                          .help = "zoom y alone, out around the middle\r\n"},
    PlotActionDeclaration{.action = PlotAction::kMoveLeft,
                          .keys = Keys{QKeyCombination(Qt::Key_Left)},
                          .help = "move left by a tenth of the width; with Trace on, the trace\r\n"
                                  "moves one column left instead\r\n"},
    PlotActionDeclaration{.action = PlotAction::kMoveRight,
                          .keys = Keys{QKeyCombination(Qt::Key_Right)},
                          .help = "the same to the right\r\n"},
    PlotActionDeclaration{.action = PlotAction::kMoveFarLeft,
                          .keys = Keys{With(Qt::ShiftModifier, Qt::Key_Left)},
                          .help = "as Left, but the trace moves ten columns\r\n"},
    PlotActionDeclaration{.action = PlotAction::kMoveFarRight,
                          .keys = Keys{With(Qt::ShiftModifier, Qt::Key_Right)},
                          .help = "as Right, but the trace moves ten columns\r\n"},
    PlotActionDeclaration{.action = PlotAction::kMoveUp,
                          .keys = Keys{With(Qt::ShiftModifier, Qt::Key_Up)},
                          .help = "move up by a tenth of the height\r\n"},
    PlotActionDeclaration{.action = PlotAction::kMoveDown,
                          .keys = Keys{With(Qt::ShiftModifier, Qt::Key_Down)},
                          .help = "move down by a tenth of the height\r\n"},
    PlotActionDeclaration{
        .action = PlotAction::kOpenMenu,
        .keys = Keys{QKeyCombination(Qt::Key_Menu), With(Qt::ShiftModifier, Qt::Key_F10)},
        .help = "the right-click menu (Shift+F10 too)\r\n"},
};

// Every action has its row, and each row stands at its action's place.
constexpr bool RowsInOrder() {
  // Finds a row that is out of turn: with kTrace and kMarkPoints swapped, row 7 would hold action
  // 8 and the check would fail.
  for (std::size_t k = 0; k < kPlotActions.size(); ++k) {
    if (static_cast<std::size_t>(kPlotActions[k].action) != k) {
      return false;
    }
  }
  // The loop alone would pass a table that lacks its last rows, so the count is compared too:
  // kOpenMenu is 28, which asks for 29 rows. It has to stay the last enumerator, since the count
  // is taken from it.
  return static_cast<std::size_t>(PlotAction::kOpenMenu) + 1 == kPlotActions.size();
}
// DeclarationOf indexes the table without a search, so a row out of place would hand out another
// action's declaration; the build stops instead.
static_assert(RowsInOrder(), "kPlotActions holds one row per PlotAction, in its order");

// Qt::KeypadModifier is not among them, so the keypad's +, which arrives as Key_Plus with that
// flag, equals the plain Key_Plus of kZoomIn. A modifier listed here takes part in the match; one
// left out is ignored.
constexpr Qt::KeyboardModifiers kMatchedModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier;

// Compares the whole chord, modifiers included, with both key slots of a row. The first row that
// has it wins, so a chord listed twice would never reach the later row. Unused slots hold
// Key_unknown without modifiers, and callers must not search for that.
const PlotActionDeclaration* RowOfChord(QKeyCombination chord) {
  for (const PlotActionDeclaration& row : kPlotActions) {
    if (std::find(row.keys.begin(), row.keys.end(), chord) != row.keys.end()) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

// The span owns nothing and looks into a table with static storage, so it and pointers to its rows
// stay valid while the program runs. The rows that are keys alone come last, from kZoomIn on.
std::span<const PlotActionDeclaration> PlotActions() { return kPlotActions; }

// Uses the action's number as the index, so kTrace reads row 7. No bounds are checked: the
// argument must be a declared PlotAction.
const PlotActionDeclaration& DeclarationOf(PlotAction action) {
  return kPlotActions[static_cast<std::size_t>(action)];
}

// Scans, because command numbers do not follow the table's order: kEqualAxesCommand is 2809 but
// stands in row 13, after kRemoveTaylorCommand, 2814. The commands of the function and Taylor
// order sub-menus, such as 3900, have no row and give nullptr, so callers must test the result.
const PlotActionDeclaration* DeclarationOfCommand(int command) {
  // Rows that are keys alone carry the default command 0; without this test, 0 would return
  // kZoomIn, the first of them.
  if (command == 0) {
    return nullptr;
  }
  for (const PlotActionDeclaration& row : kPlotActions) {
    if (row.command == command) {
      return &row;
    }
  }
  return nullptr;
}

// Makes at most two searches. Shift+Left has a row of its own and gives kMoveFarLeft; Shift+T has
// none, so the second search drops Shift and gives kTrace. Ctrl+T keeps its Ctrl, matches no row
// and gives nullptr.
const PlotActionDeclaration* DeclarationOfKey(const QKeyEvent& event) {
  const auto key = static_cast<Qt::Key>(event.key());
  // Has to come before the searches: Key_unknown without modifiers equals the table's empty key
  // slots and would return kOptions, the first row without keys.
  if (key == Qt::Key_unknown || key == 0) {
    return nullptr;
  }
  const Qt::KeyboardModifiers modifiers = event.modifiers() & kMatchedModifiers;
  // The exact chord goes first. The other way round, Shift+Left would end as plain Left and the
  // step of ten columns could not be reached.
  if (const PlotActionDeclaration* row = RowOfChord(QKeyCombination(modifiers, key))) {
    return row;
  }
  // Drops Shift alone and keeps the other modifiers. Ctrl+Shift with Key_Plus has no row, but
  // without Shift it is Ctrl with Key_Plus, which is kZoomYIn. When Shift is not held, the first
  // search has already tried this chord.
  if (modifiers & Qt::ShiftModifier) {
    return RowOfChord(QKeyCombination(modifiers & ~Qt::ShiftModifier, key));
  }
  return nullptr;
}

// PortableText keeps the names the same on each platform and in each language, so the menu and the
// Help page agree.
std::string KeyName(QKeyCombination key) {
  return QKeySequence(key).toString(QKeySequence::PortableText).toStdString();
}

// Names the first key only. kRemoveTaylor gives "Remove Taylor polynomial\tEsc", while kResetRange
// stays "Reset range", though Home runs it, because its keyInMenu is false. An "&" in the text is
// kept.
std::string MenuTextOf(const PlotActionDeclaration& row) {
  std::string text(row.menuText);
  // The test of the key keeps a row that sets keyInMenu but lists no key from ending in a bare
  // tab.
  if (row.keyInMenu && row.keys[0].key() != Qt::Key_unknown) {
    text += "\t" + KeyName(row.keys[0]);
  }
  return text;
}

}  // namespace dervala
