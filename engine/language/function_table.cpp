#include <cmath>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "context/context.h"
#include "expression_stack.h"
#include "live_points.h"

namespace dervala {

namespace {

// A restricted domain is written as "fail unless inside", so that not-a-number, which is
// inside no domain, fails too.

int Reciprocal(double base, double& value) {
  if (base == 0) {
    return kInvalidArgument;
  }
  value = 1 / base;
  return 0;
}

int Divide(double a, double b, double& value) {
  if (b == 0) {
    return kDivideByZero;
  }
  value = a / b;
  return 0;
}

int Group(double v, double& value) {
  value = v;
  return 0;
}
int Sin(double v, double& value) {
  value = std::sin(v);
  return 0;
}
int Cos(double v, double& value) {
  value = std::cos(v);
  return 0;
}
int Tan(double v, double& value) {
  value = std::tan(v);
  return 0;
}
int Sec(double v, double& value) { return Reciprocal(std::cos(v), value); }
int Cosec(double v, double& value) { return Reciprocal(std::sin(v), value); }
int Cot(double v, double& value) { return Reciprocal(std::tan(v), value); }
int Sinh(double v, double& value) {
  value = std::sinh(v);
  return 0;
}
int Cosh(double v, double& value) {
  value = std::cosh(v);
  return 0;
}
int Tanh(double v, double& value) {
  value = std::tanh(v);
  return 0;
}
int Sech(double v, double& value) { return Reciprocal(std::cosh(v), value); }
int Cosech(double v, double& value) { return Reciprocal(std::sinh(v), value); }
int Coth(double v, double& value) { return Reciprocal(std::tanh(v), value); }

bool InUnitRange(double w) { return w >= -1 && w <= 1; }

int Asin(double v, double& value) {
  if (!InUnitRange(v)) {
    return kInvalidArgument;
  }
  value = std::asin(v);
  return 0;
}
int Acos(double v, double& value) {
  if (!InUnitRange(v)) {
    return kInvalidArgument;
  }
  value = std::acos(v);
  return 0;
}
int Atan(double v, double& value) {
  value = std::atan(v);
  return 0;
}
int Asec(double v, double& value) {
  if (v == 0 || !InUnitRange(1 / v)) {
    return kInvalidArgument;
  }
  value = std::acos(1 / v);
  return 0;
}
int Acosec(double v, double& value) {
  if (v == 0 || !InUnitRange(1 / v)) {
    return kInvalidArgument;
  }
  value = std::asin(1 / v);
  return 0;
}
int Acot(double v, double& value) {
  if (v == 0) {
    return kInvalidArgument;
  }
  value = std::atan(1 / v);
  return 0;
}
int Sqrt(double v, double& value) {
  if (!(v >= 0)) {
    return kInvalidArgument;
  }
  value = std::sqrt(v);
  return 0;
}
int Log10(double v, double& value) {
  if (!(v > 0)) {
    return kInvalidArgument;
  }
  value = std::log10(v);
  return 0;
}
int Log(double v, double& value) {
  if (!(v > 0)) {
    return kInvalidArgument;
  }
  value = std::log(v);
  return 0;
}
int Sign(double v, double& value) {
  value = v < 0 ? -1 : 1;
  return 0;
}
int Abs(double v, double& value) {
  value = std::fabs(v);
  return 0;
}

// The inverse hyperbolic functions are their logarithmic forms, evaluated from the
// argument's value with the operations, the order and the checks that the engine applies
// to the written form, so that both give the same bits and the same failures:
//   asinh  log(v+sqrt(v*v+1))              acosh   log(v+sqrt(v*v-1))
//   atanh  log((1+v)/(1-v))/2              asech   log((sqrt(-v*v+1)+1)/v)
//   acoth  log((v+1)/(v-1))/2              acosech log((sign(v)*sqrt(v*v+1)+1)/v)
// Evaluating the written form instead would cost three evaluations of the argument per
// level of nesting.

int Asinh(double v, double& value) {
  double root = 0;
  if (const int code = Sqrt(v * v + 1, root); code < 0) {
    return code;
  }
  return Log(v + root, value);
}
int Acosh(double v, double& value) {
  double root = 0;
  if (const int code = Sqrt(v * v - 1, root); code < 0) {
    return code;
  }
  return Log(v + root, value);
}
int Atanh(double v, double& value) {
  double ratio = 0;
  double logarithm = 0;
  if (const int code = Divide(1 + v, 1 - v, ratio); code < 0) {
    return code;
  }
  if (const int code = Log(ratio, logarithm); code < 0) {
    return code;
  }
  return Divide(logarithm, 2, value);
}
int Asech(double v, double& value) {
  double root = 0;
  double ratio = 0;
  if (const int code = Sqrt((v * -1) * v + 1, root); code < 0) {
    return code;
  }
  if (const int code = Divide(root + 1, v, ratio); code < 0) {
    return code;
  }
  return Log(ratio, value);
}
int Acosech(double v, double& value) {
  double sign = 0;
  double root = 0;
  double ratio = 0;
  Sign(v, sign);
  if (const int code = Sqrt(v * v + 1, root); code < 0) {
    return code;
  }
  if (const int code = Divide(sign * root + 1, v, ratio); code < 0) {
    return code;
  }
  return Log(ratio, value);
}
int Acoth(double v, double& value) {
  double ratio = 0;
  double logarithm = 0;
  if (const int code = Divide(v + 1, v - 1, ratio); code < 0) {
    return code;
  }
  if (const int code = Log(ratio, logarithm); code < 0) {
    return code;
  }
  return Divide(logarithm, 2, value);
}

}  // namespace

// The derivative templates keep a negated square in brackets ("-(cosec(U)^2)"), because
// a leading sign binds tighter than "^". acosech is odd, so its derivative takes abs(U).
// Functions without a name of their own in LaTeX are written upright by the engine's name;
// "log" is the natural logarithm, as "ln" is.
constexpr std::array<FunctionEntry, kFunctionCount> kFunctionTable = {{
    {"(", "", "D", Group, "", LatexForm::kGroup},
    {"sin(", "sin(", "D*cos(U)", Sin, "\\sin", LatexForm::kNamed},
    {"cos(", "cos(", "D*-sin(U)", Cos, "\\cos", LatexForm::kNamed},
    {"tan(", "tan(", "D*sec(U)^2", Tan, "\\tan", LatexForm::kNamed},
    {"sec(", "sec(", "D*sec(U)*tan(U)", Sec, "\\sec", LatexForm::kNamed},
    {"cosec(", "cosec(", "(-D)*cosec(U)*cot(U)", Cosec, "\\csc", LatexForm::kNamed},
    {"cot(", "cot(", "D*-(cosec(U)^2)", Cot, "\\cot", LatexForm::kNamed},
    {"sinh(", "sinh(", "D*cosh(U)", Sinh, "\\sinh", LatexForm::kNamed},
    {"cosh(", "cosh(", "D*sinh(U)", Cosh, "\\cosh", LatexForm::kNamed},
    {"tanh(", "tanh(", "D*sech(U)^2", Tanh, "\\tanh", LatexForm::kNamed},
    {"sech(", "sech(", "(-D)*sech(U)*tanh(U)", Sech, "\\operatorname{sech}", LatexForm::kNamed},
    {"cosech(", "cosech(", "(-D)*cosech(U)*coth(U)", Cosech, "\\operatorname{cosech}",
     LatexForm::kNamed},
    {"coth(", "coth(", "D*-(cosech(U)^2)", Coth, "\\coth", LatexForm::kNamed},
    {"asin(", "asin(", "D/sqrt(1-(U)^2)", Asin, "\\arcsin", LatexForm::kNamed},
    {"acos(", "acos(", "(-D)/sqrt(1-(U)^2)", Acos, "\\arccos", LatexForm::kNamed},
    {"atan(", "atan(", "D/(1+(U)^2)", Atan, "\\arctan", LatexForm::kNamed},
    {"asec(", "asec(", "D/(abs(U)*sqrt((U)^2-1))", Asec, "\\operatorname{asec}", LatexForm::kNamed},
    {"acosec(", "acosec(", "(-D)/(abs(U)*sqrt((U)^2-1))", Acosec, "\\operatorname{acosec}",
     LatexForm::kNamed},
    {"acot(", "acot(", "(-D)/(1+(U)^2)", Acot, "\\operatorname{acot}", LatexForm::kNamed},
    {"asinh(", "asinh(", "D/sqrt((U)^2+1)", Asinh, "\\operatorname{asinh}", LatexForm::kNamed},
    {"acosh(", "acosh(", "D/sqrt((U)^2-1)", Acosh, "\\operatorname{acosh}", LatexForm::kNamed},
    {"atanh(", "atanh(", "D/(1-(U)^2)", Atanh, "\\operatorname{atanh}", LatexForm::kNamed},
    {"asech(", "asech(", "(-D)/((U)*sqrt(1-(U)^2))", Asech, "\\operatorname{asech}",
     LatexForm::kNamed},
    {"acosech(", "acosech(", "(-D)/(abs(U)*sqrt(1+(U)^2))", Acosech, "\\operatorname{acosech}",
     LatexForm::kNamed},
    {"acoth(", "acoth(", "D/(1-(U)^2)", Acoth, "\\operatorname{acoth}", LatexForm::kNamed},
    {"sqrt(", "sqrt(", "D/(2*sqrt(U))", Sqrt, "\\sqrt", LatexForm::kRoot},
    {"log10(", "log10(", "D/((U)*log(10))", Log10, "\\log_{10}", LatexForm::kNamed},
    {"log(", "log(", "D/(U)", Log, "\\ln", LatexForm::kNamed},
    {"ln(", "log(", "D/(U)", Log, "\\ln", LatexForm::kNamed},
    {"sign(", "sign(", "0", Sign, "\\operatorname{sign}", LatexForm::kNamed},
    {"abs(", "abs(", "D*(U)/abs(U)", Abs, "", LatexForm::kBars},
}};

namespace {

// The square roots of a block where no point has failed and none is below zero (or NaN):
// false, and nothing written, where one is. Two at a time on SSE2, which rounds each as
// sqrt does.
template <bool kSigned>
bool SquareRootsOfLivePoints(double* values, std::size_t count, bool failed, double sign) {
  bool outside = failed;
  for (std::size_t k = 0; k < count; ++k) {
    outside |= !(values[k] >= 0);
  }
  if (outside) {
    return false;
  }
  std::size_t k = 0;
#if defined(__SSE2__)
  for (; k + 2 <= count; k += 2) {
    __m128d roots = _mm_sqrt_pd(_mm_loadu_pd(values + k));
    if constexpr (kSigned) {
      roots = _mm_mul_pd(roots, _mm_set1_pd(sign));
    }
    _mm_storeu_pd(values + k, roots);
  }
#endif
  for (; k < count; ++k) {
    values[k] = kSigned ? std::sqrt(values[k]) * sign : std::sqrt(values[k]);
  }
  return true;
}

// The rule of entry `kIndex` is known here, so the compiler writes it into the loop.
template <std::size_t kIndex, bool kSigned>
void SweepOf(double* values, int* codes, std::size_t count, bool& failed, double sign) {
  constexpr auto evaluate = kFunctionTable[kIndex].evaluate;
  if constexpr (evaluate == Sqrt) {
    if (SquareRootsOfLivePoints<kSigned>(values, count, failed, sign)) {
      return;
    }
  }
  AtLivePoints(codes, count, failed, [=](std::size_t k) {
    const int code = evaluate(values[k], values[k]);
    if constexpr (kSigned) {
      // The sign is not known here: a known -1 would be written as a negation, which flips
      // the sign of a NaN where the multiplication keeps it.
      values[k] *= sign;
    }
    return code;
  });
}

template <std::size_t... kIndex>
constexpr std::array<std::array<FunctionSweep, 2>, kFunctionCount> SweepsOf(
    std::index_sequence<kIndex...>) {
  return {{{&SweepOf<kIndex, false>, &SweepOf<kIndex, true>}...}};
}

}  // namespace

constexpr std::array<std::array<FunctionSweep, 2>, kFunctionCount> kFunctionSweeps =
    SweepsOf(std::make_index_sequence<kFunctionCount>{});

// Made from the table by the compiler.
constexpr std::array<bool, 256> kFunctionNameEnds = [] {
  std::array<bool, 256> ends{};
  for (std::size_t index = 1; index < kFunctionTable.size(); ++index) {
    const std::string_view prefix = kFunctionTable[index].prefix;
    ends[static_cast<unsigned char>(prefix[prefix.size() - 2])] = true;
  }
  return ends;
}();

std::string FunctionOfX(int index) {
  return std::string(kFunctionTable[static_cast<std::size_t>(index)].prefix) + "x)";
}

}  // namespace dervala
