#pragma once

#include "commands.h"

namespace dervala {

// points and tangent: each expression of the settings (standard input for "-") analysed
// over the range or at the point, and printed as text or JSON. Returns the exit status.
int RunAnalysisCommand(const Settings& settings);

}  // namespace dervala
