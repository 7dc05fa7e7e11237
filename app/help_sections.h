#pragma once

#include <string>

namespace dervala {

// What the Help page tells after its list of functions and constants: the operators with
// their precedence and the two readings that surprise, and the plot's mouse and keys.
// Lines end in "\r\n".
std::string HelpSections();

}  // namespace dervala
