#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "language/language.h"
#include "tidy_rational.h"

// The algebra of the tidy form: nodes in a normal form (flat sums and products, like terms and
// factors collected, numbers folded as nodes are made), each distinct node made once, so
// that comparing nodes is comparing their ids.
// Every rewrite keeps the value wherever its source has one; where it adds points (x/x is 1,
// also at 0), the notes say so.
namespace dervala::tidy {

using NodeId = std::int32_t;

enum class Kind : std::uint8_t {
  kNumber,    // an exact fraction
  kLiteral,   // a number too long for a fraction, kept as the result wrote it
  kVariable,  // x
  kPi,
  kE,
  kName,       // any other name, such as the dy of the derivative of y
  kSum,        // constant + coefficient * term + ...
  kProduct,    // coefficient * base ^ exponent * ...; a power is a product of one factor
  kCall,       // a function of the table; ln is log, the reciprocal functions are powers
  kRemainder,  // left % right
};

struct Term {
  Rational coefficient;
  NodeId node;  // no number, sum or product with a coefficient other than 1
  bool operator==(const Term&) const = default;
};

struct Factor {
  NodeId base;  // no number with a whole exponent, no product with a whole exponent
  NodeId exponent;
  bool operator==(const Factor&) const = default;
};

struct Node {
  Kind kind = Kind::kNumber;
  Function function = Function::kGroup;  // kCall: the function
  Rational number;   // kNumber: the value; kSum: the constant; kProduct: the coefficient
  NodeId left = -1;  // kCall: the argument; kRemainder: the operands
  NodeId right = -1;
  std::vector<Term> terms;      // kSum: sorted by node, at least one
  std::vector<Factor> factors;  // kProduct: sorted by base, at least one
  std::string text;             // kLiteral, kName
  double value = 0;             // kLiteral

  bool operator==(const Node& other) const;
};

// The rewrites a step of the tidying names. Each is recorded with up to three nodes that
// show it on the expression at hand ("cancel 2", "x*x^(x-1) = x^x").
enum class StepKind : std::uint8_t {
  kFactorOne,          // x*1 = x
  kPowerOne,           // x^1 = x
  kZeroTerm,           // x+0 = x
  kPowerZero,          // x^0 = 1
  kZeroFactor,         // 0*x = 0
  kNumbersFolded,      // 2*3 = 6
  kSignsFolded,        // -(-x) = x
  kBrackets,           // ((x)) = x
  kLikeFactors,        // a * b = c, a base's exponents added
  kLikeTerms,          // a + b = c, a term's coefficients added
  kCancel,             // cancel a
  kSquareIdentity,     // a + b = c: sin(u)^2+cos(u)^2 = 1, tan(u)^2+1 = sec(u)^2
  kQuotientOfSines,    // sin(u)/cos(u) = tan(u)
  kOddFunction,        // f(-u) = -f(u)
  kEvenFunction,       // f(-u) = f(u)
  kAbsolute,           // abs(u) = u where u is never negative
  kSquareOfAbsolute,   // abs(u)^2 = u^2
  kLogarithmOfPower,   // ln(b^u) = u*ln(b) for b > 0
  kPowerOfLogarithm,   // e^ln(u) = u
  kCommonLogarithm,    // log10(u)*ln(10) = ln(u)
  kInverseFunction,    // sin(asin(u)) = u, cosh(asinh(u)) = sqrt(u^2+1)
  kSquareOfRoot,       // sqrt(u)^2 = u
  kRootOfSquares,      // sqrt(a^2*b) = abs(a)*sqrt(b)
  kMultipliedOut,      // a*(b+c) = a*b+a*c
  kCommonFactor,       // a*b+a*c = a*(b+c)
  kCommonDenominator,  // a/b+c/d = (a*d+c*b)/(b*d)
};

struct Step {
  StepKind kind;
  NodeId a = -1;
  NodeId b = -1;
  NodeId c = -1;
  Function function = Function::kGroup;  // the function a rule of functions was about
};

// sec, cosec, cot, sech, cosech, coth: the reciprocals of others by their definition.
inline bool IsReciprocal(Function function) {
  return EntryOf(function).domain == Domain::kReciprocal;
}

class Algebra {
 public:
  // A tidy call stops making nodes past this many and fails: an expansion that grows
  // without bound must not take the machine's memory.
  static constexpr std::size_t kMaxNodes = 200'000;

  Algebra();
  Algebra(const Algebra&) = delete;
  Algebra& operator=(const Algebra&) = delete;

  const Node& operator[](NodeId id) const { return m_vNodes[static_cast<std::size_t>(id)]; }
  std::size_t Size() const { return m_vNodes.size(); }
  // A fraction overflowed or the nodes ran out: nothing made since can be trusted.
  bool Failed() const { return m_bFailed; }

