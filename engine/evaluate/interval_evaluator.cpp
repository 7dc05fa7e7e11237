#include "interval_evaluator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "context/context.h"
#include "differentiate/differentiate.h"
#include "language/language.h"
#include "point_program.h"

namespace dervala {

namespace {

using Step = PointEvaluator::Step;
using Kind = Step::Kind;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.141592653589793;

// One value of the program over the interval of x.
struct Range {
  double low = 0;
  double high = 0;
  double innerLow = 1;  // values certainly taken; none when innerLow > innerHigh
  double innerHigh = 0;
  bool varies = false;     // depends on x
  bool defined = true;     // every point has a value
  bool continuous = true;  // defined, and without a break
  bool none = false;       // no point has a value

  bool HasInner() const { return innerLow <= innerHigh; }
  void ClearInner() {
    innerLow = 1;
    innerHigh = 0;
  }
};

Range Constant(double value) {
  Range range;
  range.low = range.high = range.innerLow = range.innerHigh = value;
  return range;
}

Range None() {
  Range range;
  range.none = true;
  range.defined = false;
  range.continuous = false;
  return range;
}

// Nothing is known of the values, but whether some point has one.
Range Unbounded(bool defined) {
  Range range;
  range.low = -kInfinity;
  range.high = kInfinity;
  range.varies = true;
  range.defined = defined;
  range.continuous = false;
  range.ClearInner();
  return range;
}

// The next double below a finite v, by its bits; the smallest subnormal below zero.
double NextBelow(double v) {
  if (v == 0) {
    return -std::numeric_limits<double>::denorm_min();
  }
  const auto bits = BitCast<std::uint64_t>(v);
  return BitCast<double>(v > 0 ? bits - 1 : bits + 1);
}

// `units` units in the last place below or above v, and the rounding of that: one more.
double Below(double v, double units) {
  return std::isfinite(v) ? NextBelow(v - std::fabs(v) * units * 0x1p-52) : v;
}
double Above(double v, double units) {
  return std::isfinite(v) ? -NextBelow(-(v + std::fabs(v) * units * 0x1p-52)) : v;
}

// A bound that is not a number (inf - inf, 0 * inf) bounds nothing.
Range Sane(Range range) {
  if (std::isnan(range.low) || std::isnan(range.high)) {
    const bool defined = range.defined;
    range = Unbounded(defined);
  }
  if (std::isnan(range.innerLow) || std::isnan(range.innerHigh)) {
    range.ClearInner();
  }
  return range;
}

// The flags of a value worked out from `a` and `b`.
Range Joined(const Range& a, const Range& b) {
  Range range;
  range.varies = a.varies || b.varies;
  range.defined = a.defined && b.defined;
  range.continuous = a.continuous && b.continuous;
  range.none = a.none || b.none;
  return range;
}

// g over the range, g rising (or falling) over all of it, within `units` of its error.
template <class Function>
Range Monotone(const Range& in, Function g, bool rising, double units) {
  Range out = in;
  double low = g(in.low);
  double high = g(in.high);
  if (!rising) {
    std::swap(low, high);
  }
  out.low = Below(low, units);
  out.high = Above(high, units);
  out.ClearInner();
  if (in.HasInner()) {
    double innerLow = g(in.innerLow);
    double innerHigh = g(in.innerHigh);
    if (!rising) {
      std::swap(innerLow, innerHigh);
    }
    out.innerLow = Above(innerLow, units);
    out.innerHigh = Below(innerHigh, units);
  }
  return Sane(out);
}

// The least and the most of g from `from` to `to`, g falling up to 0 and rising after it.
template <class Function>
void FromZeroBetween(double from, double to, Function g, double& low, double& high) {
  if (from >= 0) {
    low = g(from);
    high = g(to);
  } else if (to <= 0) {
    low = g(to);
    high = g(from);
  } else {
    low = g(0.0);
    high = std::max(g(from), g(to));
  }
}

// g falling up to 0 and rising after it (cosh, abs, a square).
template <class Function>
Range FromZero(const Range& in, Function g, double units) {
  Range out = in;
  double low = 0;
  double high = 0;
  FromZeroBetween(in.low, in.high, g, low, high);
  out.low = Below(low, units);
  out.high = Above(high, units);
  out.ClearInner();
  if (in.HasInner()) {
    FromZeroBetween(in.innerLow, in.innerHigh, g, low, high);
    out.innerLow = Above(low, units);
    out.innerHigh = Below(high, units);
  }
  return Sane(out);
}

// The values of a function on a part of its domain: fails beyond it.
Range Restricted(Range range, bool whole) {
  if (!whole) {
    range.defined = false;
    range.continuous = false;
  }
  return range;
}

Range Add(const Range& a, const Range& b) {
  Range out = Joined(a, b);
  out.low = Below(a.low + b.low, 0);
  out.high = Above(a.high + b.high, 0);
  out.ClearInner();
  if (!a.varies && b.HasInner()) {
    out.innerLow = Above(a.low + b.innerLow, 0);
    out.innerHigh = Below(a.low + b.innerHigh, 0);
  } else if (!b.varies && a.HasInner()) {
    out.innerLow = Above(a.innerLow + b.low, 0);
    out.innerHigh = Below(a.innerHigh + b.low, 0);
  }
  return Sane(out);
}

Range Negate(Range range) {
  range.low = -range.low;
  range.high = -range.high;
  std::swap(range.low, range.high);
  range.innerLow = -range.innerLow;
  range.innerHigh = -range.innerHigh;
  std::swap(range.innerLow, range.innerHigh);
  return range;
}

Range Subtract(const Range& a, const Range& b) { return Add(a, Negate(b)); }

// The least and the most of four corners.
void Corners(double p, double q, double r, double s, double& low, double& high) {
  low = std::min({p, q, r, s});
  high = std::max({p, q, r, s});
  if (std::isnan(p) || std::isnan(q) || std::isnan(r) || std::isnan(s)) {
    low = high = std::nan("");
  }
}

// A constant operand of a product or quotient scales the other's certain values.
void ScaledInner(const Range& scaled, double factor, bool divide, Range& out) {
  out.ClearInner();
  if (!scaled.HasInner()) {
    return;
  }
  double low = divide ? scaled.innerLow / factor : scaled.innerLow * factor;
  double high = divide ? scaled.innerHigh / factor : scaled.innerHigh * factor;
  if (low > high) {
    std::swap(low, high);
  }
  out.innerLow = Above(low, 0);
  out.innerHigh = Below(high, 0);
}

Range Multiply(const Range& a, const Range& b) {
  Range out = Joined(a, b);
  double low = 0;
  double high = 0;
  Corners(a.low * b.low, a.low * b.high, a.high * b.low, a.high * b.high, low, high);
  out.low = Below(low, 0);
  out.high = Above(high, 0);
  out.ClearInner();
  if (!a.varies) {
    ScaledInner(b, a.low, false, out);
  } else if (!b.varies) {
    ScaledInner(a, b.low, false, out);
  }
  return Sane(out);
}

Range Divide(const Range& a, const Range& b) {
  if (b.low <= 0 && b.high >= 0) {
    if (b.low == 0 && b.high == 0) {
      return None();  // every divisor is 0
    }
    return Unbounded(false);  // a pole, or a divisor of 0 somewhere
  }
  Range out = Joined(a, b);
  double low = 0;
  double high = 0;
  Corners(a.low / b.low, a.low / b.high, a.high / b.low, a.high / b.high, low, high);
  out.low = Below(low, 0);
  out.high = Above(high, 0);
  out.ClearInner();
  if (!b.varies) {
    ScaledInner(a, b.low, true, out);
  } else if (!a.varies && b.HasInner()) {
    // c / w is monotone where w keeps one sign.
    Corners(a.low / b.innerLow, a.low / b.innerHigh, a.low / b.innerLow, a.low / b.innerHigh, low,
            high);
    out.innerLow = Above(low, 0);
    out.innerHigh = Below(high, 0);
  }
  return Sane(out);
}

Range Reciprocal(const Range& in) { return Divide(Constant(1), in); }

// Quotients whose natural bounds lose every digit near u = 0 (u one value: x or a kept one),
// bounded by their series instead over u of one sign with |u| <= 2:
//   sin(u)/u = 1 - u^2/(2*3) * (1 - u^2/(4*5) * (1 - u^2/(6*7) * (...))),
//   (cos(u)*u - sin(u))/u^2 = -u/3 * (1 - u^2/(2*5) * (1 - u^2/(4*7) * (...))).
// There the series alternate with falling terms, so each lies between two partial sums one
// term apart (eight terms are within 1e-9), and both quotients fall as |u| grows to 2 (the
// first up to pi, the second, odd, to 2.08). The evaluator's sin(u)/u is within kLibraryUlps
// and a half; in the second, cos(u)*u and sin(u) are each within kLibraryUlps and a half of
// |u|'s size, so the difference over the square strays by 9 units of 1/|u| beyond the few
// of its size. The margins below hold these and the sums' own roundings; the quotient's own
// bounds stay where tighter.
struct SeriesSide {
  double nearest = 0;  // the least |u|
  double farthest = 0;
  bool negative = false;
};

bool OnSeriesSide(const Range& u, SeriesSide& side) {
  side.negative = u.high < 0;
  side.nearest = side.negative ? -u.high : u.low;
  side.farthest = side.negative ? -u.low : u.high;
  return side.nearest > 0 && side.farthest <= 2 && (u.low > 0 || u.high < 0);
}

// 1 - s/d[0] * (1 - s/d[1] * (...)), the partial sum of the terms that `divisors` give.
template <std::size_t kTerms>
double PartialSum(double s, const std::array<double, kTerms>& divisors) {
  double sum = 1;
  for (std::size_t k = kTerms; k-- > 0;) {
    sum = 1 - s / divisors[k] * sum;
  }
  return sum;
}

Range SincOver(const Range& sine, const Range& u) {
  Range out = Divide(sine, u);
  SeriesSide side;
  if (out.none || !OnSeriesSide(u, side)) {
    return out;
  }
  constexpr std::array<double, 8> kUpper = {6, 20, 42, 72, 110, 156, 210, 272};
  constexpr std::array<double, 7> kLower = {6, 20, 42, 72, 110, 156, 210};
  const double low = PartialSum(side.farthest * side.farthest, kLower);
  const double high = PartialSum(side.nearest * side.nearest, kUpper);
  out.low = std::max(out.low, Below(low, kLibraryUlps + 16));
  out.high = std::min(out.high, Above(high, kLibraryUlps + 16));
  return out;
}

Range SincSlopeOver(const Range& numerator, const Range& square, const Range& u) {
  Range out = Divide(numerator, square);
  SeriesSide side;
  if (out.none || !OnSeriesSide(u, side)) {
    return out;
  }
  constexpr std::array<double, 7> kUpper = {10, 28, 54, 88, 130, 180, 238};
  constexpr std::array<double, 6> kLower = {10, 28, 54, 88, 130, 180};
  const double far = side.farthest;
  const double near = side.nearest;
  double low = -far / 3 * PartialSum(far * far, kLower);
  double high = -near / 3 * PartialSum(near * near, kUpper);
  if (side.negative) {
    std::swap(low, high);
    low = -low;
    high = -high;
  }
  const double slack = (std::fabs(low) + std::fabs(high)) * 0x1p-48 + 0x1p-47 / near;
  out.low = std::max(out.low, low - slack);
  out.high = std::min(out.high, high + slack);
  return out;
}

// The derivative of the second quotient, as the rules write it,
//   ((cos(u) - sin(u)*u - cos(u))*u^2 - (cos(u)*u - sin(u))*2*u) / (u^2)^2
//     = -1/3 * (1 - u^2*3/10 * (1 - u^2*5/84 * (1 - u^2*7/270 * (...)))),
// the k-th factor (2k+1)/((2k+3)*2k*(2k-1)). For |u| <= 1.75 each factor times u^2 is
// below 1, so the series alternates with falling terms, and the quotient rises with |u|
// (it is even). In the evaluator's numerator both cos(u) are the same value and cancel;
// what is left strays by about 100 half units of 1 times u^2 (ulp budget: kLibraryUlps
// for sin and cos, a half for each +, -, *, /, 0.54 for each square), so its quotient by
// u^4 strays by 2^-46.4/u^2; the margins take 2^-45/u^2 and 2^-44 for the sums.
Range SincCurvatureOver(const Range& numerator, const Range& fourth, const Range& u) {
  Range out = Divide(numerator, fourth);
  SeriesSide side;
  if (out.none || !OnSeriesSide(u, side) || side.farthest > 1.75) {
    return out;
  }
  constexpr std::array<double, 8> kUpper = {10.0 / 3,    84.0 / 5,    270.0 / 7,   616.0 / 9,
                                            1170.0 / 11, 1980.0 / 13, 3094.0 / 15, 4590.0 / 17};
  constexpr std::array<double, 7> kLower = {10.0 / 3,    84.0 / 5,    270.0 / 7,  616.0 / 9,
                                            1170.0 / 11, 1980.0 / 13, 3094.0 / 15};
  const double near = side.nearest;
  const double far = side.farthest;
  const double low = -PartialSum(near * near, kUpper) / 3;
  const double high = -PartialSum(far * far, kLower) / 3;
  const double slack = 0x1p-44 + 0x1p-45 / (near * near);
  out.low = std::max(out.low, low - slack);
  out.high = std::min(out.high, high + slack);
  return out;
}

bool IsWhole(double v) { return std::trunc(v) == v; }

// The integers from `low` to `high` that leave `rest` divided by 4.
bool HoldsQuarter(double low, double high, int rest) {
  if (!(low <= high)) {
    return false;
  }
  if (high - low >= 4) {
    return true;
  }
  const double first = std::ceil(low);
  const double shift = rest - first;
  const double offset = shift - 4 * std::floor(shift / 4);  // in 0..3
  return first + offset <= high;
}

// sin, or cos with `shift` 1: maxima where x / (pi/2) is 1 mod 4, minima at 3 (one less for
// cos), judged with that quotient's error either way: possibly inside for the outer bounds,
// certainly for the certain values. g is asked at the outer ends only: its slope is at most 1, so
// at the certain ends it is within their distance from those.
Range Periodic(const Range& in, double (*g)(double), int shift) {
  Range out = in;
  out.ClearInner();
  if (!(std::isfinite(in.low) && std::isfinite(in.high))) {
    // Unbounded: any value, and none for certain.
    out.low = -1;
    out.high = 1;
    return Sane(out);
  }
  const auto slackOf = [](double from, double to) {
    return (std::fabs(from) + std::fabs(to)) * 0x1p-50 + 0x1p-1000;
  };
  const auto spans = [](double from, double to) { return to - from > 2 * kPi + 1e-9; };
  const double atLow = g(in.low);
  const double atHigh = g(in.high);
  const double endLow = std::min(atLow, atHigh);
  const double endHigh = std::max(atLow, atHigh);
  double low = endLow;
  double high = endHigh;
  const double slack = slackOf(in.low, in.high);
  const double a = in.low * (2 / kPi) - slack;
  const double b = in.high * (2 / kPi) + slack;
  if (spans(in.low, in.high) || HoldsQuarter(a, b, 1 - shift)) {
    high = 1;
  }
  if (spans(in.low, in.high) || HoldsQuarter(a, b, 3 - shift)) {
    low = -1;
  }
  out.low = std::max(-1.0, Below(low, kLibraryUlps));
  out.high = std::min(1.0, Above(high, kLibraryUlps));
  if (in.HasInner() && std::isfinite(in.innerLow) && std::isfinite(in.innerHigh)) {
    const double moved =
        std::max(std::fabs(in.innerLow - in.low), std::fabs(in.innerHigh - in.high));
    const double innerSlack = slackOf(in.innerLow, in.innerHigh);
    const double c = in.innerLow * (2 / kPi) + innerSlack;
    const double d = in.innerHigh * (2 / kPi) - innerSlack;
    const bool whole = spans(in.innerLow, in.innerHigh);
    const bool top = whole || HoldsQuarter(c, d, 1 - shift);
    const bool bottom = whole || HoldsQuarter(c, d, 3 - shift);
    // Above a turning point the certain values run from the lower end to 1; between the
    // ends' values where there is none.
    out.innerLow = bottom ? -1 : Above(endLow + moved, kLibraryUlps);
    out.innerHigh = top ? 1 : Below(endHigh - moved, kLibraryUlps);
  }
  return Sane(out);
}

// The units of a formula's error, as the entry bounds its rounding.
constexpr double UnitsOf(Rounding rounding) {
  switch (rounding) {
    case Rounding::kExact:
    case Rounding::kCorrect:
      return 0;
    case Rounding::kLibrary:
      return kLibraryUlps;
  }
  return kLibraryUlps;
}

// f(v) by its entry's formula, for the shapes that read it.
template <Function kFunction>
double FormulaOf(double v) {
  double value = 0;
  EntryOf(kFunction).formula(v, value);
  return value;
}

// g rises between its poles, where x / (pi/2) is odd (tan).
template <class Function>
Range RisingBetweenPoles(const Range& in, Function g, double units) {
  const double slack = (std::fabs(in.low) + std::fabs(in.high)) * 0x1p-50 + 0x1p-1000;
  const double a = in.low * (2 / kPi) - slack;
  const double b = in.high * (2 / kPi) + slack;
  if (!(std::isfinite(a) && std::isfinite(b)) || HoldsQuarter(a, b, 1) || HoldsQuarter(a, b, 3)) {
    return Unbounded(in.defined);
  }
  return Monotone(in, g, true, units);
}

// Within a domain from `from` to `to` (closed): the part of the range inside, and whether
// all of it is.
template <class Function>
Range Within(const Range& in, double from, double to, Function g, bool rising, double units) {
  if (in.high < from || in.low > to) {
    return None();
  }
  Range part = in;
  part.low = std::max(in.low, from);
  part.high = std::min(in.high, to);
  if (part.HasInner()) {
    part.innerLow = std::max(part.innerLow, from);
    part.innerHigh = std::min(part.innerHigh, to);
  }
  return Restricted(Monotone(part, g, rising, units), in.low >= from && in.high <= to);
}

// Above 0, open: log(0) fails.
template <class Function>
Range Positive(const Range& in, Function g, bool rising, double units) {
  if (in.high <= 0) {
    return None();
  }
  Range part = in;
  part.low = std::max(in.low, std::numeric_limits<double>::denorm_min());
  if (part.HasInner()) {
    part.innerLow = std::max(part.innerLow, part.low);
  }
  return Restricted(Monotone(part, g, rising, units), in.low > 0);
}

// g rising (or falling) over the whole of a domain.
template <class Function>
Range MonotoneOver(Domain domain, const Range& in, Function g, bool rising, double units) {
  switch (domain) {
    case Domain::kEverywhere:
      return Monotone(in, g, rising, units);
    case Domain::kNonNegative:
      // sqrt(-0) is -0: the domain starts at zero of either sign.
      return Within(in, -0.0, kInfinity, g, rising, units);
    case Domain::kPositive:
      return Positive(in, g, rising, units);
    case Domain::kUnitInterval:
      return Within(in, -1, 1, g, rising, units);
    case Domain::kNonZero:
    case Domain::kOutsideUnitInterval:
    case Domain::kInsideUnitInterval:
    case Domain::kBeyondUnitInterval:
    case Domain::kFromOne:
    case Domain::kAboveZeroToOne:
    case Domain::kNoPoleOfTangent:
    case Domain::kReciprocal:
      break;
  }
  // No bound read from the shape on these domains: any value, and perhaps none.
  return Unbounded(false);
}

Range SquareOf(const Range& in) {
  return FromZero(
      in, [](double v) { return v * v; }, 0);
}

Range SignRule(const Range& in) {
  if (in.high < 0) {
    Range out = Constant(-1);
    out.defined = in.defined;
    out.continuous = in.continuous;
    return out;
  }
  if (in.low >= 0) {
    Range out = Constant(1);
    out.defined = in.defined;
    out.continuous = in.continuous;
    return out;
  }
  Range out = Constant(0);
  out.low = -1;
  out.high = 1;
  out.varies = true;
  out.defined = in.defined;
  out.continuous = false;
  out.ClearInner();
  return out;
}

// Each function's rule over intervals, from its entry's shape. Composed formulas follow the
// numeric rules step by step, so that their bounds hold those values.
template <Function kFunction>
Range RuleOf(const Range& in);

Range LogRule(const Range& in) { return RuleOf<Function::kLog>(in); }
Range SqrtRule(const Range& in) { return RuleOf<Function::kSqrt>(in); }

template <Function kFunction>
Range RuleOf(const Range& in) {
  constexpr const FunctionEntry& entry = EntryOf(kFunction);
  constexpr double units = UnitsOf(entry.rounding);
  constexpr auto g = FormulaOf<kFunction>;
  switch (entry.shape) {
    case IntervalShape::kIdentity:
      return in;
    case IntervalShape::kRising:
    case IntervalShape::kFalling:
      return MonotoneOver(entry.domain, in, g, entry.shape == IntervalShape::kRising, units);
    case IntervalShape::kValley:
      return FromZero(in, g, units);
    case IntervalShape::kSineWave:
      return Periodic(in, g, 0);
    case IntervalShape::kCosineWave:
      return Periodic(in, g, 1);
    case IntervalShape::kRisingBetweenPoles:
      return RisingBetweenPoles(in, g, units);
    case IntervalShape::kReciprocal:
      if constexpr (entry.reciprocal.has_value()) {
        return Reciprocal(RuleOf<*entry.reciprocal>(in));
      }
      break;
    case IntervalShape::kStep:
      return SignRule(in);
    case IntervalShape::kAnyValue:
      break;
    // asec(v) = acos(1/v), failing at 0 and where |1/v| > 1.
    case IntervalShape::kAcosOfReciprocal:
      return RuleOf<Function::kAcos>(Reciprocal(in));
    case IntervalShape::kAsinOfReciprocal:
      return RuleOf<Function::kAsin>(Reciprocal(in));
    case IntervalShape::kAtanOfReciprocal:
      return RuleOf<Function::kAtan>(Reciprocal(in));
    case IntervalShape::kAsinhForm:
      return LogRule(Add(in, SqrtRule(Add(SquareOf(in), Constant(1)))));
    case IntervalShape::kAcoshForm:
      return LogRule(Add(in, SqrtRule(Add(SquareOf(in), Constant(-1)))));
    case IntervalShape::kAtanhForm:
      return Divide(LogRule(Divide(Add(Constant(1), in), Subtract(Constant(1), in))), Constant(2));
    case IntervalShape::kAsechForm:
      return LogRule(
          Divide(Add(SqrtRule(Add(Negate(SquareOf(in)), Constant(1))), Constant(1)), in));
    case IntervalShape::kAcosechForm:
      return LogRule(Divide(
          Add(Multiply(SignRule(in), SqrtRule(Add(SquareOf(in), Constant(1)))), Constant(1)), in));
    case IntervalShape::kAcothForm:
      return Divide(LogRule(Divide(Add(in, Constant(1)), Add(in, Constant(-1)))), Constant(2));
  }
  // Any value where it has one.
  return Unbounded(in.defined && entry.domain == Domain::kEverywhere);
}

template <std::size_t... kIndex>
constexpr std::array<Range (*)(const Range&), kFunctionCount> RulesOf(
    std::index_sequence<kIndex...>) {
  return {{&RuleOf<FunctionAt(static_cast<int>(kIndex))>...}};
}
constexpr auto kIntervalRules = RulesOf(std::make_index_sequence<kFunctionCount>());

// a^b as Power applies it: a negative base takes whole exponents only.
Range Power(const Range& a, const Range& b, double units) {
  if (!b.varies) {
    const double exponent = b.low;
    const auto g = [exponent](double v) { return std::pow(v, exponent); };
    if (exponent == 0) {
      Range out = Constant(1);
      out.defined = a.defined;
      out.continuous = a.continuous;
      return out;
    }
    if (IsWhole(exponent)) {
      const bool even = std::fmod(exponent, 2) == 0;
      if (exponent < 0 && a.low <= 0 && a.high >= 0) {
        return Unbounded(a.defined);  // a pole at zero
      }
      if (even) {
        // |v|^n: falls to zero and turns there; for n < 0, zero is left out above, and the
        // power rises below it and falls above it.
        return exponent > 0 ? FromZero(a, g, units) : Monotone(a, g, a.high < 0, units);
      }
      // Odd: rises throughout, or for n < 0 falls on either side of zero.
      return Monotone(a, g, exponent > 0, units);
    }
    if (exponent < 0 && a.low <= 0) {
      return Unbounded(false);
    }
    return Within(a, -0.0, kInfinity, g, exponent > 0, units);
  }
  if (!a.varies) {
    const double base = a.low;
    if (base > 0) {
      const auto g = [base](double v) { return std::pow(base, v); };
      return base == 1 ? Constant(1) : Monotone(b, g, base > 1, units);
    }
    if (base == 0 && b.low > 0) {
      Range out = Constant(0);
      out.defined = b.defined;
      out.continuous = b.continuous;
      return out;
    }
    if (base < 0 && std::floor(b.high) < b.low) {
      return None();  // no whole exponent
    }
    return Unbounded(false);
  }
  if (a.low > 0) {
    // exp(b * log(a)), bilinear, so extreme at the corners: two logs and two exps, cheaper
    // than four powers. Logs and products are rounded outward to hold b * log(a), and the
    // exps hold a^b, which pow gives within a unit.
    Range out = Joined(a, b);
    out.ClearInner();
    const double logLow = Below(std::log(a.low), kLibraryUlps);
    const double logHigh = Above(std::log(a.high), kLibraryUlps);
    double low = 0;
    double high = 0;
    Corners(b.low * logLow, b.low * logHigh, b.high * logLow, b.high * logHigh, low, high);
    if (std::isfinite(low) && std::isfinite(high)) {
      out.low = Below(std::exp(Below(low, 0)), units + 1);
      out.high = Above(std::exp(Above(high, 0)), units + 1);
      return Sane(out);
    }
    Corners(std::pow(a.low, b.low), std::pow(a.low, b.high), std::pow(a.high, b.low),
            std::pow(a.high, b.high), low, high);
    out.low = Below(low, units);
    out.high = Above(high, units);
    return Sane(out);
  }
  if (a.high < 0 && std::floor(b.high) < b.low) {
    return None();
  }
  return Unbounded(false);
}

// The remainder of the truncated operands: constant where neither truncation changes.
Range Remainder(const Range& a, const Range& b) {
  const bool steady = std::trunc(a.low) == std::trunc(a.high) &&
                      std::trunc(b.low) == std::trunc(b.high) && std::isfinite(a.low) &&
                      std::isfinite(a.high) && std::isfinite(b.low) && std::isfinite(b.high);
  if (steady) {
    double value = 0;
    if (ApplyOperator(Operator::kRemainder, a.low, b.low, value) < 0) {
      return None();
    }
    Range out = Constant(value);
    const Range flags = Joined(a, b);
    out.defined = flags.defined;
    out.continuous = flags.continuous;
    return out;
  }
  const double most = std::max(std::fabs(std::trunc(b.low)), std::fabs(std::trunc(b.high)));
  Range out = Unbounded(false);
  out.low = -most;
  out.high = most;
  return out;
}

Range ApplyBinary(Operator op, const Range& a, const Range& b, double units);

// pow(v, 2) and pow(v, 3) from products: pow is within 0.54 of a unit in the last place of
// the power, the square product within 0.5 and the cube's two within about 1.5, so two and
// three units more hold pow's values.
Range SquareOver(const Range& in) {
  if (in.none || !in.varies) {
    return ApplyBinary(Operator::kPower, in, Constant(2), 1);
  }
  return FromZero(
      in, [](double v) { return v * v; }, 2);
}
Range CubeOver(const Range& in) {
  if (in.none || !in.varies) {
    return ApplyBinary(Operator::kPower, in, Constant(3), 1);
  }
  return Monotone(
      in, [](double v) { return v * v * v; }, true, 3);
}

Range ApplyBinary(Operator op, const Range& a, const Range& b, double units) {
  if (a.none || b.none) {
    return None();
  }
  if (!a.varies && !b.varies) {
    double value = 0;
    return ApplyOperator(op, a.low, b.low, value) < 0 ? None() : Constant(value);
  }
  switch (op) {
    case Operator::kAdd:
      return Add(a, b);
    case Operator::kSubtract:
      return Subtract(a, b);
    case Operator::kMultiply:
      return Multiply(a, b);
    case Operator::kDivide:
      return Divide(a, b);
    case Operator::kPower:
      return Power(a, b, units);
    case Operator::kRemainder:
      return Remainder(a, b);
    case Operator::kNone:
      break;
  }
  return Unbounded(false);
}

Range FunctionOver(const Step& step, const Range& in) {
  if (in.none) {
    return None();
  }
  Range out;
  if (!in.varies) {
    double value = 0;
    if (ApplyFunction(step, in.low, value) < 0) {
      return None();
    }
    return Constant(value);
  }
  out = kIntervalRules[static_cast<std::size_t>(step.function)](in);
  if (out.none) {
    return out;
  }
  if (step.kind == Kind::kNegatedFunction) {
    out = Negate(out);
  }
  // A rule sees its argument's flags; a value that fails or breaks there keeps that.
  out.defined = out.defined && in.defined;
  out.continuous = out.continuous && in.continuous;
  out.varies = true;
  return out;
}

// A program's stack and kept values, in a fixed array where they fit so that most calls
// allocate nothing. Each place is written before it is read.
class RangeStore {
 public:
  RangeStore(std::size_t depth, std::size_t kept) {
    const std::size_t size = depth + 1 + kept;
    if (size > kLocal) {
      m_vFar.resize(size);
      m_pData = m_vFar.data();
    } else {
      m_pData = reinterpret_cast<Range*>(m_local);
    }
    m_pKept = m_pData + depth + 1;
  }
  RangeStore(const RangeStore&) = delete;
  RangeStore& operator=(const RangeStore&) = delete;

