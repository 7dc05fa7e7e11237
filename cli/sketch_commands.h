#pragma once

#include "commands.h"

namespace dervala {

// sketch, taylor and table: each expression of the settings (standard input for "-")
// sketched, expanded at the point or tabulated, and printed as text, LaTeX, CSV or JSON.
// Returns the exit status.
int RunSketchCommand(const Settings& settings);

}  // namespace dervala
