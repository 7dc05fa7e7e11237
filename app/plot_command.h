#pragma once

#include <string>

namespace dervala {

// What `dervala plot` asks for, checked by the command line before it starts the window
// program: the window program's arguments "plot FILE WIDTH HEIGHT DERIVATIVE MODERN EXPR",
// with DERIVATIVE and MODERN 1 or 0.
struct PlotRequest {
  std::string output;  // ends in .png or .svg
  int width = 800;
  int height = 600;
  bool derivative = false;
  bool modern = false;  // the modern drawing instead of the specified one
  std::string expression;
};

// Reads a request from the window program's arguments; false when they are not one.
bool ReadPlotRequest(int argc, char* argv[], PlotRequest& request);

// Draws the request into its file, with an application object of its own; needs no
// display. Returns the exit status: 0, or 1 when the derivative failed (the expression is
// still drawn) or the file could not be written.
int RunPlotCommand(char* argv[], const PlotRequest& request);

}  // namespace dervala
