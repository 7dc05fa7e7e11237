#include "explained_lines.h"
#include "shown_form.h"
#include "tidy.h"

namespace dervala {

// "now simplify (x*1 = x, cancel 2): x/sqrt(x^2+1)", then "for x ≠ 0" under it where the
// tidy form has a value the result lacks. Nothing when no checked tidy form says more than
// the shown result already does, or when tidying only put the terms in another order.
std::vector<ExplainedLine> TidyEnding(std::string_view result) {
  const TidyForm tidy = TidyResult(result);
  if (!tidy.Shown() || tidy.steps.empty() || tidy.text == ShownForm(result)) {
    return {};
  }
  std::vector<ExplainedLine> lines(1);
  ExplainedLine& simplified = lines.front();
  std::string rule = "now simplify";
  for (std::size_t k = 0; k < tidy.steps.size(); ++k) {
    rule += k == 0 ? " (" : ", ";
    rule += tidy.steps[k];
  }
  rule += ")";
  simplified.rule = {{rule, false}};
  simplified.right = tidy.text;
  if (!tidy.notes.empty()) {
    ExplainedLine& domain = lines.emplace_back();
    domain.depth = 1;
    std::string where = "for ";
    for (std::size_t k = 0; k < tidy.notes.size(); ++k) {
      where += (k == 0 ? "" : ", ") + tidy.notes[k];
    }
    domain.rule = {{where, false}};
  }
  return lines;
}

}  // namespace dervala
