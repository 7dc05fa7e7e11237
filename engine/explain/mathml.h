#pragma once

#include <string>
#include <string_view>

#include "math_tree.h"

namespace dervala {

// The MathML of a result text, from the same math tree as its LaTeX, so that the two show
// the same brackets and multiplication signs: a <math> element, or the empty text when
// `text` is no expression (see LatexOf). Each operation is an <mrow>, a quotient an
// <mfrac>, a power an <msup>, a square root an <msqrt>; numbers are <mn>, names and
// functions <mi> (π for pi), operators <mo>, with U+2212 for a minus, "·" where LaTeX has
// \cdot and an invisible times (U+2062) where it writes nothing. A function's name is
// followed by U+2061, the invisible function application. With MathReading::kDerivatives
// it also reads an explanation's "d(E)" and "u′".
//
// One pass over the tree and no recursion, however deep the nesting.
std::string MathMlOf(std::string_view text, MathReading reading = MathReading::kResult);

}  // namespace dervala
