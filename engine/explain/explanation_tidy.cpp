#include "explained_lines.h"
#include "shown_form.h"
#include "tidy/tidy.h"

namespace dervala {

// "now simplify (x*1 = x, cancel 2): x/sqrt(x^2+1)", then "for x ≠ 0" where the tidy form has
// a value the result lacks. Nothing when the tidy form says no more than the result, or only
// reorders its terms.
std::vector<ExplainedLine> TidyEnding(std::string_view result, const Parameters* parameters) {
  const TidyForm tidy = TidyResult(result, parameters);
  if (!tidy.Shown() || tidy.steps.empty() || tidy.text == ShownForm(result)) {
    return {};
  }
  std::vector<ExplainedLine> lines(1);
  ExplainedLine& simplified = lines.front();
  simplified.rule = {{"now simplify (" + Joined(tidy.steps) + ")", false}};
  simplified.right = tidy.text;
  if (!tidy.notes.empty()) {
    // Each condition is maths ("x ≠ 0"), which LaTeX writes in maths mode.
    ExplainedLine& domain = lines.emplace_back();
    domain.depth = 1;
    domain.rule = {{"for ", false}};
    for (const std::string& note : tidy.notes) {
      if (domain.rule.size() > 1) {
        domain.rule.push_back({", ", false});
      }
      domain.rule.push_back({note, true});
    }
  }
  return lines;
}

}  // namespace dervala
