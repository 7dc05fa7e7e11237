#pragma once

#include "commands.h"

namespace dervala {

// calc, diff, eval and simplify: each expression of the settings (standard input for
// "-") worked out and printed as text or JSON. Returns the exit status.
int RunExpressionCommand(const Settings& settings);

}  // namespace dervala
