#include "point_evaluator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "context/context.h"
#include "differentiate/differentiate.h"
#include "language/language.h"
#include "point_program.h"
#include "power_products.h"
#include "rounding_error.h"

namespace dervala {

namespace {

using Step = PointEvaluator::Step;
using Kind = Step::Kind;
using Program = PointEvaluator::Program;

// The operators as the numeric walk applies them (ApplyOperator), the cheap ones written
// out so that they compile to one instruction.
template <Operator kOp>
inline int Apply(double a, double b, double& value) {
  if constexpr (kOp == Operator::kAdd) {
    value = a + b;
    return 0;
  } else if constexpr (kOp == Operator::kSubtract) {
    value = a - b;
    return 0;
  } else if constexpr (kOp == Operator::kMultiply) {
    value = a * b;
    return 0;
  } else if constexpr (kOp == Operator::kDivide) {
    if (b == 0) {
      return kDivideByZero;
    }
    value = a / b;
    return 0;
  } else {
    return ApplyOperator(kOp, a, b, value);
  }
}

// The top to the power 2 or 3 as the walk's pow gives it: the product where that is
// provably the same (power_products.h).
template <bool kCube>
inline int Raise(double& top) {
  if (double value = 0; kCube ? CubeAsPow(top, value) : SquareAsPow(top, value)) {
    top = value;
    return 0;
  }
  return ApplyOperator(Operator::kPower, top, kCube ? 3.0 : 2.0, top);
}

// Powers of ten up to this one are exact in a double.
constexpr int kMostRoundedDecimals = 22;
constexpr std::array<double, kMostRoundedDecimals + 1> kPowers = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value FormatFixed(x, decimals) reads back as, without the text: |x| * 10^decimals
// rounded half to even to N, then N / 10^decimals, which rounds just as reading does. False
// where N is not exact in a double or there are no 128-bit integers: the text is written then.
bool RoundToDecimals(double x, int decimals, double& number) {
#if defined(__SIZEOF_INT128__)
  __extension__ typedef unsigned __int128 Wide;
  static constexpr std::array<Wide, kMostRoundedDecimals + 1> kWidePowers = [] {
    std::array<Wide, kMostRoundedDecimals + 1> powers{};
    Wide power = 1;
    for (Wide& entry : powers) {
      entry = power;
      power *= 10;
    }
    return powers;
  }();
  if (decimals < 0 || decimals > kMostRoundedDecimals) {
    return false;
  }
  const std::uint64_t bits = BitCast<std::uint64_t>(x);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = -1074;  // |x| = mantissa * 2^exponent
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  if (exponent >= 0) {
    return false;  // |x| >= 2^52: N is too large anyway
  }
  const Wide scale = kWidePowers[static_cast<std::size_t>(decimals)];
  const Wide scaled = Wide{mantissa} * scale;  // below 2^53 * 10^22 < 2^127
  const int shift = -exponent;
  Wide whole = 0;
  if (shift < 128) {
    whole = scaled >> shift;
    const Wide rest = scaled & ((Wide{1} << shift) - 1);
    const Wide half = Wide{1} << (shift - 1);
    if (rest > half || (rest == half && (whole & 1) != 0)) {
      ++whole;
    }
  }
  constexpr std::uint64_t kExact = std::uint64_t{1} << 53;
  if (whole >= kExact) {
    return false;
  }
  number = static_cast<double>(static_cast<std::uint64_t>(whole)) /
           kPowers[static_cast<std::size_t>(decimals)];
  if (std::signbit(x)) {
    number = -number;
  }
  return true;
#else
  (void)x;
  (void)decimals;
  (void)number;
  return false;
#endif
}

// Programs no deeper than this run on an array on the machine stack.
constexpr std::size_t kLocalDepth = 64;

template <Operator kOp>
inline int Combine(double*& end) {
  double& below = end[-2];
  const int code = Apply<kOp>(below, end[-1], below);
  --end;
  return code;
}

// The program on a stack of program.depth values, its slots above them.
[[gnu::always_inline]] inline int RunOn(const Program& program, double number, double& value,
                                        double* stack) {
  double* end = stack;  // one past the top
  for (const Step* next = program.steps.data();; ++next) {
    const Step& step = *next;
    switch (step.push) {
      case Step::Push::kNothing:
        break;
      case Step::Push::kNumber:
        *end++ = number;
        break;
      case Step::Push::kNegatedNumber:
        *end++ = -number;
        break;
    }
    int code = 0;
    switch (step.kind) {
      case Kind::kConstant:
        *end++ = step.constant;
        break;
      case Kind::kNumber:
        *end++ = number;
        break;
      case Kind::kNegatedNumber:
        *end++ = -number;
        break;
      case Kind::kFail:
        return step.code;
      case Kind::kAdd:
        code = Combine<Operator::kAdd>(end);
        break;
      case Kind::kSubtract:
        code = Combine<Operator::kSubtract>(end);
        break;
      case Kind::kMultiply:
        code = Combine<Operator::kMultiply>(end);
        break;
      case Kind::kDivide:
        code = Combine<Operator::kDivide>(end);
        break;
      case Kind::kPower:
        code = Combine<Operator::kPower>(end);
        break;
      case Kind::kRemainder:
        code = Combine<Operator::kRemainder>(end);
        break;
      case Kind::kAddConstant:
        code = Apply<Operator::kAdd>(end[-1], step.constant, end[-1]);
        break;
      case Kind::kSubtractConstant:
        code = Apply<Operator::kSubtract>(end[-1], step.constant, end[-1]);
        break;
      case Kind::kMultiplyConstant:
        code = Apply<Operator::kMultiply>(end[-1], step.constant, end[-1]);
        break;
      case Kind::kDivideConstant:
        code = Apply<Operator::kDivide>(end[-1], step.constant, end[-1]);
        break;
      case Kind::kPowerConstant:
        code = Apply<Operator::kPower>(end[-1], step.constant, end[-1]);
        break;
      case Kind::kRemainderConstant:
        code = Apply<Operator::kRemainder>(end[-1], step.constant, end[-1]);
        break;
      case Kind::kConstantAdd:
        code = Apply<Operator::kAdd>(step.constant, end[-1], end[-1]);
        break;
      case Kind::kConstantSubtract:
        code = Apply<Operator::kSubtract>(step.constant, end[-1], end[-1]);
        break;
      case Kind::kConstantMultiply:
        code = Apply<Operator::kMultiply>(step.constant, end[-1], end[-1]);
        break;
      case Kind::kConstantDivide:
        code = Apply<Operator::kDivide>(step.constant, end[-1], end[-1]);
        break;
      case Kind::kConstantPower:
        code = Apply<Operator::kPower>(step.constant, end[-1], end[-1]);
        break;
      case Kind::kConstantRemainder:
        code = Apply<Operator::kRemainder>(step.constant, end[-1], end[-1]);
        break;
      case Kind::kSquare:
        code = Raise<false>(end[-1]);
        break;
      case Kind::kCube:
        code = Raise<true>(end[-1]);
        break;
      case Kind::kFunction:
        code = step.evaluate(end[-1], end[-1]);
        break;
      case Kind::kNegatedFunction:
        code = step.evaluate(end[-1], end[-1]);
        end[-1] *= step.sign;
        break;
      case Kind::kKeep:
        stack[program.depth + static_cast<std::size_t>(step.code)] = end[-1];
        break;
      case Kind::kReuse:
        *end++ = stack[program.depth + static_cast<std::size_t>(step.code)];
        break;
      case Kind::kEnd:
        value = end[-1];
        return 0;
    }
    if (code < 0) {
      return code;
    }
  }
}

[[gnu::noinline]] int RunDeep(const Program& program, double number, double& value) {
  std::vector<double> stack(program.depth + program.kept);
  return RunOn(program, number, value, stack.data());
}

[[gnu::always_inline]] inline int Run(const Program& program, double number, double& value) {
  if (program.depth + program.kept > kLocalDepth) [[unlikely]] {
    return RunDeep(program, number, value);
  }
  std::array<double, kLocalDepth> stack;
  return RunOn(program, number, value, stack.data());
}

// A block's products where provably pow's (power_products.h), marked 1 in `proven`, 0 where
// pow must be asked; true when all are. Branch-free so that it vectorises, four at a time
// with AVX2 (chosen at start-up): the same operations in the same order, the same bits.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__)
#define DERVALA_WIDER_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define DERVALA_WIDER_VECTORS
#endif

template <bool kCube>
[[gnu::always_inline]] inline bool PowersWhereProvable(double* a, double* proven,
                                                       std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    double value = 0;
    const bool ok = kCube ? CubeAsPow(a[k], value) : SquareAsPow(a[k], value);
    proven[k] = ok ? 1.0 : 0.0;
    a[k] = ok ? value : a[k];
  }
  // From the bits of the mask, as a sum of doubles would not vectorise.
  std::uint64_t all = ~std::uint64_t{0};
  for (std::size_t k = 0; k < count; ++k) {
    all &= BitCast<std::uint64_t>(proven[k]);
  }
  return all != 0;
}

DERVALA_WIDER_VECTORS bool SquaresWhereProvable(double* a, double* proven, std::size_t count) {
  return PowersWhereProvable<false>(a, proven, count);
}
DERVALA_WIDER_VECTORS bool CubesWhereProvable(double* a, double* proven, std::size_t count) {
  return PowersWhereProvable<true>(a, proven, count);
}

// Points per run of a program in a sweep: its stack levels stay in the first-level cache
// for shallow programs; deep ones take fewer points at a time.
constexpr std::size_t kSweepBlock = 256;
constexpr std::size_t kSweepValues = 4096;

// Each step runs over `count` points, one array per stack level, so the cheap operators
// vectorise. A failed point keeps its first code; the steps that call out skip it.
class Lanes {
 public:
  // The bottom level is `values`, where the result ends up; the others are `stride` apart
  // in `levels`, and so are the slots in `slots`.
  Lanes(double* values, double* levels, double* slots, std::size_t stride, std::size_t count,
        int* codes)
      : m_pValues(values),
        m_pLevels(levels),
        m_pSlots(slots),
        m_nStride(stride),
        m_nCount(count),
        m_pCodes(codes) {}

