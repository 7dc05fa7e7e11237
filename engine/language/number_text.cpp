/*
 * Writes doubles as text with ToChars into a fixed stack buffer, either in shortest form or to a
 * given number of digits, falling back to "nan" on error.
 */
#include "number_text.h"

#include <array>
#include <charconv>
#include <system_error>

#include "context/context.h"

namespace dervala {

std::string RoundTripNumber(double value) {
  std::array<char, 64> buffer{};
  const auto [end, error] = ToChars(buffer.data(), buffer.data() + buffer.size(), value);
  if (error != std::errc{}) {
    return "nan";
  }
  return std::string(buffer.data(), end);
}

std::string SignificantNumber(double value, int digits) {
  std::array<char, 64> buffer{};
  // Adding 0.0 turns -0 into 0 and leaves other values as they are.
  const auto [end, error] = ToChars(buffer.data(), buffer.data() + buffer.size(), value + 0.0,
                                    std::chars_format::general, digits);
  if (error != std::errc{}) {
    return "nan";
  }
  return std::string(buffer.data(), end);
}

}  // namespace dervala
