/*
 * Finds what an expression of x does as x → ±∞, or beside a point from one side, by combining what
 * its parts do from the leaves of the tree upwards. TreeEndBehaviour and TreeLimitBeside read the
 * text into an algebra and hand a root node to a LimitWalker, which picks a rule for the node and
 * asks itself about the parts. The walker keeps one direction, one memo and one list of rule
 * texts, so it serves one tree and one direction. Walking adds nodes to the algebra, so both entry
 * points ask Failed() afterwards and drop the whole result if it ran out of room.
 */
#include <algorithm>
#include <cmath>
#include <optional>

#include "language/language.h"
#include "tidy_rational.h"
#include "tree_facts.h"
#include "tree_rational.h"
#include "tree_reading.h"

// The rules of limits as x → ±∞, over the algebra's nodes.
namespace dervala {

namespace {

using tidy::Kind;
using tidy::Node;
using tree::Algebra;
using tree::NodeId;
using tree::Rational;

// What a part does as x → ±∞. A part that goes to a finite value says from which side,
// where that is known: a power of it with a negative exponent, or a logarithm, asks.
struct Approach {
  // kOscillates says there is no limit. kBounded says only that the part stays within bounds and
  // may still have one, so Limit reports the first and gives no answer for the second.
  enum class Kind { kUnknown, kFinite, kPlus, kMinus, kOscillates, kBounded };
  Kind kind = Kind::kUnknown;
  NodeId value = -1;   // kFinite: a node without x
  int side = 0;        // kFinite: 1 from above, -1 from below, 0 not known
  bool exact = false;  // kFinite: the part is the value itself from some x on (a constant)
};

using Way = Approach::Kind;

Approach Finite(NodeId value, int side, bool exact = false) {
  return {Way::kFinite, value, side, exact};
}
// A sign of 0 would come out as minus infinity, so callers settle on 1 or -1 first.
Approach Infinite(int sign) { return {sign > 0 ? Way::kPlus : Way::kMinus}; }
Approach Unknown() { return {}; }
Approach Like(Way way) { return {way}; }
bool IsInfinite(const Approach& a) { return a.kind == Way::kPlus || a.kind == Way::kMinus; }
// Gives -1 for whatever is not kPlus, so it means something only once IsInfinite holds.
int InfiniteSign(const Approach& a) { return a.kind == Way::kPlus ? 1 : -1; }
bool IsBounded(const Approach& a) { return a.kind == Way::kOscillates || a.kind == Way::kBounded; }

// A value is taken as 0 only when it is the number 0; one whose sign rounding could have
// made is no sign at all.
constexpr int kSignUnsure = 2;

// Rules are named where they carried the limit; a few are enough to say how.
constexpr std::size_t kMostRules = 4;
constexpr std::size_t kLongestRule = 40;

// Holds a reference to the algebra, which must outlive it, and adds nodes to it while it walks:
// limits are themselves nodes without x.
class LimitWalker {
 public:
  LimitWalker(Algebra& algebra, int direction)
      : m_algebra(algebra),
        m_writer(algebra),
        m_finder(algebra),
        m_rationals(algebra),
        m_nDirection(direction) {}

  // OfNow comes back here for the parts, so the answer is stored only after that recursion has
  // ended. A node shared by several parents is worked out once, and the memo also serves later
  // calls on the same walker.
  Approach Of(NodeId id) {
    if (const auto found = m_vApproach.find(id); found != m_vApproach.end()) {
      return found->second;
    }
    const Approach approach = OfNow(id);
    m_vApproach.emplace(id, approach);
    return approach;
  }

