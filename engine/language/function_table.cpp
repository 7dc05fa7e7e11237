#include "function_table.h"

#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "context/context.h"
#include "live_points.h"

namespace dervala {

namespace {

// The operations of the logarithmic forms, each failing as the engine's operation does.
int Divide(double a, double b, double& value) {
  if (b == 0) {
    return kDivideByZero;
  }
  value = a / b;
  return 0;
}
int Root(double v, double& value) {
  if (!(v >= 0)) {
    return kInvalidArgument;
  }
  value = std::sqrt(v);
  return 0;
}
int Logarithm(double v, double& value) {
  if (!(v > 0)) {
    return kInvalidArgument;
  }
  value = std::log(v);
  return 0;
}

// The numeric rule of entry `kIndex`, with the entry known to the compiler: its domain
// check and its formula are written into each caller.
template <std::size_t kIndex>
int RuleOf(double u, double& value) {
  constexpr const FunctionEntry& entry = kFunctionTable[kIndex];
  if constexpr (entry.domain == Domain::kReciprocal) {
    double base = 0;
    entry.formula(u, base);
    if (base == 0) {
      return kInvalidArgument;
    }
    value = 1 / base;
    return 0;
  } else {
    if (!InDomain(entry, u)) {
      double unused = 0;
      const int code = entry.formula(u, unused);
      return code < 0 ? code : kInvalidArgument;
    }
    return entry.formula(u, value);
  }
}

template <std::size_t... kIndex>
constexpr std::array<NumericRule, kFunctionCount> RulesOf(std::index_sequence<kIndex...>) {
  return {{&RuleOf<kIndex>...}};
}

}  // namespace

// The inverse hyperbolic functions as their logarithmic forms, with the engine's operations,
// order and checks so that they give the written form's bits and failures:
//   asinh  log(v+sqrt(v*v+1))              acosh   log(v+sqrt(v*v-1))
//   atanh  log((1+v)/(1-v))/2              asech   log((sqrt(-v*v+1)+1)/v)
//   acoth  log((v+1)/(v-1))/2              acosech log((sign(v)*sqrt(v*v+1)+1)/v)
// The written form would evaluate the argument three times per level of nesting.
namespace formula {

int Asinh(double v, double& value) {
  double root = 0;
  if (const int code = Root(v * v + 1, root); code < 0) {
    return code;
  }
  return Logarithm(v + root, value);
}
int Acosh(double v, double& value) {
  double root = 0;
  if (const int code = Root(v * v - 1, root); code < 0) {
    return code;
  }
  return Logarithm(v + root, value);
}
int Atanh(double v, double& value) {
  double ratio = 0;
  double logarithm = 0;
  if (const int code = Divide(1 + v, 1 - v, ratio); code < 0) {
    return code;
  }
  if (const int code = Logarithm(ratio, logarithm); code < 0) {
    return code;
  }
  return Divide(logarithm, 2, value);
}
int Asech(double v, double& value) {
  double root = 0;
  double ratio = 0;
  if (const int code = Root((v * -1) * v + 1, root); code < 0) {
    return code;
  }
  if (const int code = Divide(root + 1, v, ratio); code < 0) {
    return code;
  }
  return Logarithm(ratio, value);
}
int Acosech(double v, double& value) {
  double sign = 0;
  double root = 0;
  double ratio = 0;
  Sign(v, sign);
  if (const int code = Root(v * v + 1, root); code < 0) {
    return code;
  }
  if (const int code = Divide(sign * root + 1, v, ratio); code < 0) {
    return code;
  }
  return Logarithm(ratio, value);
}
int Acoth(double v, double& value) {
  double ratio = 0;
  double logarithm = 0;
  if (const int code = Divide(v + 1, v - 1, ratio); code < 0) {
    return code;
  }
  if (const int code = Logarithm(ratio, logarithm); code < 0) {
    return code;
  }
  return Divide(logarithm, 2, value);
}

}  // namespace formula

constexpr std::array<NumericRule, kFunctionCount> kNumericRules =
    RulesOf(std::make_index_sequence<kFunctionCount>{});

namespace {

// The square roots of a block with no failed point and none below zero or NaN (else false,
// nothing written). Two at a time on SSE2, which rounds each as sqrt does.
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
  if constexpr (kFunctionTable[kIndex].function == Function::kSqrt) {
    if (SquareRootsOfLivePoints<kSigned>(values, count, failed, sign)) {
      return;
    }
  }
  AtLivePoints(codes, count, failed, [=](std::size_t k) {
    const int code = RuleOf<kIndex>(values[k], values[k]);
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
