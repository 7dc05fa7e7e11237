#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The texts an explanation in main steps shows: the walk's own texts, the same in meaning,
// with what the rules glued on only to be uniform taken off again.
namespace dervala {

// `text` with factors and powers of one dropped ("2*x^1*1/y" reads "2*x/y") and brackets that
// change nothing removed ("(x)^2", "1+(x^2)"): it has exactly the same values. Brackets after a
// sign stay unless they hold one operand, as do those around a signed operand beside another
// operator ("-x^2" is (-x)^2). "d(E)" stays, E shown the same way. Unbalanced text comes back
// as it is.
std::string ShownForm(std::string_view text);

// Where the next "d(" of a derivative still to be formed starts, at or after `from`: a "d"
// after no other letter, digit or point. npos when there is none.
std::size_t FindPendingDerivative(std::string_view text, std::size_t from);

// The index of the ")" that closes the "(" at `open`, or npos.
std::size_t ClosingBracket(std::string_view text, std::size_t open);

}  // namespace dervala
