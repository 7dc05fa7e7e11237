#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "language/language.h"
#include "tree_facts.h"

// The room of the tidy form and of the tree facts (tree_facts.h); this face is all that other
// rooms see of it.
//
// The tidy form: the same function written as short as a careful person would, in the
// language itself so that it can be typed back in (x*x^(x-1) is x^x, (x^2)*-1/x^2 is -1).
// It is shown beside the result, whose own text stays as it is.
namespace dervala {

// Results longer than this get no tidy form: it would be no easier to read.
inline constexpr std::size_t kMaxTidyLength = 5'000;

enum class TidyOutcome {
  kShown,        // it agreed with the result at the sample points: it may be shown
  kCheckFailed,  // it gave another value, or none where the result has one: never show it
  kLosesValues,  // it has no value at an end of the result's domain where the result has one
  // It has values where the result has none, in a way no note states (x^(2*x) has one at
  // -2.5, where (x^x)^2 has none).
  kDomainUnstated,
  kNotCheckable,  // the result has a value at too few sample points to tell
  kNoExpression,  // the text is a message, or holds what the tidying does not read ("2x")
  kTooLong,       // longer than kMaxTidyLength, or it grew too large while being tidied
};

struct TidyForm {
  TidyOutcome outcome = TidyOutcome::kNoExpression;
  // The tidy form as it was worked out, whatever the check said; callers show it only
  // when Shown().
  std::string text;
  // Where the form has a value the result lacks, in UTF-8: "x ≠ 0" (x/x is 1, also at 0). The
  // result has a value exactly where the form has one and every note holds.
  std::vector<std::string> notes;
  // The tidying steps by name, in the order they were taken: "cancel 2", "x^1 = x".
  // Empty when the form is the result's own text.
  std::vector<std::string> steps;

  bool Shown() const { return outcome == TidyOutcome::kShown; }
};

// Why no tidy form is shown, in a few words: "it gave another value than the result"; the
// empty text for kShown.
std::string_view WithheldText(TidyOutcome outcome);

// The notes or the steps of a form one after another: "x ≠ 0, x ≠ 1".
std::string Joined(const std::vector<std::string>& parts);
// The form with its notes in brackets, as the window and the command line show it:
// "1 (x ≠ 0)".
std::string WithNotes(const TidyForm& form);

// The tidy form of a result of Calculate or Differentiate, checked against it at sample
// points: the same value wherever both have one, and a value wherever the result has one.
// Parameters are tidied as names and checked with their values.
TidyForm TidyResult(std::string_view result, const Parameters* parameters = nullptr);

}  // namespace dervala