  NodeId Number(Rational value);
  NodeId Integer(std::int64_t value) { return Number(Rational{value, 1}); }
  NodeId Literal(std::string_view text, double value);
  NodeId Variable();
  NodeId Pi();
  NodeId E();
  NodeId Name(std::string_view text);

  NodeId Sum(std::vector<Term> terms, Rational constant);
  NodeId Product(std::vector<Factor> factors, Rational coefficient);
  NodeId Add(NodeId a, NodeId b);
  NodeId Subtract(NodeId a, NodeId b);
  NodeId Multiply(NodeId a, NodeId b);
  NodeId Divide(NodeId a, NodeId b);
  NodeId Scale(Rational coefficient, NodeId a);
  NodeId Negate(NodeId a) { return Scale(kMinusOne, a); }
  // A number times a sum as it stands, 2*(x+2), where Scale would multiply it out: a
  // form for writing, which any further rewrite takes apart again.
  NodeId Held(Rational coefficient, NodeId sum);
  NodeId Power(NodeId base, NodeId exponent);
  NodeId Call(Function function, NodeId argument);
  NodeId Remainder(NodeId a, NodeId b);

  // The node as a number, when it is one.
  bool IsNumber(NodeId id, Rational& value) const;
  bool IsValue(NodeId id, Rational value) const;
  // A product's coefficient, or 1; the node without it.
  Rational CoefficientOf(NodeId id) const;
  NodeId WithoutCoefficient(NodeId id);
  // The node as coefficient * factors: a number has no factors, a product its own, any
  // other node is one factor of exponent 1.
  void FactorsOf(NodeId id, Rational& coefficient, std::vector<Factor>& factors);
  // Never negative wherever it is defined: e, pi, positive numbers, even powers, abs,
  // sqrt, exponentials of such bases, cosh.
  bool NeverNegative(NodeId id) const;
  // Positive wherever it is defined, never 0: positive numbers, e, pi, e^a, cosh(a).
  bool AlwaysPositive(NodeId id) const;

  // The rewrites made while a journal is set are recorded in it.
  std::vector<Step>* SetJournal(std::vector<Step>* journal) {
    std::vector<Step>* old = m_pJournal;
    m_pJournal = journal;
    return old;
  }
  // `work()` with no journal: arithmetic on exponents and the nodes that show a step are
  // no steps of their own.
  template <class Work>
  auto Quietly(Work work) {
    std::vector<Step>* journal = SetJournal(nullptr);
    auto result = work();
    SetJournal(journal);
    return result;
  }
  void Record(StepKind kind, NodeId a = -1, NodeId b = -1, NodeId c = -1) {
    if (m_pJournal != nullptr) {
      m_pJournal->push_back({kind, a, b, c});
    }
  }
  void Record(const Step& step) {
    if (m_pJournal != nullptr) {
      m_pJournal->push_back(step);
    }
  }
  void RecordFunction(StepKind kind, Function function) {
    if (m_pJournal != nullptr) {
      m_pJournal->push_back({kind, -1, -1, -1, function});
    }
  }

 private:
  NodeId Intern(Node node);
  void Fail() { m_bFailed = true; }
  // Rational arithmetic that marks the algebra failed on overflow.
  Rational Checked(std::optional<Rational> value);

  NodeId NumberPower(Rational base, NodeId exponent, Rational& coefficient, bool& folded);
  void MultiplyCoefficient(Rational& coefficient, Rational factor);
  void AddFactor(const Factor& factor, Rational& coefficient, std::vector<Factor>& out);
  bool RewriteFactors(std::vector<Factor>& factors);
  bool ContractQuotients(std::vector<Factor>& factors, Function sine, Function cosine,
                         Function tangent);
  bool CollectSquares(std::vector<Term>& terms, Rational& constant);
  NodeId CallOfNegative(Function function, NodeId argument);
  NodeId CallOfInverse(Function function, Function inverse, NodeId u);
  NodeId Absolute(NodeId argument);
  NodeId SquareRoot(NodeId argument);
  NodeId MakeCall(Function function, NodeId argument);

  std::vector<Node> m_vNodes;
  std::unordered_map<std::uint64_t, NodeId> m_vFirstWithHash;
  std::vector<NodeId> m_vNextWithHash;  // per node: the next node of the same hash, or -1
  std::vector<Step>* m_pJournal = nullptr;
  bool m_bFailed = false;
  NodeId m_nZero = -1;
  NodeId m_nOne = -1;
  NodeId m_nMinusOne = -1;
};

}  // namespace dervala::tidy
