#pragma once

#include <string>
#include <string_view>

#include "math_tree.h"

namespace dervala {

// The MathML of a result text from the same math tree as its LaTeX, so both show the same
// brackets and signs: a <math> element, or empty when `text` is no expression. U+2212 is the
// minus, U+2062 the invisible times where LaTeX writes no sign, U+2061 follows a function's
// name. With MathReading::kDerivatives it also reads "d(E)" and "u′". No recursion.
std::string MathMlOf(std::string_view text, MathReading reading = MathReading::kResult);

}  // namespace dervala