  // A point that failed gets a quiet NaN.
  void Run(const Program& program, const double* numbers) {
    std::size_t depth = 0;
    const std::size_t n = m_nCount;
    for (const Step& step : program.steps) {
      switch (step.push) {
        case Step::Push::kNothing:
          break;
        case Step::Push::kNumber:
          std::copy_n(numbers, n, Level(depth++));
          break;
        case Step::Push::kNegatedNumber:
          Negate(numbers, Level(depth++));
          break;
      }
      double* top = depth > 0 ? Level(depth - 1) : nullptr;
      switch (step.kind) {
        case Kind::kConstant:
          std::fill_n(Level(depth++), n, step.constant);
          break;
        case Kind::kNumber:
          std::copy_n(numbers, n, Level(depth++));
          break;
        case Kind::kNegatedNumber:
          Negate(numbers, Level(depth++));
          break;
        case Kind::kFail:
          FailAll(step.code);
          depth = 0;
          break;
        case Kind::kAdd:
          Loop(Level(depth - 2), top, [](double a, double b) { return a + b; });
          --depth;
          break;
        case Kind::kSubtract:
          Loop(Level(depth - 2), top, [](double a, double b) { return a - b; });
          --depth;
          break;
        case Kind::kMultiply:
          Loop(Level(depth - 2), top, [](double a, double b) { return a * b; });
          --depth;
          break;
        case Kind::kDivide:
          FailWhereZero(top);
          Loop(Level(depth - 2), top, [](double a, double b) { return a / b; });
          --depth;
          break;
        case Kind::kPower:
          CallOut(Level(depth - 2), top, Operator::kPower);
          --depth;
          break;
        case Kind::kRemainder:
          CallOut(Level(depth - 2), top, Operator::kRemainder);
          --depth;
          break;
        case Kind::kAddConstant:
          LoopConstant(top, step.constant, [](double a, double b) { return a + b; });
          break;
        case Kind::kSubtractConstant:
          LoopConstant(top, step.constant, [](double a, double b) { return a - b; });
          break;
        case Kind::kMultiplyConstant:
          LoopConstant(top, step.constant, [](double a, double b) { return a * b; });
          break;
        case Kind::kDivideConstant:
          if (step.constant == 0) {
            FailAll(kDivideByZero);
          }
          LoopConstant(top, step.constant, [](double a, double b) { return a / b; });
          break;
        case Kind::kPowerConstant:
          CallOutConstant<false>(top, step.constant, Operator::kPower);
          break;
        case Kind::kRemainderConstant:
          CallOutConstant<false>(top, step.constant, Operator::kRemainder);
          break;
        case Kind::kConstantAdd:
          LoopConstant(top, step.constant, [](double a, double b) { return b + a; });
          break;
        case Kind::kConstantSubtract:
          LoopConstant(top, step.constant, [](double a, double b) { return b - a; });
          break;
        case Kind::kConstantMultiply:
          LoopConstant(top, step.constant, [](double a, double b) { return b * a; });
          break;
        case Kind::kConstantDivide:
          FailWhereZero(top);
          LoopConstant(top, step.constant, [](double a, double b) { return b / a; });
          break;
        case Kind::kConstantPower:
          CallOutConstant<true>(top, step.constant, Operator::kPower);
          break;
        case Kind::kConstantRemainder:
          CallOutConstant<true>(top, step.constant, Operator::kRemainder);
          break;
        case Kind::kSquare:
          RaiseAll<false>(top);
          break;
        case Kind::kCube:
          RaiseAll<true>(top);
          break;
        case Kind::kFunction:
        case Kind::kNegatedFunction:
          Functions(top, step);
          break;
        case Kind::kKeep:
          std::copy_n(top, n, Slot(step.code));
          break;
        case Kind::kReuse:
          std::copy_n(Slot(step.code), n, Level(depth++));
          break;
        case Kind::kEnd:
          break;
      }
    }
    if (depth == 0) {
      FailAll(kNotNumeric);
    }
    if (m_bFailed) {
      for (std::size_t k = 0; k < n; ++k) {
        if (m_pCodes[k] < 0) {
          m_pValues[k] = std::numeric_limits<double>::quiet_NaN();
        }
      }
    }
  }

