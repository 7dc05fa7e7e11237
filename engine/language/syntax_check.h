#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The check the front ends make before handing a typed text to the engine, which reads any
// text: it tells where a text is no expression, instead of an empty operand reading as 0.
namespace dervala {

// Syntax codes: 0 is a well-formed text; failures are negative, apart from the
// calculation codes.
inline constexpr int kBracketNotClosed = -11;
inline constexpr int kBracketNotOpened = -12;
inline constexpr int kNothingOnRight = -13;
inline constexpr int kNothingOnLeft = -14;
inline constexpr int kEmptyBrackets = -15;
inline constexpr int kOperatorMissing = -16;
inline constexpr int kSignAfterSign = -17;
inline constexpr int kForeignCharacter = -18;

struct SyntaxFault {
  int code = 0;
  // The character at fault, counted from 1 in characters of the text as typed (a
  // multi-byte UTF-8 character counts once); 0 when there is no fault.
  std::size_t position = 0;
};

// The leftmost fault of `text`, read as the engine reads it: blanks removed, letters in
// either case. Each fault is one of the codes above.
SyntaxFault CheckSyntax(std::string_view text);

// The one-line message for a fault of `text`: "Syntax error at 4: "(" is not closed".
std::string SyntaxErrorText(std::string_view text, const SyntaxFault& fault);

}  // namespace dervala
