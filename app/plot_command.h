#pragma once

namespace dervala {

// Whether the window program's arguments ask for what `dervala plot` draws: "plot", with
// the request on standard input.
bool AsksForPlot(int argc, char* argv[]);

// Reads the request from standard input and draws it into its file, with an application
// object of its own; needs no display. Returns the exit status: 0, 1 when the derivative
// failed (the expression is still drawn) or the file could not be written, or 2 with a
// message when the input holds no request.
int RunPlotCommand(char* argv[]);

}  // namespace dervala
