/*
 * Decodes one multi-byte UTF-8 character: the lead byte fixes the length and the second byte's
 * range, then the remaining bytes are checked and folded into the value.
 */
#include "utf8.h"

namespace dervala {

Utf8Character ReadUtf8Sequence(std::string_view text, std::size_t offset) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(offset);
  std::size_t length = 0;
  long value = 0;
  // The second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    low = lead == 0xE0 ? 0xA0 : low;
    high = lead == 0xED ? 0x9F : high;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    low = lead == 0xF0 ? 0x90 : low;
    high = lead == 0xF4 ? 0x8F : high;
  } else {
    return {1, -1};
  }
  // A sequence cut off by the end of the text fails before any byte past it is read.
  if (text.size() - offset < length) {
    return {1, -1};
  }
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = byte(offset + k);
    if (next < low || next > high) {
      // Length 1 makes the caller resume at the very next byte, which may start a valid character.
      return {1, -1};
    }
    low = 0x80;
    high = 0xBF;
    // Each byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    value = (value << 6) | (next & 0x3F);
  }
  return {length, value};
}

}  // namespace dervala
