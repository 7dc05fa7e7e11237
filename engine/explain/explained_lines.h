#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "explain.h"

// Inside the engine: an explanation as lines, the one shape that both its text and its
// LaTeX are written from, so that the two always tell the same steps.
namespace dervala {

// Part of a rule's words: words, or maths in the language of expressions. Maths may hold
// "d(E)" for a derivative still to be formed, "·" for a product, "u" and "U" for the inside
// of a function and a prime "′" after a letter for its derivative.
struct Piece {
  std::string text;
  bool maths = false;
};
using Phrase = std::vector<Piece>;

// "rule: left = right", the parts that are there: "rule: left", "rule: right", "= right" (what
// a step made, after the steps below it). A failure reads ", fails: message" after the
// rest, or "fails: message" alone. Left and right are maths.
struct ExplainedLine {
  int depth = 0;
  Phrase rule;
  std::optional<std::string> left;
  std::optional<std::string> right;
  std::string failure;
};

std::vector<ExplainedLine> AllStepsLines(const ExplainedDerivation& derivation,
                                         std::string_view result);
std::vector<ExplainedLine> AllStepsLines(const ExplainedCalculation& calculation,
                                         std::string_view result);
// Main steps end with the tidy form, checked with the values of `parameters` when given.
std::vector<ExplainedLine> MainStepsLines(const ExplainedDerivation& derivation,
                                          std::string_view result,
                                          const Parameters* parameters = nullptr);
std::vector<ExplainedLine> MainStepsLines(const ExplainedCalculation& calculation,
                                          std::string_view result,
                                          const Parameters* parameters = nullptr);

template <class Explained>
std::vector<ExplainedLine> ExplanationLines(const Explained& explained, std::string_view result,
                                            ExplanationLevel level, const Parameters* parameters) {
  return level == ExplanationLevel::kAll ? AllStepsLines(explained, result)
                                         : MainStepsLines(explained, result, parameters);
}

// The explanation's last lines in main steps: the tidy form of `result` and the steps that
// tidied it, when there is one. Empty when tidying has nothing to add.
std::vector<ExplainedLine> TidyEnding(std::string_view result,
                                      const Parameters* parameters = nullptr);

// The one line that stands for steps too long to show.
ExplainedLine TooLongLine();

std::string PhraseText(const Phrase& phrase);
std::string LinesText(const std::vector<ExplainedLine>& lines);

// "a is a parameter" for the leaf "a" or "-a".
std::string ParameterRule(std::string_view leaf);
// The left side of a step's line: "d(x^2)", and for a parameter "d(a)/dx".
std::string DerivativeOf(const DerivationStep& step);

// "sin" for the function index of sin.
std::string_view FunctionName(int function);
// The function's derivative rule in words, U standing for its inside: "cos(U)·U′".
std::string FunctionRule(int function);
// A rule's form as a reader takes it in: without brackets around the whole, and with
// blanks around the "+" and "-" that join its terms ("x*d(sin(x)) + d(x)*sin(x)").
std::string Spaced(std::string_view form);

}  // namespace dervala