 private:
  double* Level(std::size_t depth) const {
    return depth == 0 ? m_pValues : m_pLevels + (depth - 1) * m_nStride;
  }
  double* Slot(int slot) const { return m_pSlots + static_cast<std::size_t>(slot) * m_nStride; }

  // a[k] = combine(a[k], b[k]) at every point, failed or not: the value of a failed point
  // is never read.
  template <class Operation>
  void Loop(double* a, const double* b, Operation combine) const {
    for (std::size_t k = 0; k < m_nCount; ++k) {
      a[k] = combine(a[k], b[k]);
    }
  }
  template <class Operation>
  void LoopConstant(double* a, double constant, Operation combine) const {
    for (std::size_t k = 0; k < m_nCount; ++k) {
      a[k] = combine(a[k], constant);
    }
  }

  void Negate(const double* numbers, double* level) const {
    for (std::size_t k = 0; k < m_nCount; ++k) {
      level[k] = -numbers[k];
    }
  }

  void FailAll(int code) {
    m_bFailed = true;
    for (std::size_t k = 0; k < m_nCount; ++k) {
      if (m_pCodes[k] == 0) {
        m_pCodes[k] = code;
      }
    }
  }

  // A divisor of zero fails its point; looked for first in one pass that vectorises.
  void FailWhereZero(const double* divisors) {
    bool any = false;
    for (std::size_t k = 0; k < m_nCount; ++k) {
      any |= divisors[k] == 0;
    }
    if (!any) {
      return;
    }
    m_bFailed = true;
    for (std::size_t k = 0; k < m_nCount; ++k) {
      if (divisors[k] == 0 && m_pCodes[k] == 0) {
        m_pCodes[k] = kDivideByZero;
      }
    }
  }

