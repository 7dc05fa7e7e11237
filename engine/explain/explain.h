#pragma once

#include <string>
#include <string_view>

#include "differentiate/differentiate.h"
#include "latex.h"
#include "math_tree.h"
#include "mathml.h"

// The room that tells how a result came about: the steps that the walks recorded, written
// as text or as LaTeX, in all steps or in main steps, and the LaTeX of a result itself. This
// face is all that other rooms and folders see of it.
namespace dervala {

// How much an explanation tells. Main steps name the rules that carry the work (product,
// quotient, chain, power, exponential, a function's own rule, and where a sum or a
// difference loses a term) in plain words, and fold brackets, constants and the variable
// into the line of the rule they serve; the forms they show drop factors of one and
// brackets that change nothing, and say which inside the chain rule calls u. All steps tell
// every step of the walk, with its texts as the walk wrote them.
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

// The explanation at `level`; ExplanationLevel::kAll is the text above. Main steps read
// "rule: d(E) = form", the steps below, "= derivative" as well, but only for the rules that
// carry the work ("chain rule with u = x^2: d(sin(u)) = cos(u)·u′"), and end with what the
// last step made, shown as the steps' forms are. For a calculation they tell where numbers
// were folded ("numbers folded: 2*3 = 6") and end with "= " and the calculated form. Main
// steps end with the tidy form where it says more, checked with the values of
// `parameters` when the result was formed with some. A parameter's step reads "a is a
// parameter: d(a)/dx = 0".
std::string ExplanationText(const ExplainedDerivation& derivation, std::string_view result,
                            ExplanationLevel level, const Parameters* parameters = nullptr);
std::string ExplanationText(const ExplainedCalculation& calculation, std::string_view result,
                            ExplanationLevel level, const Parameters* parameters = nullptr);

// The explanation at `level` as a LaTeX align* environment, one line per step, as the
// text has them: "&", "\quad " for each depth, the step's maths ("\frac{d}{dx}\left(E\right)
// = form", or "= " and what a step made), then "&&" and the rule with its words as \text{}
// ("&&\text{chain rule with }u = x^{2}"). Lines end in "\\" and "\r\n", the last with
// "\end{align*}". Maths the LaTeX writer cannot read (a text that is no expression) stands
// as \text{} too.
std::string ExplanationLatex(const ExplainedDerivation& derivation, std::string_view result,
                             ExplanationLevel level, const Parameters* parameters = nullptr);
std::string ExplanationLatex(const ExplainedCalculation& calculation, std::string_view result,
                             ExplanationLevel level, const Parameters* parameters = nullptr);

}  // namespace dervala
