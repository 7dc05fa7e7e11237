#pragma once

#include <QIcon>

namespace dervala {

// The application icon (icon 128), drawn from the SVG in the program's resources.
QIcon ApplicationIcon();

}  // namespace dervala
