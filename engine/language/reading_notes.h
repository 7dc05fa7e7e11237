#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Where the language reads a typed text otherwise than a person would ("3x" one name, "2e-3"
// the name 2e then -3, "sin x" the name sinx, "2 3" the number 23, "1.2.3" the number 1.2).
// A note says how to write what was meant and changes nothing of the reading.
namespace dervala {

struct ReadingNote {
  // The character the note is about, counted from 1 in characters of the text as typed,
  // as the syntax check counts them.
  std::size_t position;
  std::string message;  // "\"3x\" is read as one name: write 3*x for a product"
};

// The notes of a typed text, in the order of their positions.
std::vector<ReadingNote> ReadingNotes(std::string_view text);

// The one line a note is shown as: "Note at 2: \"3x\" is read as one name: ...".
std::string ReadingNoteText(const ReadingNote& note);

}  // namespace dervala
