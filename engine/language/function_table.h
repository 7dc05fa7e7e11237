#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The functions of the language. All that any part of the engine knows of a function is in
// its entry of kFunctionTable: a new function is a name in `Function` and an entry there.
namespace dervala {

// The functions, in the order of the table: the position of an entry is the function
// index that a leaf's m_nFunction holds, 0 being the bracketed group.
enum class Function : std::int8_t {
  kGroup,
  kSin,
  kCos,
  kTan,
  kSec,
  kCosec,
  kCot,
  kSinh,
  kCosh,
  kTanh,
  kSech,
  kCosech,
  kCoth,
  kAsin,
  kAcos,
  kAtan,
  kAsec,
  kAcosec,
  kAcot,
  kAsinh,
  kAcosh,
  kAtanh,
  kAsech,
  kAcosech,
  kAcoth,
  kSqrt,
  kLog10,
  kLog,
  kLn,
  kSign,
  kAbs,
#ifdef DERVALA_TRIAL_SINC
  kSinc,
#endif
};

// The kinds below start at 1, so that a field left at 0 is told from one that was given.

// How a function's call is written in LaTeX: its name before the argument in brackets, a
// square root's argument in braces, an absolute value between bars, a group as its inside.
enum class LatexForm : std::uint8_t { kGroup = 1, kNamed, kRoot, kBars };

// f(-u) against f(u): -f(u) for an odd function, f(u) for an even one.
enum class Parity : std::uint8_t { kOdd = 1, kEven, kNeither };

// The least period of f(u) in u: sin(u + 2*pi) = sin(u), tan(u + pi) = tan(u).
enum class Period : std::uint8_t { kNone = 1, kPi, kTwoPi };

// What the tidy form may take as known of the sign of f(u) wherever it has a value.
enum class ValueSign : std::uint8_t { kAny = 1, kNonNegative, kPositive };

// Where f is continuous: everywhere in its domain, or there but for a jump at 0 (sign).
enum class Continuity : std::uint8_t { kInDomain = 1, kJumpAtZero };

// How the rounding of the formula is bounded: exact (abs), correctly rounded (sqrt), or
// within the C library's few units in the last place (sin, log).
enum class Rounding : std::uint8_t { kExact = 1, kCorrect, kLibrary };

// The shape from which the interval rule bounds f over a range of u. The last ones name a
// formula of 1/u or a logarithmic form, bounded step by step so that they hold what it gives.
enum class IntervalShape : std::uint8_t {
  kIdentity = 1,        // f(u) = u: the group
  kRising,              // rising over its domain
  kFalling,             // falling over its domain
  kValley,              // falling up to 0 and rising after it (cosh, abs)
  kSineWave,            // between -1 and 1, maxima at pi/2 + 2k*pi, minima half a period on
  kCosineWave,          // the same, maxima at 2k*pi
  kRisingBetweenPoles,  // rising between poles at the odd multiples of pi/2 (tan)
  kReciprocal,          // 1 over its reciprocal function (sec = 1/cos)
  kStep,                // -1 below 0, 1 from 0 on (sign)
  kAnyValue,            // nothing known but its domain: any value where it has one
  kAcosOfReciprocal,
  kAsinOfReciprocal,
  kAtanOfReciprocal,
  kAsinhForm,
  kAcoshForm,
  kAtanhForm,
  kAsechForm,
  kAcosechForm,
  kAcothForm,
};

// What f(u) nears as u grows or falls without bound, or nears 0 from one side: a value,
// from above (side 1), from below (-1) or either (0), or taken exactly from some point on;
// an infinity; no limit while bounded (sin); or nothing known.
enum class LimitKind : std::uint8_t {
  kUnknown = 1,
  kValue,
  kPlusInfinity,
  kMinusInfinity,
  kOscillates,
};
struct Limit {
  LimitKind kind;
  std::int8_t number;  // kValue: the value, in units of pi/2 when halfPis is set
  bool halfPis;
  std::int8_t side;
  bool exact;
};
namespace limit {
constexpr Limit kUnknown{LimitKind::kUnknown, 0, false, 0, false};
constexpr Limit kPlusInfinity{LimitKind::kPlusInfinity, 0, false, 0, false};
constexpr Limit kMinusInfinity{LimitKind::kMinusInfinity, 0, false, 0, false};
constexpr Limit kOscillates{LimitKind::kOscillates, 0, false, 0, false};
constexpr Limit Value(int number, int side) {
  return {LimitKind::kValue, static_cast<std::int8_t>(number), false,
          static_cast<std::int8_t>(side), false};
}
constexpr Limit HalfPis(int number, int side) {
  return {LimitKind::kValue, static_cast<std::int8_t>(number), true, static_cast<std::int8_t>(side),
          false};
}
// The value itself from some point on: sign(u) is 1 for every u > 0.
constexpr Limit Exactly(int number) {
  return {LimitKind::kValue, static_cast<std::int8_t>(number), false, 0, true};
}
}  // namespace limit

// A whole argument at which the tidy form writes f's value, a whole number: sin(0) = 0.
struct ExactValue {
  std::int8_t argument;
  std::int8_t value;
};
inline constexpr ExactValue kZeroAtZero[] = {{0, 0}};
inline constexpr ExactValue kOneAtZero[] = {{0, 1}};
inline constexpr ExactValue kZeroAtOne[] = {{1, 0}};
inline constexpr ExactValue kCommonLogarithmValues[] = {{1, 0}, {10, 1}};

// Where a function has a value, as a condition on its argument u. The numeric rule
// checks it before the formula; the tidy form's domain writes it as conditions on u.
enum class Domain : std::uint8_t {
  kEverywhere = 1,
  kNonZero,              // u ≠ 0
  kNonNegative,          // u ≥ 0
  kPositive,             // u > 0
  kUnitInterval,         // -1 ≤ u ≤ 1
  kOutsideUnitInterval,  // u ≤ -1 or u ≥ 1
  kInsideUnitInterval,   // -1 < u < 1
  kBeyondUnitInterval,   // u < -1 or u > 1
  kFromOne,              // u ≥ 1
  kAboveZeroToOne,       // 0 < u ≤ 1
  // cos(u) ≠ 0. No double is an odd multiple of pi/2, so numerically it holds everywhere.
  kNoPoleOfTangent,
  // The formula's value is not 0, and the function's value is 1 over it: sec is 1/cos.
  kReciprocal,
};

// A function's value at u where its domain holds: 0 and the value, or a negative
// calculation code where the logarithmic forms of the inverse hyperbolic functions fail
// by rounding (asinh(-1000000000) takes the logarithm of 0).
using Formula = int (*)(double u, double& value);

// The formulas, as the engine evaluates them.
namespace formula {

inline int Group(double u, double& value) {
  value = u;
  return 0;
}
inline int Sin(double u, double& value) {
  value = std::sin(u);
  return 0;
}
inline int Cos(double u, double& value) {
  value = std::cos(u);
  return 0;
}
inline int Tan(double u, double& value) {
  value = std::tan(u);
  return 0;
}
inline int Sinh(double u, double& value) {
  value = std::sinh(u);
  return 0;
}
inline int Cosh(double u, double& value) {
  value = std::cosh(u);
  return 0;
}
inline int Tanh(double u, double& value) {
  value = std::tanh(u);
  return 0;
}
inline int Asin(double u, double& value) {
  value = std::asin(u);
  return 0;
}
inline int Acos(double u, double& value) {
  value = std::acos(u);
  return 0;
}
inline int Atan(double u, double& value) {
  value = std::atan(u);
  return 0;
}
inline int Asec(double u, double& value) {
  value = std::acos(1 / u);
  return 0;
}
inline int Acosec(double u, double& value) {
  value = std::asin(1 / u);
  return 0;
}
inline int Acot(double u, double& value) {
  value = std::atan(1 / u);
  return 0;
}
inline int Sqrt(double u, double& value) {
  value = std::sqrt(u);
  return 0;
}
inline int Log10(double u, double& value) {
  value = std::log10(u);
  return 0;
}
inline int Log(double u, double& value) {
  value = std::log(u);
  return 0;
}
inline int Sign(double u, double& value) {
  value = u < 0 ? -1 : 1;
  return 0;
}
inline int Abs(double u, double& value) {
  value = std::fabs(u);
  return 0;
}
#ifdef DERVALA_TRIAL_SINC
inline int Sinc(double u, double& value) {
  value = u == 0 ? 1 : std::sin(u) / u;
  return 0;
}
#endif
// The logarithmic forms, in function_table.cpp.
int Asinh(double u, double& value);
int Acosh(double u, double& value);
int Atanh(double u, double& value);
int Asech(double u, double& value);
int Acosech(double u, double& value);
int Acoth(double u, double& value);

}  // namespace formula

// Everything about one function. Every entry gives every field: a missing initialiser is a
// compile error, and the checks after the table refuse an entry out of place or left at 0.
struct FunctionEntry {
  Function function;
  std::string_view prefix;          // the name with its "(": what the parser matches
  std::string_view symbolicPrefix;  // written before a calculated argument
  // Derivative template: "D" stands for the inner derivative, "U" for the inner text.
  // A template without "D" needs no inner derivative.
  std::string_view derivative;
  Formula formula;
  Domain domain;
  Parity parity;
  Period period;
  // g with f(u)*g(u) = 1: sec for cos, cos for sec.
  std::optional<Function> reciprocal;
  // The arc or area function g with f(g(u)) = u wherever g(u) has a value: asin for sin.
  // The arc and area functions name none: most are undone by their partner only on a
  // branch (asin(sin(4)) is not 4).
  std::optional<Function> inverse;
  std::string_view latex;  // the LaTeX name, for kNamed and kRoot: \sin, \sqrt
  LatexForm latexForm;
  // The values that the tidy form writes exactly, and what it knows of their sign.
  std::span<const ExactValue> exactValues;
  ValueSign values;
  // f(u) as u grows and falls without bound, and as u nears 0 from above and from below
  // where f's value at 0 does not tell it (an end of its domain, a jump, a pole).
  Limit atPlusInfinity;
  Limit atMinusInfinity;
  Limit nearZeroAbove;
  Limit nearZeroBelow;
  Continuity continuity;
  // Whether f is bounded on every bounded set of arguments (no pole, no end going to infinity).
  bool boundedOnBounded;
  IntervalShape shape;
  Rounding rounding;
};

// The derivative templates keep a negated square in brackets ("-(cosec(U)^2)"), because
// a leading sign binds tighter than "^". acosech is odd, so its derivative takes abs(U).
// Functions without a name of their own in LaTeX are written upright by the engine's name;
// "log" is the natural logarithm, as "ln" is.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wmissing-field-initializers"
inline constexpr auto kFunctionTable = std::to_array<FunctionEntry>({
    {.function = Function::kGroup,
     .prefix = "(",
     .symbolicPrefix = "",
     .derivative = "D",
     .formula = formula::Group,
     .domain = Domain::kEverywhere,
     .parity = Parity::kNeither,
     .period = Period::kNone,
     .reciprocal = std::nullopt,
     .inverse = std::nullopt,
     .latex = "",
     .latexForm = LatexForm::kGroup,
     .exactValues = {},
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::kUnknown,
     .atMinusInfinity = limit::kUnknown,
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kIdentity,
     .rounding = Rounding::kExact},
    {.function = Function::kSin,
     .prefix = "sin(",
     .symbolicPrefix = "sin(",
     .derivative = "D*cos(U)",
     .formula = formula::Sin,
     .domain = Domain::kEverywhere,
     .parity = Parity::kOdd,
     .period = Period::kTwoPi,
     .reciprocal = Function::kCosec,
     .inverse = Function::kAsin,
     .latex = "\\sin",
     .latexForm = LatexForm::kNamed,
     .exactValues = kZeroAtZero,
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::kOscillates,
     .atMinusInfinity = limit::kOscillates,
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = true,
     .shape = IntervalShape::kSineWave,
     .rounding = Rounding::kLibrary},
    {.function = Function::kCos,
     .prefix = "cos(",
     .symbolicPrefix = "cos(",
     .derivative = "D*-sin(U)",
     .formula = formula::Cos,
     .domain = Domain::kEverywhere,
     .parity = Parity::kEven,
     .period = Period::kTwoPi,
     .reciprocal = Function::kSec,
     .inverse = Function::kAcos,
     .latex = "\\cos",
     .latexForm = LatexForm::kNamed,
     .exactValues = kOneAtZero,
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::kOscillates,
     .atMinusInfinity = limit::kOscillates,
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = true,
     .shape = IntervalShape::kCosineWave,
     .rounding = Rounding::kLibrary},
    {.function = Function::kTan,
     .prefix = "tan(",
     .symbolicPrefix = "tan(",
     .derivative = "D*sec(U)^2",
     .formula = formula::Tan,
     .domain = Domain::kNoPoleOfTangent,
     .parity = Parity::kOdd,
     .period = Period::kPi,
     .reciprocal = Function::kCot,
     .inverse = Function::kAtan,
     .latex = "\\tan",
     .latexForm = LatexForm::kNamed,
     .exactValues = kZeroAtZero,
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::kUnknown,
     .atMinusInfinity = limit::kUnknown,
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kRisingBetweenPoles,
     .rounding = Rounding::kLibrary},
    {.function = Function::kSec,
     .prefix = "sec(",
     .symbolicPrefix = "sec(",
     .derivative = "D*sec(U)*tan(U)",
     .formula = formula::Cos,
     .domain = Domain::kReciprocal,
     .parity = Parity::kEven,
     .period = Period::kTwoPi,
     .reciprocal = Function::kCos,
     .inverse = Function::kAsec,
     .latex = "\\sec",
     .latexForm = LatexForm::kNamed,
     .exactValues = {},
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::kUnknown,
     .atMinusInfinity = limit::kUnknown,
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kReciprocal,
     .rounding = Rounding::kLibrary},
    {.function = Function::kCosec,
     .prefix = "cosec(",
     .symbolicPrefix = "cosec(",
     .derivative = "(-D)*cosec(U)*cot(U)",
     .formula = formula::Sin,
     .domain = Domain::kReciprocal,
     .parity = Parity::kOdd,
     .period = Period::kTwoPi,
     .reciprocal = Function::kSin,
     .inverse = Function::kAcosec,
     .latex = "\\csc",
     .latexForm = LatexForm::kNamed,
     .exactValues = {},
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::kUnknown,
     .atMinusInfinity = limit::kUnknown,
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kReciprocal,
     .rounding = Rounding::kLibrary},
    {.function = Function::kCot,
     .prefix = "cot(",
     .symbolicPrefix = "cot(",
     .derivative = "D*-(cosec(U)^2)",
     .formula = formula::Tan,
     .domain = Domain::kReciprocal,
     .parity = Parity::kOdd,
     .period = Period::kPi,
     .reciprocal = Function::kTan,
     .inverse = Function::kAcot,
     .latex = "\\cot",
     .latexForm = LatexForm::kNamed,
     .exactValues = {},
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::kUnknown,
     .atMinusInfinity = limit::kUnknown,
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kReciprocal,
     .rounding = Rounding::kLibrary},
    {.function = Function::kSinh,
     .prefix = "sinh(",
     .symbolicPrefix = "sinh(",
     .derivative = "D*cosh(U)",
     .formula = formula::Sinh,
     .domain = Domain::kEverywhere,
     .parity = Parity::kOdd,
     .period = Period::kNone,
     .reciprocal = Function::kCosech,
     .inverse = Function::kAsinh,
     .latex = "\\sinh",
     .latexForm = LatexForm::kNamed,
     .exactValues = kZeroAtZero,
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::kPlusInfinity,
     .atMinusInfinity = limit::kMinusInfinity,
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = true,
     .shape = IntervalShape::kRising,
     .rounding = Rounding::kLibrary},
    {.function = Function::kCosh,
     .prefix = "cosh(",
     .symbolicPrefix = "cosh(",
     .derivative = "D*sinh(U)",
     .formula = formula::Cosh,
     .domain = Domain::kEverywhere,
     .parity = Parity::kEven,
     .period = Period::kNone,
     .reciprocal = Function::kSech,
     .inverse = Function::kAcosh,
     .latex = "\\cosh",
     .latexForm = LatexForm::kNamed,
     .exactValues = kOneAtZero,
     .values = ValueSign::kPositive,
     .atPlusInfinity = limit::kPlusInfinity,
     .atMinusInfinity = limit::kPlusInfinity,
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = true,
     .shape = IntervalShape::kValley,
     .rounding = Rounding::kLibrary},
    {.function = Function::kTanh,
     .prefix = "tanh(",
     .symbolicPrefix = "tanh(",
     .derivative = "D*sech(U)^2",
     .formula = formula::Tanh,
     .domain = Domain::kEverywhere,
     .parity = Parity::kOdd,
     .period = Period::kNone,
     .reciprocal = Function::kCoth,
     .inverse = Function::kAtanh,
     .latex = "\\tanh",
     .latexForm = LatexForm::kNamed,
     .exactValues = kZeroAtZero,
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::Value(1, -1),
     .atMinusInfinity = limit::Value(-1, 1),
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = true,
     .shape = IntervalShape::kRising,
     .rounding = Rounding::kLibrary},
    {.function = Function::kSech,
     .prefix = "sech(",
     .symbolicPrefix = "sech(",
     .derivative = "(-D)*sech(U)*tanh(U)",
     .formula = formula::Cosh,
     .domain = Domain::kReciprocal,
     .parity = Parity::kEven,
     .period = Period::kNone,
     .reciprocal = Function::kCosh,
     .inverse = Function::kAsech,
     .latex = "\\operatorname{sech}",
     .latexForm = LatexForm::kNamed,
     .exactValues = {},
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::Value(0, 1),
     .atMinusInfinity = limit::Value(0, 1),
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kReciprocal,
     .rounding = Rounding::kLibrary},
    {.function = Function::kCosech,
     .prefix = "cosech(",
     .symbolicPrefix = "cosech(",
     .derivative = "(-D)*cosech(U)*coth(U)",
     .formula = formula::Sinh,
     .domain = Domain::kReciprocal,
     .parity = Parity::kOdd,
     .period = Period::kNone,
     .reciprocal = Function::kSinh,
     .inverse = Function::kAcosech,
     .latex = "\\operatorname{cosech}",
     .latexForm = LatexForm::kNamed,
     .exactValues = {},
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::Value(0, 1),
     .atMinusInfinity = limit::Value(0, -1),
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kReciprocal,
     .rounding = Rounding::kLibrary},
    {.function = Function::kCoth,
     .prefix = "coth(",
     .symbolicPrefix = "coth(",
     .derivative = "D*-(cosech(U)^2)",
     .formula = formula::Tanh,
     .domain = Domain::kReciprocal,
     .parity = Parity::kOdd,
     .period = Period::kNone,
     .reciprocal = Function::kTanh,
     .inverse = Function::kAcoth,
     .latex = "\\coth",
     .latexForm = LatexForm::kNamed,
     .exactValues = {},
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::Value(1, 1),
     .atMinusInfinity = limit::Value(-1, -1),
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kReciprocal,
     .rounding = Rounding::kLibrary},
    {.function = Function::kAsin,
     .prefix = "asin(",
     .symbolicPrefix = "asin(",
     .derivative = "D/sqrt(1-(U)^2)",
     .formula = formula::Asin,
     .domain = Domain::kUnitInterval,
     .parity = Parity::kOdd,
     .period = Period::kNone,
     .reciprocal = std::nullopt,
     .inverse = std::nullopt,
     .latex = "\\arcsin",
     .latexForm = LatexForm::kNamed,
     .exactValues = kZeroAtZero,
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::kUnknown,
     .atMinusInfinity = limit::kUnknown,
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kRising,
     .rounding = Rounding::kLibrary},
    {.function = Function::kAcos,
     .prefix = "acos(",
     .symbolicPrefix = "acos(",
     .derivative = "(-D)/sqrt(1-(U)^2)",
     .formula = formula::Acos,
     .domain = Domain::kUnitInterval,
     .parity = Parity::kNeither,
     .period = Period::kNone,
     .reciprocal = std::nullopt,
     .inverse = std::nullopt,
     .latex = "\\arccos",
     .latexForm = LatexForm::kNamed,
     .exactValues = kZeroAtOne,
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::kUnknown,
     .atMinusInfinity = limit::kUnknown,
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kFalling,
     .rounding = Rounding::kLibrary},
    {.function = Function::kAtan,
     .prefix = "atan(",
     .symbolicPrefix = "atan(",
     .derivative = "D/(1+(U)^2)",
     .formula = formula::Atan,
     .domain = Domain::kEverywhere,
     .parity = Parity::kOdd,
     .period = Period::kNone,
     .reciprocal = std::nullopt,
     .inverse = std::nullopt,
     .latex = "\\arctan",
     .latexForm = LatexForm::kNamed,
     .exactValues = kZeroAtZero,
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::HalfPis(1, -1),
     .atMinusInfinity = limit::HalfPis(-1, 1),
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = true,
     .shape = IntervalShape::kRising,
     .rounding = Rounding::kLibrary},
    {.function = Function::kAsec,
     .prefix = "asec(",
     .symbolicPrefix = "asec(",
     .derivative = "D/(abs(U)*sqrt((U)^2-1))",
     .formula = formula::Asec,
     .domain = Domain::kOutsideUnitInterval,
     .parity = Parity::kNeither,
     .period = Period::kNone,
     .reciprocal = std::nullopt,
     .inverse = std::nullopt,
     .latex = "\\operatorname{asec}",
     .latexForm = LatexForm::kNamed,
     .exactValues = {},
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::HalfPis(1, -1),
     .atMinusInfinity = limit::HalfPis(1, 1),
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kAcosOfReciprocal,
     .rounding = Rounding::kLibrary},
    {.function = Function::kAcosec,
     .prefix = "acosec(",
     .symbolicPrefix = "acosec(",
     .derivative = "(-D)/(abs(U)*sqrt((U)^2-1))",
     .formula = formula::Acosec,
     .domain = Domain::kOutsideUnitInterval,
     .parity = Parity::kOdd,
     .period = Period::kNone,
     .reciprocal = std::nullopt,
     .inverse = std::nullopt,
     .latex = "\\operatorname{acosec}",
     .latexForm = LatexForm::kNamed,
     .exactValues = {},
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::Value(0, 1),
     .atMinusInfinity = limit::Value(0, -1),
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kAsinOfReciprocal,
     .rounding = Rounding::kLibrary},
    {.function = Function::kAcot,
     .prefix = "acot(",
     .symbolicPrefix = "acot(",
     .derivative = "(-D)/(1+(U)^2)",
     .formula = formula::Acot,
     .domain = Domain::kNonZero,
     .parity = Parity::kOdd,
     .period = Period::kNone,
     .reciprocal = std::nullopt,
     .inverse = std::nullopt,
     .latex = "\\operatorname{acot}",
     .latexForm = LatexForm::kNamed,
     .exactValues = {},
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::Value(0, 1),
     .atMinusInfinity = limit::Value(0, -1),
     .nearZeroAbove = limit::HalfPis(1, -1),
     .nearZeroBelow = limit::HalfPis(-1, 1),
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kAtanOfReciprocal,
     .rounding = Rounding::kLibrary},
    {.function = Function::kAsinh,
     .prefix = "asinh(",
     .symbolicPrefix = "asinh(",
     .derivative = "D/sqrt((U)^2+1)",
     .formula = formula::Asinh,
     .domain = Domain::kEverywhere,
     .parity = Parity::kOdd,
     .period = Period::kNone,
     .reciprocal = std::nullopt,
     .inverse = std::nullopt,
     .latex = "\\operatorname{asinh}",
     .latexForm = LatexForm::kNamed,
     .exactValues = kZeroAtZero,
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::kPlusInfinity,
     .atMinusInfinity = limit::kMinusInfinity,
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = true,
     .shape = IntervalShape::kAsinhForm,
     .rounding = Rounding::kLibrary},
    {.function = Function::kAcosh,
     .prefix = "acosh(",
     .symbolicPrefix = "acosh(",
     .derivative = "D/sqrt((U)^2-1)",
     .formula = formula::Acosh,
     .domain = Domain::kFromOne,
     .parity = Parity::kNeither,
     .period = Period::kNone,
     .reciprocal = std::nullopt,
     .inverse = std::nullopt,
     .latex = "\\operatorname{acosh}",
     .latexForm = LatexForm::kNamed,
     .exactValues = {},
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::kPlusInfinity,
     .atMinusInfinity = limit::kUnknown,
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kAcoshForm,
     .rounding = Rounding::kLibrary},
    {.function = Function::kAtanh,
     .prefix = "atanh(",
     .symbolicPrefix = "atanh(",
     .derivative = "D/(1-(U)^2)",
     .formula = formula::Atanh,
     .domain = Domain::kInsideUnitInterval,
     .parity = Parity::kOdd,
     .period = Period::kNone,
     .reciprocal = std::nullopt,
     .inverse = std::nullopt,
     .latex = "\\operatorname{atanh}",
     .latexForm = LatexForm::kNamed,
     .exactValues = kZeroAtZero,
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::kUnknown,
     .atMinusInfinity = limit::kUnknown,
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kAtanhForm,
     .rounding = Rounding::kLibrary},
    {.function = Function::kAsech,
     .prefix = "asech(",
     .symbolicPrefix = "asech(",
     .derivative = "(-D)/((U)*sqrt(1-(U)^2))",
     .formula = formula::Asech,
     .domain = Domain::kAboveZeroToOne,
     .parity = Parity::kNeither,
     .period = Period::kNone,
     .reciprocal = std::nullopt,
     .inverse = std::nullopt,
     .latex = "\\operatorname{asech}",
     .latexForm = LatexForm::kNamed,
     .exactValues = {},
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::kUnknown,
     .atMinusInfinity = limit::kUnknown,
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kAsechForm,
     .rounding = Rounding::kLibrary},
    {.function = Function::kAcosech,
     .prefix = "acosech(",
     .symbolicPrefix = "acosech(",
     .derivative = "(-D)/(abs(U)*sqrt(1+(U)^2))",
     .formula = formula::Acosech,
     .domain = Domain::kNonZero,
     .parity = Parity::kOdd,
     .period = Period::kNone,
     .reciprocal = std::nullopt,
     .inverse = std::nullopt,
     .latex = "\\operatorname{acosech}",
     .latexForm = LatexForm::kNamed,
     .exactValues = {},
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::Value(0, 1),
     .atMinusInfinity = limit::Value(0, -1),
     .nearZeroAbove = limit::kPlusInfinity,
     .nearZeroBelow = limit::kMinusInfinity,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kAcosechForm,
     .rounding = Rounding::kLibrary},
    {.function = Function::kAcoth,
     .prefix = "acoth(",
     .symbolicPrefix = "acoth(",
     .derivative = "D/(1-(U)^2)",
     .formula = formula::Acoth,
     .domain = Domain::kBeyondUnitInterval,
     .parity = Parity::kOdd,
     .period = Period::kNone,
     .reciprocal = std::nullopt,
     .inverse = std::nullopt,
     .latex = "\\operatorname{acoth}",
     .latexForm = LatexForm::kNamed,
     .exactValues = {},
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::Value(0, 1),
     .atMinusInfinity = limit::Value(0, -1),
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kAcothForm,
     .rounding = Rounding::kLibrary},
    {.function = Function::kSqrt,
     .prefix = "sqrt(",
     .symbolicPrefix = "sqrt(",
     .derivative = "D/(2*sqrt(U))",
     .formula = formula::Sqrt,
     .domain = Domain::kNonNegative,
     .parity = Parity::kNeither,
     .period = Period::kNone,
     .reciprocal = std::nullopt,
     .inverse = std::nullopt,
     .latex = "\\sqrt",
     .latexForm = LatexForm::kRoot,
     .exactValues = {},
     .values = ValueSign::kNonNegative,
     .atPlusInfinity = limit::kPlusInfinity,
     .atMinusInfinity = limit::kUnknown,
     .nearZeroAbove = limit::Value(0, 1),
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kRising,
     .rounding = Rounding::kCorrect},
    {.function = Function::kLog10,
     .prefix = "log10(",
     .symbolicPrefix = "log10(",
     .derivative = "D/((U)*log(10))",
     .formula = formula::Log10,
     .domain = Domain::kPositive,
     .parity = Parity::kNeither,
     .period = Period::kNone,
     .reciprocal = std::nullopt,
     .inverse = std::nullopt,
     .latex = "\\log_{10}",
     .latexForm = LatexForm::kNamed,
     .exactValues = kCommonLogarithmValues,
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::kPlusInfinity,
     .atMinusInfinity = limit::kUnknown,
     .nearZeroAbove = limit::kMinusInfinity,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kRising,
     .rounding = Rounding::kLibrary},
    {.function = Function::kLog,
     .prefix = "log(",
     .symbolicPrefix = "log(",
     .derivative = "D/(U)",
     .formula = formula::Log,
     .domain = Domain::kPositive,
     .parity = Parity::kNeither,
     .period = Period::kNone,
     .reciprocal = std::nullopt,
     .inverse = std::nullopt,
     .latex = "\\ln",
     .latexForm = LatexForm::kNamed,
     .exactValues = kZeroAtOne,
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::kPlusInfinity,
     .atMinusInfinity = limit::kUnknown,
     .nearZeroAbove = limit::kMinusInfinity,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kRising,
     .rounding = Rounding::kLibrary},
    {.function = Function::kLn,
     .prefix = "ln(",
     .symbolicPrefix = "log(",
     .derivative = "D/(U)",
     .formula = formula::Log,
     .domain = Domain::kPositive,
     .parity = Parity::kNeither,
     .period = Period::kNone,
     .reciprocal = std::nullopt,
     .inverse = std::nullopt,
     .latex = "\\ln",
     .latexForm = LatexForm::kNamed,
     .exactValues = kZeroAtOne,
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::kPlusInfinity,
     .atMinusInfinity = limit::kUnknown,
     .nearZeroAbove = limit::kMinusInfinity,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = false,
     .shape = IntervalShape::kRising,
     .rounding = Rounding::kLibrary},
    {.function = Function::kSign,
     .prefix = "sign(",
     .symbolicPrefix = "sign(",
     .derivative = "0",
     .formula = formula::Sign,
     .domain = Domain::kEverywhere,
     .parity = Parity::kNeither,  // sign(0) is 1
     .period = Period::kNone,
     .reciprocal = std::nullopt,
     .inverse = std::nullopt,
     .latex = "\\operatorname{sign}",
     .latexForm = LatexForm::kNamed,
     .exactValues = {},
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::Exactly(1),
     .atMinusInfinity = limit::Exactly(-1),
     .nearZeroAbove = limit::Exactly(1),
     .nearZeroBelow = limit::Exactly(-1),
     .continuity = Continuity::kJumpAtZero,
     .boundedOnBounded = true,
     .shape = IntervalShape::kStep,
     .rounding = Rounding::kExact},
    {.function = Function::kAbs,
     .prefix = "abs(",
     .symbolicPrefix = "abs(",
     .derivative = "D*(U)/abs(U)",
     .formula = formula::Abs,
     .domain = Domain::kEverywhere,
     .parity = Parity::kEven,
     .period = Period::kNone,
     .reciprocal = std::nullopt,
     .inverse = std::nullopt,
     .latex = "",
     .latexForm = LatexForm::kBars,
     .exactValues = kZeroAtZero,
     .values = ValueSign::kNonNegative,
     .atPlusInfinity = limit::kPlusInfinity,
     .atMinusInfinity = limit::kPlusInfinity,
     .nearZeroAbove = limit::Value(0, 1),
     .nearZeroBelow = limit::Value(0, 1),
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = true,
     .shape = IntervalShape::kValley,
     .rounding = Rounding::kExact},
#ifdef DERVALA_TRIAL_SINC
    // A function given by its entry alone, built only to show that the entry is enough.
    {.function = Function::kSinc,
     .prefix = "sinc(",
     .symbolicPrefix = "sinc(",
     .derivative = "D*(cos(U)/(U)-sin(U)/(U)^2)",
     .formula = formula::Sinc,
     .domain = Domain::kEverywhere,
     .parity = Parity::kEven,
     .period = Period::kNone,
     .reciprocal = std::nullopt,
     .inverse = std::nullopt,
     .latex = "\\operatorname{sinc}",
     .latexForm = LatexForm::kNamed,
     .exactValues = kOneAtZero,
     .values = ValueSign::kAny,
     .atPlusInfinity = limit::Value(0, 0),
     .atMinusInfinity = limit::Value(0, 0),
     .nearZeroAbove = limit::kUnknown,
     .nearZeroBelow = limit::kUnknown,
     .continuity = Continuity::kInDomain,
     .boundedOnBounded = true,
     .shape = IntervalShape::kAnyValue,
     .rounding = Rounding::kLibrary},
#endif
});
#pragma GCC diagnostic pop

inline constexpr int kFunctionCount = static_cast<int>(kFunctionTable.size());

// A text that was given is never null, even when it is empty.
constexpr bool IsComplete(const FunctionEntry& entry) {
  return entry.prefix.data() != nullptr && entry.symbolicPrefix.data() != nullptr &&
         entry.derivative.data() != nullptr && entry.domain != Domain{} &&
         entry.parity != Parity{} && entry.period != Period{} && entry.latex.data() != nullptr &&
         entry.latexForm != LatexForm{} && entry.values != ValueSign{} &&
         entry.atPlusInfinity.kind != LimitKind{} && entry.atMinusInfinity.kind != LimitKind{} &&
         entry.nearZeroAbove.kind != LimitKind{} && entry.nearZeroBelow.kind != LimitKind{} &&
         entry.continuity != Continuity{} && entry.shape != IntervalShape{} &&
         entry.rounding != Rounding{};
}
static_assert(
    [] {
      for (std::size_t index = 0; index < kFunctionTable.size(); ++index) {
        const FunctionEntry& entry = kFunctionTable[index];
        if (static_cast<std::size_t>(entry.function) != index || !IsComplete(entry)) {
          return false;
        }
      }
      return true;
    }(),
    "every entry stands at the place of its Function and gives every field");

constexpr const FunctionEntry& EntryOf(Function function) {
  return kFunctionTable[static_cast<std::size_t>(function)];
}
// The function of a leaf's index, 0 to kFunctionCount - 1.
constexpr Function FunctionAt(int index) { return static_cast<Function>(index); }

// Whether the domain holds at u, as the numeric rule checks it: "fail unless inside", so
// that not-a-number, which is inside no restricted domain, fails too.
constexpr bool InDomain(const FunctionEntry& entry, double u) {
  const auto inUnitRange = [](double w) { return w >= -1 && w <= 1; };
  switch (entry.domain) {
    case Domain::kEverywhere:
    case Domain::kNoPoleOfTangent:
      return true;
    case Domain::kNonZero:
      return u != 0;
    case Domain::kNonNegative:
      return u >= 0;
    case Domain::kPositive:
      return u > 0;
    case Domain::kUnitInterval:
      return inUnitRange(u);
    case Domain::kOutsideUnitInterval:
      return u != 0 && inUnitRange(1 / u);
    case Domain::kInsideUnitInterval:
      return u > -1 && u < 1;
    case Domain::kBeyondUnitInterval:
      return u < -1 || u > 1;
    case Domain::kFromOne:
      return u >= 1;
    case Domain::kAboveZeroToOne:
      return u > 0 && u <= 1;
    case Domain::kReciprocal: {
      double base = 0;
      entry.formula(u, base);
      return base != 0;
    }
  }
  return false;
}

// Each function's numeric rule: its domain checked, then its formula. Outside its domain
// a function fails with the code of the operation that fails in its logarithmic form
// (atanh(1) divides by zero), otherwise as an invalid argument.
using NumericRule = int (*)(double u, double& value);
extern const std::array<NumericRule, kFunctionCount> kNumericRules;

// A function's numeric rule over a block, in place: each point not failed yet (all while
// `failed` is false) gets its value or its failure in `codes`, and `failed` says whether any
// has failed. The second sweep multiplies by `sign`. Compiled per entry, to save an indirect
// call per point.
using FunctionSweep = void (*)(double* values, int* codes, std::size_t count, bool& failed,
                               double sign);
extern const std::array<std::array<FunctionSweep, 2>, kFunctionCount> kFunctionSweeps;

// For each character, whether it is the last letter of a function's name ("n" of "sin",
// "0" of "log10"): a "(" after it is the bracket of a call.
extern const std::array<bool, 256> kFunctionNameEnds;
inline bool EndsFunctionName(char c) { return kFunctionNameEnds[static_cast<unsigned char>(c)]; }

// Function `index` (1 to kFunctionCount - 1) applied to x, as the help page and the
// function menu list it: "sin(x)".
std::string FunctionOfX(int index);

}  // namespace dervala
