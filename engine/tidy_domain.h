#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "point_evaluator.h"
#include "tidy_algebra.h"

// Where a text has a value. Tidying can make a text defined at points where the result
// is not (x/x is 1, also at 0); the notes name those points.
namespace dervala::tidy {

enum class Condition { kNonZero, kNonNegative, kPositive };

// The text has a value only where `node` meets `condition`.
struct Restriction {
  NodeId node;
  Condition condition;
  bool operator==(const Restriction&) const = default;
};

// What a divisor, a power or a call of `node`'s own asks: a divisor's factors are not 0,
// a power's base with a fraction for exponent is 0 or more (above 0 when the exponent is
// negative), the inside of a square root or a logarithm is above 0.
void AddDivisorRestrictions(Algebra& algebra, NodeId divisor, std::vector<Restriction>& out);
void AddPowerRestrictions(Algebra& algebra, NodeId base, NodeId exponent,
                          std::vector<Restriction>& out);
void AddCallRestrictions(Algebra& algebra, Function function, NodeId argument,
                         std::vector<Restriction>& out);

// Every restriction of the tree at `root`.
std::vector<Restriction> RestrictionsOf(Algebra& algebra, NodeId root);

// The notes for the restrictions of the result that the tidy form has lost, as
// "x ≠ 0", "x+1 > 0": only those that the tidy form does not meet anyway, judged where
// it can be (at the root of a linear divisor, at the sample points where a base is
// negative). `resultValue` and `tidyValue` evaluate the two texts.
std::vector<std::string> DomainNotes(Algebra& algebra, const std::vector<Restriction>& result,
                                     NodeId tidyRoot, const PointEvaluator& resultValue,
                                     const PointEvaluator& tidyValue);

}  // namespace dervala::tidy
