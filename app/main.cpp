#include <cstdio>
#include <string_view>

#include "dervala_app.h"
#include "plot_command.h"

// Started by `dervala`: with no arguments the window, with "plot" the plot command.
int main(int argc, char* argv[]) {
  if (argc == 1) {
    return dervala::RunApplication(argc, argv);
  }
  if (std::string_view(argv[1]) == "plot") {
    return dervala::RunPlotCommand(argc, argv);
  }
  std::fputs("dervala-window: this program shows the window; the commands are dervala's\n", stderr);
  return 2;
}
