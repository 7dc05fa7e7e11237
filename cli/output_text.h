#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "language/language.h"

namespace dervala {

// The engine's lines, which end in "\r\n", as the terminal gets them: ending in "\n".
std::string TerminalLines(std::string_view lines);

// The text on standard output, bytes as they are.
void Write(std::string_view text);

// The notes of what the language reads otherwise in an input, one line each on standard
// error, after what standard output has been given so far.
void WriteNotes(const std::vector<ReadingNote>& notes);

}  // namespace dervala