  // Turns an approach into the result handed out. The side and the exactness are dropped here,
  // since they matter only while parts are being combined.
  TreeLimit Limit(const Approach& approach) {
    TreeLimit limit;
    switch (approach.kind) {
      case Way::kFinite:
        limit.kind = TreeLimit::Kind::kFinite;
        limit.value = tree::ExactOf(m_algebra, m_writer, approach.value);
        break;
      case Way::kPlus:
        limit.kind = TreeLimit::Kind::kPlusInfinity;
        break;
      case Way::kMinus:
        limit.kind = TreeLimit::Kind::kMinusInfinity;
        break;
      case Way::kOscillates:
        limit.kind = TreeLimit::Kind::kOscillates;
        break;
      case Way::kBounded:
      case Way::kUnknown:
        break;
    }
    // A constant node can evaluate to infinity or to no number at all; that is given as no answer
    // rather than as a finite limit.
    if (limit.kind == TreeLimit::Kind::kFinite && !std::isfinite(limit.value.value)) {
      limit = TreeLimit{};
    }
    return limit;
  }

  std::vector<std::string>& Rules() { return m_vRules; }

  // The rule "u → L" for the node and its approach, when the text is short.
  void Name(NodeId id, const Approach& approach) {
    // The cap is tested here, before any text is written. AddRule does not test it.
    if (m_vRules.size() >= kMostRules) {
      return;
    }
    const std::string& text = m_writer.Text(id);
    std::string limit;
    switch (approach.kind) {
      case Way::kFinite:
        limit = tree::ExactOf(m_algebra, m_writer, approach.value).shown;
        break;
      case Way::kPlus:
        limit = "\u221e";
        break;
      case Way::kMinus:
        limit = "-\u221e";
        break;
      case Way::kOscillates:
        AddRule(text + " oscillates");
        return;
      case Way::kBounded:
      case Way::kUnknown:
        return;
    }
    AddRule(text + " \u2192 " + limit);
  }

  // The leading terms of a rational function: "x^2/x^2".
  void NameLeadingTerms(const tree::RationalForm& form) {
    const auto leading = [&](const tree::Polynomial& p) {
      const int degree = tree::Degree(p);
      // For degree 0 Power gives the number 1, and Scale then leaves the bare coefficient.
      const NodeId power = m_algebra.Power(m_algebra.Variable(), m_algebra.Integer(degree));
      return m_writer.Text(m_algebra.Scale(p.back(), power));
    };
    // A constant over a constant has no power of x to name. For (2x^2+1)/(x^2-3) the terms named
    // are 2x^2 and x^2.
    if (form.numerator.size() > 1 || form.denominator.size() > 1) {
      AddRule("leading terms " + leading(form.numerator) + " and " + leading(form.denominator));
    }
  }

 private:
  // Drops a rule that is too long or already listed, so the list keeps the order in which the walk
  // first met each rule. The length is counted in bytes, not in characters.
  void AddRule(std::string rule) {
    if (rule.size() <= kLongestRule &&
        std::find(m_vRules.begin(), m_vRules.end(), rule) == m_vRules.end()) {
      m_vRules.push_back(std::move(rule));
    }
  }

  // -1, 0 or 1, or kSignUnsure.
  int SignOf(NodeId constant) const {
    Rational number;
    if (m_algebra.IsNumber(constant, number)) {
      return number.IsZero() ? 0 : number.IsNegative() ? -1 : 1;
    }
    const std::optional<double> value = tidy::ConstantValue(m_algebra, constant);
    // An irrational constant is evaluated in doubles, where a difference that is really 0 may come
    // out as 1e-17. Whatever lies nearer to 0 than 1e-9 is therefore unsure instead of positive or
    // negative.
    if (!value || !std::isfinite(*value) || std::fabs(*value) < 1e-9) {
      return kSignUnsure;
    }
    return *value < 0 ? -1 : 1;
  }

  // The sign of value - 1.
  int SignAboveOne(NodeId constant) {
    // A base of pi gives 1, a base of 1/2 gives -1 and 1 itself gives 0, for which Power has no
    // rule.
    return SignOf(
        m_algebra.Quietly([&] { return m_algebra.Subtract(constant, m_algebra.Integer(1)); }));
  }

