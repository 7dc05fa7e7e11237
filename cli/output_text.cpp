/*
 * Writes results to standard output and notes to standard error, and turns the engine's line ends
 * into plain "\n".
 */
#include "output_text.h"

#include <cstdio>

namespace dervala {

std::string TerminalLines(std::string_view lines) {
  std::string terminal;
  terminal.reserve(lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // A '\r' that no '\n' follows is kept.
    if (lines[k] == '\r' && k + 1 < lines.size() && lines[k + 1] == '\n') {
      continue;
    }
    terminal.push_back(lines[k]);
  }
  return terminal;
}

void Write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void WriteNotes(const std::vector<ReadingNote>& notes) {
  if (notes.empty()) {
    return;
  }
  // Text still in the buffer of standard output would otherwise appear after the notes.
  std::fflush(stdout);
  for (const ReadingNote& note : notes) {
    const std::string line = ReadingNoteText(note) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
}

}  // namespace dervala