  template <class Work>
  void AtLivePoints(Work work) {
    dervala::AtLivePoints(m_pCodes, m_nCount, m_bFailed, work);
  }

  void CallOut(double* a, const double* b, Operator op) {
    AtLivePoints([=](std::size_t k) { return ApplyOperator(op, a[k], b[k], a[k]); });
  }
  // With the constant on the left when `kConstantFirst`.
  template <bool kConstantFirst>
  void CallOutConstant(double* a, double constant, Operator op) {
    AtLivePoints([=](std::size_t k) {
      return kConstantFirst ? ApplyOperator(op, constant, a[k], a[k])
                            : ApplyOperator(op, a[k], constant, a[k]);
    });
  }

  // The products first, in a loop without calls; pow where they are not provably its value.
  // A power 2 or 3 never fails.
  template <bool kCube>
  void RaiseAll(double* a) {
    // 1 where proven: a mask of doubles keeps the loop within vector instructions.
    std::array<double, kSweepBlock> proven;
    if (kCube ? !CubesWhereProvable(a, proven.data(), m_nCount)
              : !SquaresWhereProvable(a, proven.data(), m_nCount)) {
      for (std::size_t k = 0; k < m_nCount; ++k) {
        if (proven[k] == 0) {
          Raise<kCube>(a[k]);
        }
      }
    }
  }

