#pragma once

#include <QStringList>

namespace dervala {

// dervala plot EXPR [--derivative] --output FILE.png|FILE.svg [--size WxH]
// `arguments` are the words after "plot". Returns the exit status (0, 1 or 2).
int RunPlotCommand(const QStringList& arguments);

}  // namespace dervala
