#pragma once

#include "plot_actions.h"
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

bool ReadModernDrawing(const Profile& profile);
void WriteModernDrawing(Profile& profile, bool modern);

}  // namespace dervala
