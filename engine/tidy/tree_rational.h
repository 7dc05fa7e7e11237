#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "tidy_algebra.h"
#include "tidy_rational.h"

// Polynomials and rational functions of x with fraction coefficients, read from the
// algebra's nodes: the tree facts prove with them what holds beyond any range sampled
// (where the roots can lie, where a rational function goes as x grows without bound).
namespace dervala::tree {

using tidy::Algebra;
using tidy::NodeId;
using tidy::Rational;

// Coefficients, lowest power first, with no zero as the highest; empty for 0.
using Polynomial = std::vector<Rational>;

// The largest degree followed: beyond it, a text is no rational function for these facts.
inline constexpr std::size_t kMaxDegree = 48;

int Degree(const Polynomial& p);  // -1 for 0

// numerator / denominator, the denominator not 0.
struct RationalForm {
  Polynomial numerator;
  Polynomial denominator;
};

// The node as a rational function, when it is one whose coefficients fit: sums and
// products of numbers and x, and whole powers of them. Remembered per node.
class RationalReader {
 public:
  explicit RationalReader(Algebra& algebra) : m_algebra(algebra) {}
  std::optional<RationalForm> Read(NodeId id);

 private:
  std::optional<RationalForm> ReadNow(NodeId id);
  Algebra& m_algebra;
  std::unordered_map<NodeId, std::optional<RationalForm>> m_vRead;
};

// Every real root of p lies within this distance of 0: the smaller of Cauchy's and
// Fujiwara's bounds (0 for a constant).
double RootBound(const Polynomial& p);

// p = quotient * q + remainder, the remainder of a lower degree than q; false where a
// coefficient does not fit.
bool Divide(const Polynomial& p, const Polynomial& q, Polynomial& quotient, Polynomial& remainder);

}  // namespace dervala::tree
