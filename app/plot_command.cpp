#include "plot_command.h"

namespace dervala {

int RunPlotCommand(const QStringList&) { return 2; }

}  // namespace dervala
