#pragma once

#include <string>
#include <string_view>

namespace dervala {

// The engine's lines, which end in "\r\n", as the terminal gets them: ending in "\n".
std::string TerminalLines(std::string_view lines);

// The text on standard output, bytes as they are.
void Write(std::string_view text);

}  // namespace dervala