  // The order of the attempts matters. Part by part (x+1)/(x-1) is infinity times 0, which Product
  // cannot settle, whereas the rational form gives 1 from its leading terms. So the rules by kind
  // come last.
  Approach OfNow(NodeId id) {
    if (!m_finder.Holds(id)) {
      return Finite(id, 0, true);
    }
    if (const std::optional<tree::RationalForm> form = m_rationals.Read(id)) {
      return RationalApproach(*form);
    }
    // A copy, because walking the parts adds nodes to the algebra while the loops below still go
    // through this node's terms or factors.
    const Node node = m_algebra[id];
    switch (node.kind) {
      case Kind::kVariable:
        return Infinite(m_nDirection);
      case Kind::kSum: {
        // Starts from the exact constant, which has no side of its own and so lets the side of the
        // first part through. Once two infinities of opposite sign have met, the sum stays unknown
        // whatever follows.
        Approach sum = Finite(m_algebra.Number(node.number), 0, true);
        for (const tidy::Term& term : node.terms) {
          sum = Sum(sum, Scaled(term.coefficient, Of(term.node)));
        }
        return sum;
      }
      case Kind::kProduct: {
        Approach product = Finite(m_algebra.Number(node.number), 0, true);
        for (const tidy::Factor& factor : node.factors) {
          product = Product(product, Power(factor.base, factor.exponent));
        }
        return product;
      }
      case Kind::kCall:
        return Call(node.function, node.left);
      case Kind::kNumber:
      case Kind::kLiteral:
      case Kind::kPi:
      case Kind::kE:
      case Kind::kName:
      case Kind::kRemainder:
        break;
    }
    return Unknown();
  }

  // A rational function goes as its leading terms.
  Approach RationalApproach(const tree::RationalForm& form) {
    const tree::Polynomial& top = form.numerator;
    const tree::Polynomial& bottom = form.denominator;
    // An empty numerator is the number 0, and it has no leading coefficient to divide.
    if (top.empty()) {
      return Finite(m_algebra.Integer(0), 0, true);
    }
    const std::optional<Rational> ratio = tidy::Divide(top.back(), bottom.back());
    if (!ratio) {
      return Unknown();
    }
    // For (3x+1)/(x^2-1) the excess is 1-2 = -1, so as x → -∞ the limit is 0 from below. In C++ -1
    // % 2 is -1, hence the tests below for "not 0" rather than for 1.
    const int excess = tree::Degree(top) - tree::Degree(bottom);
    // x^excess has the sign of the direction to an odd power.
    const int sign =
        (ratio->IsNegative() ? -1 : 1) * (m_nDirection < 0 && excess % 2 != 0 ? -1 : 1);
    if (excess > 0) {
      return Infinite(sign);
    }
    if (excess < 0) {
      return Finite(m_algebra.Integer(0), sign);
    }
    // The side is that of f - ratio, the remainder over the denominator.
    tree::Polynomial quotient;
    tree::Polynomial remainder;
    // With equal degrees the limit is the ratio already found; a coefficient that overflows in the
    // division costs only the side.
    if (!tree::Divide(top, bottom, quotient, remainder)) {
      return Finite(m_algebra.Number(*ratio), 0);
    }
    // Nothing left over means that the function is its limit wherever it is defined, as
    // (2x+2)/(x+1) is 2.
    if (remainder.empty()) {
      return Finite(m_algebra.Number(*ratio), 0, true);
    }
    // For (2x+3)/(x+1) the remainder is 1, so the rest goes as 1/x: the limit 2 is reached from
    // above as x → ∞ and from below as x → -∞.
    const std::optional<Rational> rest = tidy::Divide(remainder.back(), bottom.back());
    const int restExcess = tree::Degree(remainder) - tree::Degree(bottom);
    const int side =
        !rest ? 0
              : (rest->IsNegative() ? -1 : 1) * (m_nDirection < 0 && restExcess % 2 != 0 ? -1 : 1);
    return Finite(m_algebra.Number(*ratio), side);
  }

  // A negative coefficient turns the side and the sign of infinity round; parts without a limit
  // stay as they are. A coefficient of 0 would count as positive, but Algebra::Sum removes such
  // terms before it makes a sum node.
  Approach Scaled(Rational coefficient, const Approach& a) {
    const int sign = coefficient.IsNegative() ? -1 : 1;
    switch (a.kind) {
      case Way::kFinite:
        return Finite(m_algebra.Scale(coefficient, a.value), a.side * sign, a.exact);
      case Way::kPlus:
      case Way::kMinus:
        return Infinite(InfiniteSign(a) * sign);
      case Way::kOscillates:
      case Way::kBounded:
      case Way::kUnknown:
        break;
    }
    return a;
  }