  // A function writes its value only where it succeeds.
  void Functions(double* a, const Step& step) {
    step.sweep(a, m_pCodes, m_nCount, m_bFailed, step.sign);
  }

  double* m_pValues;
  double* m_pLevels;
  double* m_pSlots;
  std::size_t m_nStride;
  std::size_t m_nCount;
  int* m_pCodes;
  bool m_bFailed = false;
};

}  // namespace

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
namespace {
[[gnu::target("avx")]] void ZeroUpperHalves() { __builtin_ia32_vzeroupper(); }
}  // namespace

void ClearUpperVectorState() {
  if (__builtin_cpu_supports("avx")) {
    ZeroUpperHalves();
  }
}
#else
void ClearUpperVectorState() {}
#endif

enum class PointEvaluator::Path : unsigned char { kPositive, kNegative, kTooLong, kText };

PointEvaluator::PointEvaluator(std::string_view given, int decimals, const Parameters* parameters) {
  // The decimals as FormatFixed writes them: it bounds their number.
  const std::size_t written = FormatFixed(1.5, decimals).size();
  m_nDecimals = written > 2 ? static_cast<int>(written - 2) : 0;
  // A text that no command accepts has no value anywhere.
  if (given.size() > kMaxExpressionLength) {
    m_strExpression = given;
    m_bTooLong = true;
    return;
  }
  m_strExpression =
      parameters != nullptr ? SubstituteParameters(given, *parameters) : std::string(given);
  const std::string_view expression = m_strExpression;
  for (char c : expression) {
    m_nVariables += c == 'x' ? 1 : 0;
  }
  // An upper-case X is a letter only after normalisation, which runs after
  // substitution; the prepared text could not tell it from the variable.
  if (expression.find('X') != std::string_view::npos) {
    return;
  }
  std::string normalized(expression);
  NormalizeExpression(normalized);
  bool prepared = true;
  for (const bool negative : {false, true}) {
    std::string number = FormatFixed(negative ? -1.5 : 1.5, m_nDecimals);
    if (negative) {
      number = "(" + number + ")";
    }
    prepared = PrepareProgram(normalized, number, negative, negative ? m_negative : m_positive) &&
               prepared;
  }
  m_bPrepared = prepared;
  m_bDirect = m_bPrepared && m_nDecimals >= 32;
}

namespace {

// Whether the program fails at every x: a failure ends it, before its end.
bool FailsEverywhere(const Program& program) {
  return std::any_of(program.steps.begin(), program.steps.end(),
                     [](const Step& step) { return step.kind == Kind::kFail; });
}

// The minuend's steps, the subtrahend's above them, and the last end becomes the subtraction.
// A number pushed by an end gets a step of its own; the subtrahend's slots follow the
// minuend's. Where one fails at every x, so does the difference, with the first one's code.
Program DifferenceProgram(const Program& minuend, const Program& subtrahend) {
  if (FailsEverywhere(minuend)) {
    return minuend;
  }
  Program program;
  program.steps.assign(minuend.steps.begin(), minuend.steps.end() - 1);
  const Step& end = minuend.steps.back();
  if (end.push != Step::Push::kNothing) {
    Step number;
    number.kind = end.push == Step::Push::kNumber ? Kind::kNumber : Kind::kNegatedNumber;
    program.steps.push_back(number);
  }
  for (Step step : subtrahend.steps) {
    if (step.kind == Kind::kKeep || step.kind == Kind::kReuse) {
      step.code += static_cast<int>(minuend.kept);
    }
    program.steps.push_back(step);
  }
  program.depth = std::max(minuend.depth, subtrahend.depth + 1);
  program.kept = minuend.kept + subtrahend.kept;
  if (!FailsEverywhere(subtrahend)) {
    program.steps.back().kind = Kind::kSubtract;
    Step last;
    last.kind = Kind::kEnd;
    program.steps.push_back(last);
  }
  return program;
}

}  // namespace

