#pragma once

#include <bit>
#include <charconv>
#include <system_error>
#include <type_traits>

// The standard library's number conversions under names of the engine's own, so a library
// lacking some still builds (WebAssembly's libc++ has no floating-point to_chars, from_chars or
// bit_cast). Where the library has them, these are its own; the fill-ins give the same results.
#if defined(__cpp_lib_to_chars) && !defined(DERVALA_NUMBER_FILL_INS)
#define DERVALA_LIBRARY_NUMBER_TEXT 1
#else
#define DERVALA_LIBRARY_NUMBER_TEXT 0
#endif

namespace dervala {

// The fill-ins, built where the library lacks them and in their tests, which hold them to
// the library's results.
namespace number_fill_ins {
// The shortest text that reads back as `value`; `format` is fixed, scientific or, for
// the library's plain to_chars, general (whichever of the two is shorter).
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format);
// As printf's %.*f, %.*e and %.*g do.
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format,
                             int precision);
// Correctly rounded; result_out_of_range, and `value` unchanged, where the number is too
// large or too small for a double.
std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                 std::chars_format format);
}  // namespace number_fill_ins

inline std::to_chars_result ToChars(char* first, char* last, double value) {
#if DERVALA_LIBRARY_NUMBER_TEXT
  return std::to_chars(first, last, value);
#else
  return number_fill_ins::ToChars(first, last, value, std::chars_format::general);
#endif
}

inline std::to_chars_result ToChars(char* first, char* last, double value,
                                    std::chars_format format) {
#if DERVALA_LIBRARY_NUMBER_TEXT
  return std::to_chars(first, last, value, format);
#else
  return number_fill_ins::ToChars(first, last, value, format);
#endif
}

inline std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format,
                                    int precision) {
#if DERVALA_LIBRARY_NUMBER_TEXT
  return std::to_chars(first, last, value, format, precision);
#else
  return number_fill_ins::ToChars(first, last, value, format, precision);
#endif
}

inline std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                        std::chars_format format = std::chars_format::general) {
#if DERVALA_LIBRARY_NUMBER_TEXT
  return std::from_chars(first, last, value, format);
#else
  return number_fill_ins::FromChars(first, last, value, format);
#endif
}

template <class To, class From>
constexpr To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<From> &&
                std::is_trivially_copyable_v<To>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

}  // namespace dervala