  Approach Sum(const Approach& a, const Approach& b) {
    if (a.kind == Way::kUnknown || b.kind == Way::kUnknown) {
      return Unknown();
    }
    if (IsInfinite(a) && IsInfinite(b)) {
      // Infinities of opposite sign may leave anything behind, so only equal ones add up.
      return a.kind == b.kind ? a : Unknown();
    }
    if (IsInfinite(a) || IsInfinite(b)) {
      // Neither a finite nor a bounded part can hold back one that grows without bound.
      return IsInfinite(a) ? a : b;
    }
    if (a.kind == Way::kFinite && b.kind == Way::kFinite) {
      // An exact part does not move, so the other part gives the side. Two moving parts must
      // agree, or the side is not known.
      const int side = a.exact ? b.side : b.exact ? a.side : a.side == b.side ? a.side : 0;
      return Finite(m_algebra.Add(a.value, b.value), side, a.exact && b.exact);
    }
    // A part without a limit beside one with a limit has none; two without may cancel.
    if (a.kind == Way::kFinite || b.kind == Way::kFinite) {
      return Like(a.kind == Way::kFinite ? b.kind : a.kind);
    }
    return Like(Way::kBounded);
  }

  // The side from which a product of parts with limits nears 0, where it does.
  int ZeroSide(const Approach& a) const {
    // A part away from 0 contributes its own sign and a part at 0 its side. A 0 here means not
    // known and makes the product of the sides 0 as well.
    const int sign = SignOf(a.value);
    return sign == 0 ? a.side : sign == kSignUnsure ? 0 : sign;
  }

  Approach Product(const Approach& a, const Approach& b) {
    if (a.kind == Way::kUnknown || b.kind == Way::kUnknown) {
      return Unknown();
    }
    if (a.kind == Way::kFinite && b.kind == Way::kFinite) {
      // Only a factor that is 0 itself, not one that merely nears 0, makes the product exactly 0.
      if ((a.exact && SignOf(a.value) == 0) || (b.exact && SignOf(b.value) == 0)) {
        return Finite(m_algebra.Integer(0), 0, true);
      }
      const NodeId value = m_algebra.Multiply(a.value, b.value);
      // -2 times a part that nears 0 from above gives (-1)*1, so 0 from below. Where the product
      // is not 0 its side is left open.
      const int side = SignOf(value) == 0 ? ZeroSide(a) * ZeroSide(b) : 0;
      return Finite(value, side, a.exact && b.exact);
    }
    if (IsInfinite(a) && IsInfinite(b)) {
      return Infinite(InfiniteSign(a) * InfiniteSign(b));
    }
    if (IsInfinite(a) || IsInfinite(b)) {
      const Approach& other = IsInfinite(a) ? b : a;
      // Infinity needs a partner with a definite sign: beside 0, an unsure value or a bounded part
      // the product stays unknown.
      const int sign = other.kind == Way::kFinite ? SignOf(other.value) : kSignUnsure;
      return sign == 1 || sign == -1 ? Infinite(sign * InfiniteSign(IsInfinite(a) ? a : b))
                                     : Unknown();
    }
    if (IsBounded(a) && IsBounded(b)) {
      return Like(Way::kBounded);
    }
    // A bounded part times one with a limit: 0 if that is 0.
    const Approach& limited = a.kind == Way::kFinite ? a : b;
    const Approach& bounded = a.kind == Way::kFinite ? b : a;
    const int sign = SignOf(limited.value);
    if (sign == 0) {
      // The side is given up, because the bounded part may change its sign again and again.
      return Finite(m_algebra.Integer(0), 0, limited.exact);
    }
    if (sign == kSignUnsure) {
      return Unknown();
    }
    return Like(bounded.kind);
  }

