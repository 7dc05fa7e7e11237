#pragma once

#include <string>
#include <vector>

#include "plot_actions.h"
#include "plot_functions.h"
#include "plot_parameters.h"
#include "profile.h"

// The plot's values in the profile, section "Options\Curve": read here, with their
// defaults, for the window and for `dervala plot` alike.
namespace dervala {

// The range as stored: the bound values of "MinX", "MaxX" and "MaxY".
struct StoredRange {
  double minX = 0;
  double maxX = 0;
  double maxY = 0;
};

// On the first run (no "FirstTime", or 1): writes the default range and line mode.
void RunFirstRunStep(Profile& profile);
StoredRange ReadStoredRange(const Profile& profile);
// "DrawLines", 1 by default.
int ReadDrawLines(const Profile& profile);

// The switches beside the specified values, the plot actions with a profile name
// (plot_actions.h), each an integer in the same section: 1 for on, 0 (the default) for off.
bool ReadSwitch(const Profile& profile, PlotAction which);
void WriteSwitch(Profile& profile, PlotAction which, bool on);

// "TaylorOrder", the order of the Taylor polynomials drawn: 0 to 8, 3 by default (and for
// a value out of that range).
inline constexpr int kDefaultTaylorOrder = 3;
int ReadTaylorOrder(const Profile& profile);
void WriteTaylorOrder(Profile& profile, int order);

bool ReadModernDrawing(const Profile& profile);
void WriteModernDrawing(Profile& profile, bool modern);

// The list of functions while it holds more than one, in section "Options\Functions":
// "Count", then from 1 on "Function%d" (the text), "Shown%d", "FirstDerivative%d" and
// "SecondDerivative%d" (0 or 1). A list of one is stored as a count of 0, and nothing is
// written while no list was ever stored, so that a single plot leaves the profile as it was.
struct StoredFunction {
  std::string text;
  FunctionChoices choices;
  bool operator==(const StoredFunction&) const = default;
};
// At most kMaxFunctions, each text as it was stored; empty unless two or more.
std::vector<StoredFunction> ReadStoredFunctions(const Profile& profile);
void WriteStoredFunctions(Profile& profile, const std::vector<StoredFunction>& functions);

// The parameters, in section "Options\Parameters": "Count", then from 1 on "Name%d",
// "Value%d", "Minimum%d", "Maximum%d" and "Step%d", the numbers as texts that read back
// exactly. Nothing is written while no parameter was ever declared. What a damaged profile
// holds that no dialog would take (a name that is no parameter's, one given twice, numbers
// that do not hold together) is left out.
std::vector<PlotParameter> ReadStoredParameters(const Profile& profile);
void WriteStoredParameters(Profile& profile, const std::vector<PlotParameter>& parameters);

}  // namespace dervala