PointEvaluator PointEvaluator::Difference(const PointEvaluator& minuend,
                                          const PointEvaluator& subtrahend) {
  PointEvaluator difference;
  difference.m_strExpression =
      "(" + minuend.m_strExpression + ")-(" + subtrahend.m_strExpression + ")";
  difference.m_nDecimals = minuend.m_nDecimals;
  difference.m_bTooLong = minuend.m_bTooLong || subtrahend.m_bTooLong;
  difference.m_nVariables = minuend.m_nVariables + subtrahend.m_nVariables;
  difference.m_bPrepared = !difference.m_bTooLong && minuend.m_bPrepared &&
                           subtrahend.m_bPrepared && minuend.m_nDecimals == subtrahend.m_nDecimals;
  if (difference.m_bPrepared) {
    difference.m_positive = DifferenceProgram(minuend.m_positive, subtrahend.m_positive);
    difference.m_negative = DifferenceProgram(minuend.m_negative, subtrahend.m_negative);
  }
  difference.m_bDirect = difference.m_bPrepared && difference.m_nDecimals >= 32;
  return difference;
}

bool PointEvaluator::MayBeTooLong() const {
  if (m_bTooLong) {
    return true;
  }
  // The longest number a finite x is written as: 309 whole digits, the point, the
  // decimals, and "(-" ")".
  const std::size_t longest = 309 + 1 + static_cast<std::size_t>(m_nDecimals) + 3;
  return !m_bPrepared &&
         m_strExpression.size() - m_nVariables + m_nVariables * longest > kMaxExpressionLength;
}

PointEvaluator::~PointEvaluator() = default;
PointEvaluator::PointEvaluator(const PointEvaluator&) = default;
PointEvaluator::PointEvaluator(PointEvaluator&&) noexcept = default;
PointEvaluator& PointEvaluator::operator=(const PointEvaluator&) = default;
PointEvaluator& PointEvaluator::operator=(PointEvaluator&&) noexcept = default;

namespace {

// With 32 decimals a number from 1e-15 on has 17 significant digits or more, which read back
// as the very double (and zero as itself): the plot's case, tried first. On the bits, whose
// order is the sizes': false for infinities and NaN.
inline bool IsDirect(double x) {
  constexpr std::uint64_t kLow = BitCast<std::uint64_t>(1e-15);
  constexpr std::uint64_t kHigh = BitCast<std::uint64_t>(1e15);
  const std::uint64_t size = BitCast<std::uint64_t>(x) & ~(std::uint64_t{1} << 63);
  return size - kLow < kHigh - kLow || size == 0;
}

}  // namespace

inline PointEvaluator::Path PointEvaluator::PathAt(double x, double& number) const {
  if (m_bDirect && IsDirect(x)) {
    number = x;
    return std::signbit(x) ? Path::kNegative : Path::kPositive;
  }
  return WrittenPathAt(x, number);
}

PointEvaluator::Path PointEvaluator::WrittenPathAt(double x, double& number) const {
  if (m_bTooLong) {
    return Path::kTooLong;
  }
  if (!m_bPrepared || !std::isfinite(x)) {
    return Path::kText;
  }
  bool negative = std::signbit(x);
  // The program reads the number without writing the text around it, so it never meets
  // the length limit that the substituted text could.
  if (!RoundToDecimals(x, m_nDecimals, number)) {
    const std::string text = FormatFixed(x, m_nDecimals);
    negative = !text.empty() && text.front() == '-';
    number = ReadNumber(text);
  }
  return negative ? Path::kNegative : Path::kPositive;
}

const PointEvaluator::Program* PointEvaluator::ExactProgramAt(double x) const {
  double number = 0;
  if (m_nDecimals < 32) {
    return nullptr;
  }
  switch (PathAt(x, number)) {
    case Path::kPositive:
      return &m_positive;
    case Path::kNegative:
      return &m_negative;
    case Path::kTooLong:
    case Path::kText:
      break;
  }
  return nullptr;
}

