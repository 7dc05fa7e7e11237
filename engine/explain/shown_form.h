#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The texts an explanation in main steps shows: the walk's own texts, the same in meaning,
// with what the rules glued on only to be uniform taken off again.
namespace dervala {

// `text` with its factors and powers of one dropped ("2*x^1*1/y" reads "2*x/y") and the
// brackets that change nothing removed: doubled ones, those around one operand
// ("(x)^2", "2*(sin(x))") and those around an operand whose operators bind tighter than
// the ones beside it ("1+(x^2)"). The text parses to the same tree, short of those
// factors: its values are exactly the same. A bracket after a sign stays unless it holds a
// single operand, and so does one around a signed operand next to another operator: "-x^2"
// is (-x)^2 and "1--x" no expression. A derivative still to be formed, "d(E)", stays one,
// with E shown the same way. A text whose brackets do not balance comes back as it is.
std::string ShownForm(std::string_view text);

// Where the next "d(" of a derivative still to be formed starts, at or after `from`: a "d"
// after no other letter, digit or point. npos when there is none.
std::size_t FindPendingDerivative(std::string_view text, std::size_t from);

// The index of the ")" that closes the "(" at `open`, or npos.
std::size_t ClosingBracket(std::string_view text, std::size_t open);

}  // namespace dervala