  // A numeric exponent goes its own way, since a negative base can be raised to a whole number.
  // The rules below take a base that tends to a positive value, to 0 from above or to ∞.
  Approach Power(NodeId base, NodeId exponent) {
    Rational number;
    if (m_algebra.IsNumber(exponent, number)) {
      return NumberPower(Of(base), number);
    }
    const Approach b = Of(base);
    const Approach e = Of(exponent);
    if (b.kind == Way::kUnknown || e.kind == Way::kUnknown) {
      return Unknown();
    }
    Approach power = Unknown();
    if (b.kind == Way::kFinite && SignOf(b.value) == 1) {
      if (e.kind == Way::kFinite) {
        return Finite(m_algebra.Power(b.value, e.value), 0, b.exact && e.exact);
      }
      if (IsBounded(e)) {
        return Like(Way::kBounded);
      }
      const int above = SignAboveOne(b.value);
      // A base that tends to 1 under an infinite exponent may end anywhere: (1+1/x)^x tends to e,
      // not to 1.
      if (above == kSignUnsure || above == 0) {
        return Unknown();
      }
      // b^e grows for b > 1 and e → ∞, or b < 1 and e → -∞, and falls to 0 otherwise.
      power = above * InfiniteSign(e) > 0 ? Infinite(1) : Finite(m_algebra.Integer(0), 1);
    } else if (b.kind == Way::kFinite && SignOf(b.value) == 0 && b.side == 1) {
      // (1/x)^x comes here with a base of 0 from above and an exponent of ∞, and falls to 0. An
      // exponent that itself tends to 0 has sign 0 and leaves the power unknown, as with x^(1/x)
      // in the branch for an infinite base.
      const int sign = e.kind == Way::kFinite ? SignOf(e.value)
                       : IsInfinite(e)        ? InfiniteSign(e)
                                              : kSignUnsure;
      if (sign == 1 || sign == -1) {
        power = sign > 0 ? Finite(m_algebra.Integer(0), 1) : Infinite(1);
      }
    } else if (b.kind == Way::kPlus) {
      const int sign = e.kind == Way::kFinite ? SignOf(e.value)
                       : IsInfinite(e)        ? InfiniteSign(e)
                                              : kSignUnsure;
      if (sign == 1 || sign == -1) {
        power = sign > 0 ? Infinite(1) : Finite(m_algebra.Integer(0), 1);
      }
    }
    // A rule is worth naming only where an infinite base or exponent carried the limit.
    if (power.kind != Way::kUnknown && (IsInfinite(e) || IsInfinite(b))) {
      Name(m_algebra.Power(base, exponent), power);
    }
    return power;
  }

  Approach NumberPower(const Approach& b, Rational e) {
    const bool whole = e.IsInteger();
    const bool even = whole && e.num % 2 == 0;
    switch (b.kind) {
      case Way::kFinite: {
        const int sign = SignOf(b.value);
        // A negative base has a real power here only for a whole exponent.
        if (sign == 1 || (sign == -1 && whole)) {
          return Finite(m_algebra.Power(b.value, m_algebra.Number(e)), 0, b.exact);
        }
        if (sign != 0) {
          return Unknown();
        }
        // The side of the base decides: (0 from below)^-1 falls without bound.
        const int side = b.side == 1 ? 1 : b.side == -1 && whole ? (even ? 1 : -1) : even ? 1 : 0;
        // An even exponent makes the side 1 whichever way the base nears 0, so a power of -2 grows
        // to ∞ even if the base's side is unknown. A fractional exponent needs a base known to be
        // above 0, or there may be no real value.
        if (!e.IsNegative()) {
          return side == 0 && !whole ? Unknown() : Finite(m_algebra.Integer(0), side);
        }
        return side == 0 ? Unknown() : Infinite(side);
      }
      case Way::kPlus:
        return e.IsNegative() ? Finite(m_algebra.Integer(0), 1) : Infinite(1);
      case Way::kMinus:
        if (!whole) {
          return Unknown();
        }
        if (e.IsNegative()) {
          return Finite(m_algebra.Integer(0), even ? 1 : -1);
        }
        return Infinite(even ? 1 : -1);
      case Way::kOscillates:
      case Way::kBounded:
        // A negative exponent would divide by a part that may pass through 0, so the bound holds
        // only for whole exponents of 0 or more.
        return whole && !e.IsNegative() ? Like(Way::kBounded) : Unknown();
      case Way::kUnknown:
        break;
    }
    return Unknown();
  }

