#pragma once

#include <cstddef>
#include <string_view>

namespace dervala {

// One character of a text read as UTF-8: a valid sequence (no overlong form, no
// surrogate, nothing past U+10FFFF), or a single byte that starts none, which counts as
// a character of its own.
struct Utf8Character {
  std::size_t length;
  long codePoint;  // -1 for a byte that starts no valid sequence
};

// A character of more than one byte, or a byte that starts none.
Utf8Character ReadUtf8Sequence(std::string_view text, std::size_t offset);

// The character that starts at `offset`, which must lie inside `text`. Most characters of
// an expression are ASCII, which needs no call.
inline Utf8Character ReadUtf8Character(std::string_view text, std::size_t offset) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  return lead < 0x80 ? Utf8Character{1, lead} : ReadUtf8Sequence(text, offset);
}

}  // namespace dervala
