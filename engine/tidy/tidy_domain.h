#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "evaluate/evaluate.h"
#include "tidy.h"
#include "tidy_algebra.h"
#include "tidy_writer.h"

// Where a text has a value. Tidying can make a text defined at points where the result
// is not (x/x is 1, also at 0); the notes name those points.
namespace dervala::tidy {

enum class Condition {
  kNonZero,
  kNonNegative,
  kPositive,
  // The node, a power's base, is 0 or more, or `exponent` is a whole number: x^x has a
  // value at -2 but none at -2.5.
  kRealPower,
};

// The text has a value only where `node` meets `condition`.
struct Restriction {
  NodeId node;
  Condition condition;
  NodeId exponent = -1;  // kRealPower
  bool operator==(const Restriction&) const = default;
};

// What an operation asks of its operands to have a value: a divisor's factors not 0; a
// power's base 0 or more for a fraction exponent (above 0 if negative), or where a non-number
// exponent is not whole; a remainder's divisor at least 1 in size; a call's argument in domain.
void AddDivisorRestrictions(Algebra& algebra, NodeId divisor, std::vector<Restriction>& out);
void AddPowerRestrictions(Algebra& algebra, NodeId base, NodeId exponent,
                          std::vector<Restriction>& out);
void AddRemainderRestrictions(Algebra& algebra, NodeId divisor, std::vector<Restriction>& out);
void AddCallRestrictions(Algebra& algebra, Function function, NodeId argument,
                         std::vector<Restriction>& out);

// node = slope*x + offset, when it is, and the root of such a node with a slope other
// than 0.
bool Linear(Algebra& algebra, NodeId node, Rational& slope, Rational& offset);
std::optional<Rational> LinearRoot(Algebra& algebra, NodeId node, Rational& slope);

// The value of a node without x, as the engine would evaluate its text; none for a node
// that holds x or a name.
std::optional<double> ConstantValue(const Algebra& algebra, NodeId id);

// The restriction as a note: "x ≠ 0", "x ≥ -0.5" for a linear node, else "x^2-1 ≥ 0".
std::string RestrictionNote(Algebra& algebra, Writer& writer, const Restriction& restriction);

// The tidy form's domain against the result's: the notes that state where the form has
// a value the result lacks ("x ≠ 0", "x+1 > 0"), or why the form cannot be shown with
// notes (it lacks a value the result has, or the difference is no note's to state).
struct DomainComparison {
  TidyOutcome outcome = TidyOutcome::kShown;
  std::vector<std::string> notes;
};

// `result` and `form` hold the restrictions the readings found; `resultValue` and `formValue`
// evaluate them. The notes are checked around each root of a restriction, at 0 and at the
// sample points, with the parameters' values when given.
DomainComparison CompareDomains(Algebra& algebra, const std::vector<Restriction>& result,
                                const std::vector<Restriction>& form,
                                const PointEvaluator& resultValue, const PointEvaluator& formValue,
                                const Parameters* parameters);

}  // namespace dervala::tidy