  // Whether the function is continuous at u, well inside its domain.
  static bool ContinuousAt(Function function, double u) {
    const FunctionEntry& entry = EntryOf(function);
    // The margin is 1e-9 up to |u| = 1 and grows with u, to 1e-6 at 1000. Testing both neighbours
    // refuses a point at the very end of a domain.
    const double margin = 1e-9 * std::max(1.0, std::fabs(u));
    for (const double at : {u - margin, u, u + margin}) {
      if (!InDomain(entry, at)) {
        return false;
      }
    }
    double value = 0;
    switch (entry.domain) {
      case Domain::kNoPoleOfTangent:
        // A double does not hit pi/2 exactly, and its cosine there is about 6e-17 instead of 0, so
        // closeness to a pole is what counts.
        return std::fabs(std::cos(u)) > 1e-6;
      case Domain::kReciprocal:
        entry.formula(u, value);
        return std::fabs(value) > 1e-6;
      case Domain::kEverywhere:
        return entry.continuity != Continuity::kJumpAtZero || u != 0;
      case Domain::kNonZero:
      case Domain::kNonNegative:
      case Domain::kPositive:
      case Domain::kUnitInterval:
      case Domain::kOutsideUnitInterval:
      case Domain::kInsideUnitInterval:
      case Domain::kBeyondUnitInterval:
      case Domain::kFromOne:
      case Domain::kAboveZeroToOne:
        break;
    }
    return true;
  }

  // The approach of a limit that the function's entry states.
  Approach Stated(const dervala::Limit& limit) {
    switch (limit.kind) {
      case LimitKind::kValue: {
        // With halfPis set the number counts halves of pi: 1 stands for pi/2.
        const NodeId value = limit.halfPis
                                 ? m_algebra.Scale(Rational{limit.number, 2}, m_algebra.Pi())
                                 : m_algebra.Integer(limit.number);
        return Finite(value, limit.side, limit.exact);
      }
      case LimitKind::kPlusInfinity:
        return Infinite(1);
      case LimitKind::kMinusInfinity:
        return Infinite(-1);
      case LimitKind::kOscillates:
        return Like(Way::kOscillates);
      case LimitKind::kUnknown:
        break;
    }
    return Unknown();
  }

  // A function of a part that goes to 0 from one side, at an end of its domain or a jump.
  Approach AtZero(Function function, int side) {
    // Without a side neither entry can be chosen; Call then falls back on continuity.
    if (side == 0) {
      return Unknown();
    }
    const FunctionEntry& entry = EntryOf(function);
    return Stated(side > 0 ? entry.nearZeroAbove : entry.nearZeroBelow);
  }

  // A function of a part that grows (sign 1) or falls (-1) without bound.
  Approach AtInfinity(Function function, int sign) {
    const FunctionEntry& entry = EntryOf(function);
    return Stated(sign > 0 ? entry.atPlusInfinity : entry.atMinusInfinity);
  }

  Approach Call(Function function, NodeId argument) {
    const Approach u = Of(argument);
    Approach call = Unknown();
    if (u.kind == Way::kFinite) {
      const int sign = SignOf(u.value);
      const std::optional<double> at = tidy::ConstantValue(m_algebra, u.value);
      // The stated limit is asked for first, because it can carry a side, an infinity or a jump
      // that continuity at 0 would not show.
      if (sign == 0) {
        call = AtZero(function, u.side);
      }
      if (call.kind == Way::kUnknown && at && ContinuousAt(function, *at)) {
        // Continuity carries the limit inside the function. From which side it is reached is not
        // known, as the function may rise or fall there.
        return Finite(m_algebra.Call(function, u.value), 0, u.exact);
      }
      if (call.kind != Way::kUnknown) {
        Name(m_algebra.Call(function, argument), call);
      }
      return call;
    }
    if (IsInfinite(u)) {
      call = AtInfinity(function, InfiniteSign(u));
      if (call.kind != Way::kUnknown) {
        Name(m_algebra.Call(function, argument), call);
      }
      return call;
    }
    if (IsBounded(u) && EntryOf(function).boundedOnBounded) {
      return Like(Way::kBounded);
    }
    return Unknown();
  }

