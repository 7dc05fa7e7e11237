#pragma once

#include "commands.h"

namespace dervala {

// points and tangent: each expression of the settings (standard input for "-") analysed
// over the range or at the point, and printed as text or JSON. Returns the exit status.
int RunAnalysisCommand(const Settings& settings);

// intersect: where the curves of its two expressions meet over the range ("-" reads one
// from standard input), printed as text or JSON. Returns the exit status.
int RunIntersectCommand(const Settings& settings);

}  // namespace dervala
