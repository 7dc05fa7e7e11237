#include "plot_command.h"

namespace dervala {

int RunPlotCommand(int, char*[]) { return 2; }

}  // namespace dervala