  Algebra& m_algebra;
  tidy::Writer m_writer;
  tree::VariableFinder m_finder;
  tree::RationalReader m_rationals;
  // 1 or -1. The rules for the variable and for odd powers depend on it.
  int m_nDirection;
  // Holds for this direction alone; the other direction needs another walker.
  std::unordered_map<NodeId, Approach> m_vApproach;
  std::vector<std::string> m_vRules;
};

}  // namespace

// Turns a one-sided limit into one at infinity. For 1/(x-2) at 2 from the left, x is 2-1/t, the
// expression becomes -t and the limit is -∞.
TreeEnd TreeLimitBeside(std::string_view text, double a, int direction) {
  TreeEnd end;
  tree::ReadTree read;
  // The size of a goes through its decimal text into a fraction, so that terms meant to cancel at
  // a do so exactly; the sign is put back below.
  const std::optional<Rational> at = tidy::ReadDecimalExactly(RoundTripNumber(std::fabs(a)));
  if (!at || !tree::ReadTreeOf(text, read)) {
    return end;
  }
  Algebra& algebra = read.algebra;
  // x = a + direction/t, as t → ∞.
  const NodeId t = algebra.Variable();
  const NodeId beside = algebra.Add(
      algebra.Number(a < 0 ? *tidy::Negate(*at) : *at),
      algebra.Scale(Rational{direction < 0 ? -1 : 1, 1}, algebra.Power(t, algebra.Integer(-1))));
  tree::VariableFinder finder(algebra);
  const NodeId node = tree::Substitution(algebra, finder, beside).Of(read.root);
  // The direction is 1 for either side, because the side asked for is already in the sign of 1/t.
  LimitWalker walker(algebra, 1);
  end.value = walker.Limit(walker.Of(node));
  if (algebra.Failed()) {
    return TreeEnd{};
  }
  end.rules = std::move(walker.Rules());
  return end;
}

// Gives the limit and, where that is infinite, the slanted line approached: the slope is the limit
// of f/x and the intercept that of f - slope*x. For (x^2+1)/(x-1) the slope is 1, the rest is
// (x+1)/(x-1), which tends to 1, and so the line is x+1.
TreeEnd TreeEndBehaviour(std::string_view text, int direction) {
  TreeEnd end;
  tree::ReadTree read;
  if (!tree::ReadTreeOf(text, read)) {
    return end;
  }
  Algebra& algebra = read.algebra;
  LimitWalker walker(algebra, direction < 0 ? -1 : 1);
  if (const std::optional<tree::RationalForm> form =
          tree::RationalReader(algebra).Read(read.root)) {
    // Named before the walk so that it heads the list; RationalApproach names no rule itself.
    walker.NameLeadingTerms(*form);
  }
  const Approach value = walker.Of(read.root);
  end.value = walker.Limit(value);
  if (IsInfinite(value)) {
    const NodeId slopeNode = algebra.Divide(read.root, algebra.Variable());
    const Approach slope = walker.Of(slopeNode);
    end.slope = walker.Limit(slope);
    // A slope of 0 or one without a finite value gives no slanted line, so no intercept is looked
    // for.
    if (end.slope.kind == TreeLimit::Kind::kFinite && end.slope.value.value != 0) {
      const NodeId rest =
          algebra.Subtract(read.root, algebra.Multiply(slope.value, algebra.Variable()));
      end.intercept = walker.Limit(walker.Of(rest));
    }
  }
  if (algebra.Failed()) {
    return TreeEnd{};
  }
  end.rules = std::move(walker.Rules());
  return end;
}

}  // namespace dervala
