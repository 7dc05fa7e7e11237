#pragma once

#include <QKeyCombination>
#include <QKeyEvent>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// What the plot window offers by name, each declared once: the menu, the keys, the switches
// kept in the profile and the Help page are all made from these rows.
namespace dervala {

// Commands of the context menu beside the rows: the function sub-menu.
inline constexpr int kFirstFunctionCommand = 3796;
inline constexpr int kLastFunctionCommand = 3896;
inline constexpr int kOptionsCommand = 2799;
// The items after the options, beside the specified menu.
inline constexpr int kResetRangeCommand = 2800;
inline constexpr int kPreviousRangeCommand = 2801;
inline constexpr int kSaveImageCommand = 2802;
inline constexpr int kCopyImageCommand = 2803;
inline constexpr int kModernDrawingCommand = 2804;
inline constexpr int kSecondDerivativeCommand = 2805;
inline constexpr int kTraceCommand = 2806;
inline constexpr int kMarkPointsCommand = 2807;
inline constexpr int kTangentHereCommand = 2808;
inline constexpr int kEqualAxesCommand = 2809;
inline constexpr int kAddToPlotCommand = 2810;
inline constexpr int kParametersCommand = 2811;
inline constexpr int kTaylorHereCommand = 2812;
inline constexpr int kTaylorOrderCommand = 2813;
inline constexpr int kRemoveTaylorCommand = 2814;
inline constexpr int kCurveSketchCommand = 2815;
inline constexpr int kTableOfValuesCommand = 2816;
// The items of the "Taylor order" sub-menu, order 0 to 8.
inline constexpr int kFirstTaylorOrderCommand = 3900;
inline constexpr int kLastTaylorOrderCommand = 3908;

enum class PlotAction {
  kOptions,
  kResetRange,
  kPreviousRange,
  kSaveImage,
  kCopyImage,
  kModernDrawing,
  kSecondDerivative,
  kTrace,
  kMarkPoints,
  kTangentHere,
  kTaylorHere,
  kTaylorOrder,
  kRemoveTaylor,
  kEqualAxes,
  kAddToPlot,
  kParameters,
  kCurveSketch,
  kTableOfValues,
  kZoomIn,
  kZoomOut,
  kZoomYIn,
  kZoomYOut,
  kMoveLeft,
  kMoveRight,
  kMoveFarLeft,
  kMoveFarRight,
  kMoveUp,
  kMoveDown,
  kOpenMenu,
};

struct PlotActionDeclaration {
  PlotAction action;
  // The menu's item: its command and text ("" for a key alone), after a separator or not.
  int command = 0;
  std::string_view menuText = {};
  bool separatorBefore = false;
  // A switch, on or off, kept in the profile under this name in "Options\Curve", 0 (the
  // default) or 1; empty for a command.
  std::string_view profileName = {};
  // The keys that run it while the plot has the keyboard focus, the first the one named;
  // `keyInMenu` shows it after a tab in the menu's text ("Trace\tT").
  std::array<QKeyCombination, 2> keys = {};
  bool keyInMenu = false;
  // What the Help page says it does, after its name and key, in one or more lines that end
  // in "\r\n".
  std::string_view help = {};
};

std::span<const PlotActionDeclaration> PlotActions();
const PlotActionDeclaration& DeclarationOf(PlotAction action);
// The row of a menu command, or none.
const PlotActionDeclaration* DeclarationOfCommand(int command);

// The row a key press runs: its key and Ctrl, Alt, Meta and Shift exactly, else the same
// without Shift ("+" is Shift+= on many keyboards); keypad keys count as the others.
const PlotActionDeclaration* DeclarationOfKey(const QKeyEvent& event);

// A key as the menu and the Help page name it: "T", "Ctrl++", "Shift+Left".
std::string KeyName(QKeyCombination key);
// The menu's text of a row: its text, and its key after a tab when it shows one.
std::string MenuTextOf(const PlotActionDeclaration& row);

}  // namespace dervala
