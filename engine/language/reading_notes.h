#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Where the language reads a typed text otherwise than a person would. The language has
// no juxtaposition, no exponent notation and no exp, and it removes blanks, so "3x" is one
// name, "2e-3" the name 2e and then -3, "exp(x)" and "f(x)" names, "sin x" the name sinx,
// "2 3" the number 23 and "1.2.3" the number 1.2. A note says so and how to write what was
// meant; it changes nothing of how the text is read. Names meant as symbols ("y", "xx")
// and everything else that is well-formed get none.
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
