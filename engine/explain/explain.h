#pragma once

#include <string>
#include <string_view>

#include "differentiate/differentiate.h"
#include "latex.h"
#include "math_tree.h"
#include "mathml.h"

// How a result came about: the steps the walks recorded, as text or LaTeX, in all steps or main
// steps, and the LaTeX of a result. This face is all that other rooms see of it.
namespace dervala {

// How much an explanation tells. Main steps name the rules that carry the work (product,
// quotient, chain, power, a function's own rule, a term a sum loses) in plain words, with forms
// that drop factors of one and idle brackets. All steps tell every step as the walk wrote it.
enum class ExplanationLevel { kMain, kAll };

// A step's rule in words: "product rule, right derivative 0", "chain rule (sin:
// cos(U)·U′)", "numbers folded".
std::string RuleText(const DerivationStep& step);
std::string RuleText(const CalculationStep& step);

// The explanation as lines ending in "\r\n", two blanks further in per depth. A step with
// steps below it reads "rule: d(E) = form", its steps, then "= derivative"; a step without
// reads "rule: d(E) = derivative". Last comes "cleaned up: " and `result` when the clean-up
// changed the top step's derivative.
std::string ExplanationText(const ExplainedDerivation& derivation, std::string_view result);
// The same for a calculation: "rule: E", the steps below, "= result" or "fails: message";
// a step without steps below reads "rule: E = result" (only "rule: E" when it is kept).
std::string ExplanationText(const ExplainedCalculation& calculation, std::string_view result);

// The explanation at `level`; kAll is the text above. Main steps read the same way, but only
// for the rules that carry the work ("chain rule with u = x^2: d(sin(u)) = cos(u)·u′"), or for
// a calculation where numbers were folded ("numbers folded: 2*3 = 6"); they end with the tidy
// form where it says more, checked with `parameters`' values. A parameter's step reads "a is a
// parameter: d(a)/dx = 0".
std::string ExplanationText(const ExplainedDerivation& derivation, std::string_view result,
                            ExplanationLevel level, const Parameters* parameters = nullptr);
std::string ExplanationText(const ExplainedCalculation& calculation, std::string_view result,
                            ExplanationLevel level, const Parameters* parameters = nullptr);

// The explanation at `level` as a LaTeX align* environment, one line per step as in the text:
// "&", "\quad " per depth, the step's maths, then "&&" and the rule's words as \text{}. Lines
// end in "\\" and "\r\n", the last with "\end{align*}". Maths the LaTeX writer cannot read
// stands as \text{} too.
std::string ExplanationLatex(const ExplainedDerivation& derivation, std::string_view result,
                             ExplanationLevel level, const Parameters* parameters = nullptr);
std::string ExplanationLatex(const ExplainedCalculation& calculation, std::string_view result,
                             ExplanationLevel level, const Parameters* parameters = nullptr);

}  // namespace dervala
