#pragma once

#include <string>
#include <string_view>

#include "explanation.h"

namespace dervala {

// The explanation at `level` as a LaTeX align* environment, one line per step, as the
// text has them: "&", "\quad " for each depth, the step's maths ("\frac{d}{dx}\left(E\right)
// = form", or "= " and what a step made), then "&&" and the rule with its words as \text{}
// ("&&\text{chain rule with }u = x^{2}"). Lines end in "\\" and "\r\n", the last with
// "\end{align*}". Maths the LaTeX writer cannot read (a text that is no expression) stands
// as \text{} too.
std::string ExplanationLatex(const ExplainedDerivation& derivation, std::string_view result,
                             ExplanationLevel level);
std::string ExplanationLatex(const ExplainedCalculation& calculation, std::string_view result,
                             ExplanationLevel level);

}  // namespace dervala
