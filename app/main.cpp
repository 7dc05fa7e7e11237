#include <cstdio>

#include "context/context.h"
#include "dervala_app.h"
#include "plot_command.h"

// Started by `dervala`: with no arguments the window; with the checked arguments of
// `dervala plot`, the plot command.
int main(int argc, char* argv[]) {
  if (argc == 1) {
    return dervala::RunApplication(argc, argv);
  }
  dervala::PlotRequest request;
  if (dervala::ReadPlotRequest(argc, argv, request)) {
    return dervala::RunPlotCommand(argv, request);
  }
  std::fputs("dervala-window: this program shows the window; the commands are dervala's\n", stderr);
  return dervala::kUsageError;
}
