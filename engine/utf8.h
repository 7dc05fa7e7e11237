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

// The character that starts at `offset`, which must lie inside `text`.
Utf8Character ReadUtf8Character(std::string_view text, std::size_t offset);

}  // namespace dervala
