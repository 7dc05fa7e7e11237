#pragma once

#include "point_evaluator.h"

// What an expression does over an interval of x, from its prepared program run on
// intervals: bounds on every value the evaluator gives there, values it certainly takes,
// and whether it is defined and unbroken throughout. The modern drawing inks columns by it.
//
// Each operation is widened outward by its rounding: half a ULP for +, -, *, / and sqrt
// (correctly rounded), one for pow's square or cube (within 0.54, power_products.h), and
// kLibraryUlps for the C library's functions (sin, cos, tan, their hyperbolic forms, asin,
// acos, atan, exp's pow, log, log10): glibc tabulates a few ULP at most for these on x86-64;
// MinGW's and emscripten's state none and are taken to be as good.
namespace dervala {

struct Enclosure {
  // Every value the evaluator gives on the interval lies from `low` to `high` (infinite
  // where nothing bounds it).
  double low = 0;
  double high = 0;
  // Every value from `innerLow` to `innerHigh` is taken somewhere on the interval, to
  // within the rounding of one evaluation; none when innerLow > innerHigh.
  double innerLow = 1;
  double innerHigh = 0;
  // Every point has a value and they run on without a break, as far as the operations
  // tell: bounds that cross a pole or a jump say no.
  bool continuous = false;
  // No point of the interval has a value.
  bool none = false;
  // The program could be run over the interval at all.
  bool known = false;

  bool HasInner() const { return innerLow <= innerHigh; }
};

inline constexpr double kLibraryUlps = 4;

// Reads the programs of `evaluator`, which must outlive it.
class IntervalEvaluator {
 public:
  explicit IntervalEvaluator(const PointEvaluator& evaluator) : m_evaluator(&evaluator) {}

  // f over [from, to], from <= to; unknown (known false) where the two ends take different
  // programs (x of both signs: split the interval at zero) or no program at all.
  Enclosure EvaluateOver(double from, double to) const;

 private:
  const PointEvaluator* m_evaluator;
};

}  // namespace dervala
