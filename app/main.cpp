#include <cstdio>

#include "context/context.h"
#include "dervala_app.h"
#include "plot_command.h"

// Started by `dervala`: with no arguments the window; with "plot" and the request on
// standard input, the plot command.
int main(int argc, char* argv[]) {
  if (argc == 1) {
    return dervala::RunApplication(argc, argv);
  }
  if (dervala::AsksForPlot(argc, argv)) {
    return dervala::RunPlotCommand(argv);
  }
  std::fputs("dervala-window: this program shows the window; the commands are dervala's\n", stderr);
  return dervala::kUsageError;
}
