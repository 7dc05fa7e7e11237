#pragma once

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
// "ModernDrawing", beside the specified values: 1 for the modern drawing, 0 (the default)
// for the specified one.
bool ReadModernDrawing(const Profile& profile);
void WriteModernDrawing(Profile& profile, bool modern);

}  // namespace dervala