  void Push(const Range& range) { std::construct_at(m_pData + m_nSize++, range); }
  // Read in place until the next Push: a copy would wait on the field-by-field stores.
  const Range& Pop() { return m_pData[--m_nSize]; }
  Range& Top() { return m_pData[m_nSize - 1]; }
  bool Empty() const { return m_nSize == 0; }
  void Keep(int slot, const Range& range) {
    std::construct_at(m_pKept + static_cast<std::size_t>(slot), range);
  }
  const Range& Kept(int slot) const { return m_pKept[static_cast<std::size_t>(slot)]; }

 private:
  static constexpr std::size_t kLocal = 24;
  alignas(Range) unsigned char m_local[kLocal * sizeof(Range)];
  std::vector<Range> m_vFar;
  Range* m_pData = nullptr;
  Range* m_pKept = nullptr;
  std::size_t m_nSize = 0;
};

}  // namespace

Enclosure IntervalEvaluator::EvaluateOver(double from, double to) const {
  Enclosure result;
  const PointEvaluator::Program* program = m_evaluator->ExactProgramAt(from);
  if (program == nullptr || !(from <= to) || program != m_evaluator->ExactProgramAt(to)) {
    return result;
  }
  Range number;
  number.low = number.innerLow = from;
  number.high = number.innerHigh = to;
  number.varies = from != to;
  RangeStore stack(program->depth, program->kept);
  // Beside each value, which one it is (x 1, a kept value 2 and more, else 0) and what it is
  // of that u, for SincOver, SincSlopeOver and SincCurvatureOver. Written whole, as a tag
  // read right after parts of it were written would wait on those writes.
  enum class Shape : int {
    kNone,
    kSine,
    kCosine,
    kCosineTimes,
    kSincNumerator,
    kSquare,
    // The parts of SincCurvatureOver's numerator and its divisor u^4.
    kSineTimes,
    kCosineLessSineTimes,
    kNegatedSineTimes,
    kCurvatureFirst,
    kSincNumeratorTwice,
    kCurvatureSecond,
    kCurvatureNumerator,
    kFourth
  };
  struct Tag {
    int value;
    Shape shape;
    int of;  // u's value
  };
  std::array<Tag, 32> localTags;
  std::vector<Tag> farTags;
  Tag* tags = localTags.data();
  if (program->depth + 1 + program->kept > localTags.size()) {
    farTags.resize(program->depth + 1 + program->kept);
    tags = farTags.data();
  }
  Tag* const keptTags = tags + program->depth + 1;
  Tag* top = tags - 1;  // the tag of the stack's top
  int nextValue = 2;
  // The parts of SincCurvatureOver's numerator, each of one u, in either order of a product.
  const auto curvature_tag = [](Kind kind, const Tag& left, const Tag& right) {
    const auto is = [](const Tag& tag, Shape shape, int of) {
      return of != 0 && tag.shape == shape && tag.of == of;
    };
    // p is `shape` of u, and q is u itself (by kNone) or `by` of the same u.
    const auto product = [&](Shape shape, Shape by, Shape made) {
      for (const auto& [p, q] : {std::pair{left, right}, std::pair{right, left}}) {
        if (p.shape == shape && p.of != 0 &&
            (by == Shape::kNone ? q.value == p.of : is(q, by, p.of))) {
          return Tag{0, made, p.of};
        }
      }
      return Tag{0, Shape::kNone, 0};
    };
    if (kind == Kind::kMultiply) {
      Tag tag = product(Shape::kSine, Shape::kNone, Shape::kSineTimes);
      if (tag.shape == Shape::kNone) {
        tag = product(Shape::kNegatedSineTimes, Shape::kSquare, Shape::kCurvatureFirst);
      }
      if (tag.shape == Shape::kNone) {
        tag = product(Shape::kSincNumeratorTwice, Shape::kNone, Shape::kCurvatureSecond);
      }
      return tag;
    }
    if (kind == Kind::kSubtract && left.of != 0) {
      const std::pair<Shape, Shape> differences[] = {
          {Shape::kCosine, Shape::kSineTimes},
          {Shape::kCosineLessSineTimes, Shape::kCosine},
          {Shape::kCurvatureFirst, Shape::kCurvatureSecond}};
      const Shape made[] = {Shape::kCosineLessSineTimes, Shape::kNegatedSineTimes,
                            Shape::kCurvatureNumerator};
      for (std::size_t k = 0; k < std::size(made); ++k) {
        if (left.shape == differences[k].first && is(right, differences[k].second, left.of)) {
          return Tag{0, made[k], left.of};
        }
      }
    }
    return Tag{0, Shape::kNone, 0};
  };
  for (const Step& step : program->steps) {
    switch (step.push) {
      case Step::Push::kNothing:
        break;
      case Step::Push::kNumber:
        stack.Push(number);
        *++top = Tag{1, Shape::kNone, 0};
        break;
      case Step::Push::kNegatedNumber:
        stack.Push(Negate(number));
        *++top = Tag{0, Shape::kNone, 0};
        break;
    }
    switch (step.kind) {
      case Kind::kConstant:
        stack.Push(Constant(step.constant));
        *++top = Tag{0, Shape::kNone, 0};
        break;
      case Kind::kNumber:
        stack.Push(number);
        *++top = Tag{1, Shape::kNone, 0};
        break;
      case Kind::kNegatedNumber:
        stack.Push(Negate(number));
        *++top = Tag{0, Shape::kNone, 0};
        break;
      case Kind::kFail:
        result.known = true;
        result.none = true;
        return result;
      case Kind::kAdd:
      case Kind::kSubtract:
      case Kind::kMultiply:
      case Kind::kDivide:
      case Kind::kPower:
      case Kind::kRemainder: {
        const Range& right = stack.Pop();
        const Tag rightTag = *top--;
        const Tag leftTag = *top;
        const bool checked = !stack.Top().none && !right.none && right.varies;
        const auto of = [](const Tag& tag, Shape shape, int value) {
          return value != 0 && tag.shape == shape && tag.of == value;
        };
        Tag tag{0, Shape::kNone, 0};
        if (step.kind == Kind::kDivide && checked && of(leftTag, Shape::kSine, rightTag.value)) {
          stack.Top() = SincOver(stack.Top(), right);
        } else if (step.kind == Kind::kDivide && checked && rightTag.of == 1 &&
                   of(leftTag, Shape::kSincNumerator, 1) && rightTag.shape == Shape::kSquare) {
          stack.Top() = SincSlopeOver(stack.Top(), right, number);
        } else if (step.kind == Kind::kDivide && checked && rightTag.of == 1 &&
                   of(leftTag, Shape::kCurvatureNumerator, 1) && rightTag.shape == Shape::kFourth) {
          stack.Top() = SincCurvatureOver(stack.Top(), right, number);
        } else {
          stack.Top() = ApplyBinary(OperatorOf(step.kind), stack.Top(), right, kLibraryUlps);
          if (step.kind == Kind::kMultiply && of(leftTag, Shape::kCosine, rightTag.value)) {
            tag = Tag{0, Shape::kCosineTimes, rightTag.value};
          } else if (step.kind == Kind::kMultiply && of(rightTag, Shape::kCosine, leftTag.value)) {
            tag = Tag{0, Shape::kCosineTimes, leftTag.value};
          } else if (step.kind == Kind::kSubtract && leftTag.shape == Shape::kCosineTimes &&
                     of(rightTag, Shape::kSine, leftTag.of)) {
            tag = Tag{0, Shape::kSincNumerator, leftTag.of};
          } else {
            tag = curvature_tag(step.kind, leftTag, rightTag);
          }
        }
        *top = tag;
        break;
      }
      case Kind::kAddConstant:
      case Kind::kSubtractConstant:
      case Kind::kMultiplyConstant:
      case Kind::kDivideConstant:
      case Kind::kPowerConstant:
      case Kind::kRemainderConstant:
        stack.Top() =
            ApplyBinary(OperatorOf(step.kind), stack.Top(), Constant(step.constant), kLibraryUlps);
        // A product with 1 is the value itself.
        if (step.kind != Kind::kMultiplyConstant || step.constant != 1) {
          *top = step.kind == Kind::kMultiplyConstant && step.constant == 2 &&
                         top->shape == Shape::kSincNumerator
                     ? Tag{0, Shape::kSincNumeratorTwice, top->of}
                     : Tag{0, Shape::kNone, 0};
        }
        break;
      case Kind::kSquare:
      case Kind::kCube:
        stack.Top() = step.kind == Kind::kSquare ? SquareOver(stack.Top()) : CubeOver(stack.Top());
        if (step.kind == Kind::kSquare && top->shape == Shape::kSquare && top->of != 0) {
          *top = Tag{0, Shape::kFourth, top->of};  // (u^2)^2
        } else if (step.kind == Kind::kSquare && top->value != 0) {
          *top = Tag{0, Shape::kSquare, top->value};
        } else {
          *top = Tag{0, Shape::kNone, 0};
        }
        break;
      case Kind::kConstantAdd:
      case Kind::kConstantSubtract:
      case Kind::kConstantMultiply:
      case Kind::kConstantDivide:
      case Kind::kConstantPower:
      case Kind::kConstantRemainder:
        stack.Top() =
            ApplyBinary(OperatorOf(step.kind), Constant(step.constant), stack.Top(), kLibraryUlps);
        *top = Tag{0, Shape::kNone, 0};
        break;
      case Kind::kFunction:
      case Kind::kNegatedFunction: {
        stack.Top() = FunctionOver(step, stack.Top());
        const auto function = static_cast<Function>(step.function);
        const Shape shape = step.kind != Kind::kFunction || top->value == 0 ? Shape::kNone
                            : function == Function::kSin                    ? Shape::kSine
                            : function == Function::kCos                    ? Shape::kCosine
                                                                            : Shape::kNone;
        *top = Tag{0, shape, top->value};
        break;
      }
      case Kind::kKeep:
        stack.Keep(step.code, stack.Top());
        if (top->value == 0) {
          *top = Tag{nextValue++, top->shape, top->of};
        }
        keptTags[step.code] = *top;
        break;
      case Kind::kReuse:
        stack.Push(stack.Kept(step.code));
        *++top = keptTags[step.code];
        break;
      case Kind::kEnd: {
        const Range& top = stack.Top();
        result.known = true;
        result.none = top.none;
        result.low = top.low;
        result.high = top.high;
        result.continuous = top.continuous && top.defined && !top.none;
        if (top.HasInner()) {
          result.innerLow = top.innerLow;
          result.innerHigh = top.innerHigh;
        }
        return result;
      }
    }
    if (!stack.Empty() && stack.Top().none) {
      result.known = true;
      result.none = true;
      return result;
    }
  }
  return result;
}

}  // namespace dervala
