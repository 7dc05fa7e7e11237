#pragma once

namespace dervala {

// dervala plot EXPR [--derivative] --output FILE.png|FILE.svg [--size WxH]
// argv[1] is "plot". Makes its own application object; needs no display.
// Returns the exit status (0, 1 or 2).
int RunPlotCommand(int argc, char* argv[]);

}  // namespace dervala