int PointEvaluator::EvaluateText(double x, double& value) const {
  return dervala::EvaluateAt(SubstituteX(m_strExpression, x, m_nDecimals), value);
}

int PointEvaluator::EvaluateAt(double x, double& value) const {
  double number = 0;
  const Path path = PathAt(x, number);
  if (path == Path::kPositive || path == Path::kNegative) [[likely]] {
    return Run(path == Path::kPositive ? m_positive : m_negative, number, value);
  }
  return path == Path::kTooLong ? kTooLong : EvaluateText(x, value);
}

int PointEvaluator::EvaluateWithError(double x, double& value, RoundingBound& bound) const {
  double number = 0;
  const Path path = PathAt(x, number);
  if (path == Path::kPositive || path == Path::kNegative) {
    return RunWithRoundingError(path == Path::kPositive ? m_positive : m_negative, number, value,
                                bound);
  }
  bound = RoundingBound{std::numeric_limits<double>::quiet_NaN(), false};
  return path == Path::kTooLong ? kTooLong : EvaluateText(x, value);
}

void PointEvaluator::EvaluateSweep(std::span<const double> xs, std::span<double> values,
                                   std::span<int> codes) const {
  ClearUpperVectorState();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // The values are the bottom of the program's stack: where they are written over the
  // xs, the xs are read from a copy.
  const std::less<const double*> before;
  if (!xs.empty() && before(values.data(), xs.data() + xs.size()) &&
      before(xs.data(), values.data() + values.size())) {
    const std::vector<double> copy(xs.begin(), xs.end());
    EvaluateSweep(copy, values, codes);
    return;
  }
  const std::size_t depth = std::max({m_positive.depth, m_negative.depth, std::size_t{1}});
  const std::size_t slots = std::max(m_positive.kept, m_negative.kept);
  const std::size_t block = std::clamp(kSweepValues / (depth + slots), std::size_t{1}, kSweepBlock);
  std::vector<double> levels(m_bPrepared ? (depth + slots) * block : 0);
  // The points from `at` on, `count` of them, through the program of one sign.
  const auto run = [&](Path path, const double* numbers, std::size_t at, std::size_t count) {
    std::fill_n(&codes[at], count, 0);
    Lanes lanes(&values[at], levels.data(), levels.data() + depth * block, block, count,
                &codes[at]);
    lanes.Run(path == Path::kPositive ? m_positive : m_negative, numbers);
  };
  std::array<Path, kSweepBlock> paths;
  std::array<double, kSweepBlock> numbers;
  // Points whose number is written first, up to `end`, in runs that take the same path.
  const auto written = [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      paths[k - begin] = PathAt(xs[k], numbers[k - begin]);
    }
    for (std::size_t from = begin; from < end;) {
      const Path path = paths[from - begin];
      std::size_t to = from + 1;
      while (to < end && paths[to - begin] == path) {
        ++to;
      }
      switch (path) {
        case Path::kPositive:
        case Path::kNegative:
          run(path, &numbers[from - begin], from, to - from);
          break;
        case Path::kTooLong:
          std::fill_n(&codes[from], to - from, kTooLong);
          std::fill_n(&values[from], to - from, kNaN);
          break;
        case Path::kText:
          for (std::size_t k = from; k < to; ++k) {
            double value = kNaN;
            codes[k] = EvaluateText(xs[k], value);
            values[k] = codes[k] < 0 ? kNaN : value;
          }
          break;
      }
      from = to;
    }
  };
  for (std::size_t begin = 0; begin < xs.size();) {
    const std::size_t limit = std::min(xs.size(), begin + block);
    std::size_t end = begin + 1;
    if (m_bDirect && IsDirect(xs[begin])) {
      // A run of x that are their own numbers, of one sign: the program reads them where
      // they stand.
      const bool negative = std::signbit(xs[begin]);
      while (end < limit && IsDirect(xs[end]) && std::signbit(xs[end]) == negative) {
        ++end;
      }
      run(negative ? Path::kNegative : Path::kPositive, &xs[begin], begin, end - begin);
    } else {
      while (end < limit && !(m_bDirect && IsDirect(xs[end]))) {
        ++end;
      }
      written(begin, end);
    }
    begin = end;
  }
}

}  // namespace dervala
