#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "context/context.h"
#include "evaluate/evaluate.h"

namespace dervala {
namespace {

struct SympyCase {
  const char* function;
  double at;
  int order;
  std::vector<std::string> coefficients;  // exact "p/q", or a double's 17 digits
};

const std::vector<SympyCase> kSympyCases = {
#include "taylor_fixture.inc"
};

std::string FractionText(const Fraction& fraction) {
  return std::to_string(fraction.numerator) +
         (fraction.denominator == 1 ? "" : "/" + std::to_string(fraction.denominator));
}

// The value of the polynomial's text, as every command reads it.
double TextAt(const std::string& text, double x) {
  double value = 0;
  EXPECT_EQ(PointEvaluator(text, 32).EvaluateAt(x, value), 0) << text;
  return value;
}

double PolynomialAt(const TaylorPolynomial& taylor, double a, double x) {
  double sum = 0;
  for (const TaylorTerm& term : taylor.terms) {
    sum += term.coefficient * std::pow(x - a, term.order);
  }
  return sum;
}

// SymPy's coefficients, written once by scripts/taylor-fixture.sh: exact fractions where
// SymPy finds rational numbers, which Dervala must find exact too.
TEST(TaylorPolynomial, HasSympysCoefficients) {
  for (const SympyCase& c : kSympyCases) {
    SCOPED_TRACE(std::string(c.function) + " at " + std::to_string(c.at));
    const TaylorPolynomial taylor =
        TaylorAt({.function = c.function, .at = c.at, .order = c.order});
    ASSERT_EQ(taylor.failure, 0);
    ASSERT_EQ(taylor.terms.size(), c.coefficients.size());
    for (std::size_t k = 0; k < c.coefficients.size(); ++k) {
      const std::string& expected = c.coefficients[k];
      const TaylorTerm& term = taylor.terms[k];
      if (expected.find('.') == std::string::npos) {
        ASSERT_TRUE(term.exactCoefficient) << k;
        EXPECT_EQ(FractionText(*term.exactCoefficient), expected) << k;
      } else {
        EXPECT_FALSE(term.exactCoefficient) << k;
        EXPECT_NEAR(term.coefficient, std::stod(expected), 1e-13 * std::fabs(std::stod(expected)))
            << k;
      }
    }
    // Read back, the text is the polynomial.
    for (const double h : {-0.3, 0.1, 0.25}) {
      const double x = c.at + h;
      EXPECT_NEAR(TextAt(taylor.text, x), PolynomialAt(taylor, c.at, x),
                  1e-13 * std::max(1.0, std::fabs(PolynomialAt(taylor, c.at, x))))
          << taylor.text;
    }
  }
}

// f - T_N shrinks as (x - a)^(N+1) does: halving the distance divides it by about 2^(N+1),
// at three distances chosen so that the difference stays well above rounding.
TEST(TaylorPolynomial, DiffersFromTheFunctionByTheNextPower) {
  for (const SympyCase& c : kSympyCases) {
    for (int order = 0; order <= c.order; order += 2) {
      SCOPED_TRACE(std::string(c.function) + " order " + std::to_string(order));
      const TaylorPolynomial taylor =
          TaylorAt({.function = c.function, .at = c.at, .order = order});
      ASSERT_EQ(taylor.failure, 0);
      const PointEvaluator f(c.function, 32);
      const double reach = std::pow(10.0, -4.0 / (order + 1));
      std::vector<double> rests;
      for (const double h : {reach, reach / 2, reach / 4}) {
        double value = 0;
        ASSERT_EQ(f.EvaluateAt(c.at + h, value), 0);
        rests.push_back(std::fabs(value - TextAt(taylor.text, c.at + h)));
      }
      const double shrink = std::pow(2.0, order + 1);
      for (std::size_t k = 0; k + 1 < rests.size(); ++k) {
        // A rest at rounding level, or one that shrinks at least as fast (the next term
        // may vanish: sin's is of order N+2).
        EXPECT_TRUE(rests[k + 1] < 1e-12 || rests[k + 1] <= rests[k] / shrink * 1.5)
            << rests[k] << " then " << rests[k + 1];
      }
    }
  }
}

TEST(TaylorPolynomial, IsWrittenInTheLanguagesPrecedence) {
  const struct {
    const char* function;
    double at;
    int order;
    const char* text;
  } cases[] = {
      {"sin(x)", 0, 5, "x-x^3/6+x^5/120"},
      {"cos(x)", 0, 4, "1-x^2/2+x^4/24"},
      {"-(x^2)", 0, 2, "-(x^2)"},  // -x^2 would be (-x)^2
      {"-cos(x)", 0, 2, "-1+x^2/2"},
      {"ln(x)", 1, 3, "(x-1)-(x-1)^2/2+(x-1)^3/3"},
      {"-((x-1)^2)", 1, 2, "-((x-1)^2)"},
      {"1/x", -2, 1, "-1/2-(x+2)/4"},
      {"x^3", 0, 2, "0"},
      {"e^x", 0, 0, "1"},
      {"x/3", 0, 1, "x/3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    const TaylorPolynomial taylor =
        TaylorAt({.function = c.function, .at = c.at, .order = c.order});
    ASSERT_EQ(taylor.failure, 0);
    EXPECT_EQ(taylor.text, c.text);
  }
  // A small value is written in plain decimals, which the language reads: no exponent. Its
  // last digits are the C library's (e^(-20) by pow), so only its value is held to here.
  const TaylorPolynomial small = TaylorAt({.function = "e^(-20)", .at = 0, .order = 0});
  ASSERT_EQ(small.failure, 0);
  EXPECT_EQ(small.text.rfind("0.00000000206115362243", 0), 0u) << small.text;
  EXPECT_EQ(small.text.find_first_of("eE"), std::string::npos) << small.text;
}

TEST(TaylorPolynomial, IsRefusedWhereADerivativeBreaksOrHasNoValue) {
  const struct {
    const char* function;
    double at;
    int order;
    const char* message;
  } cases[] = {
      {"abs(x)", 0, 1, "No Taylor polynomial at x = 0: f has a corner there"},
      {"x^2*sign(x)", 0, 2, "No Taylor polynomial at x = 0: f\u2032 has a corner there"},
      {"x*abs(x)", 0, 1, "f\u2032(0): Divide by zero"},  // its text divides by abs(x)
      {"sign(x)", 0, 1, "No Taylor polynomial at x = 0: f jumps there"},
      {"1/x", 0, 0, "f(0): Divide by zero"},
      {"sqrt(x)", 0, 1, "f\u2032(0): Divide by zero"},
      {"e^x", 1000, 1, "f(1000): No finite value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    const TaylorPolynomial taylor =
        TaylorAt({.function = c.function, .at = c.at, .order = c.order});
    EXPECT_LT(taylor.failure, 0);
    EXPECT_EQ(TaylorFailureText(taylor, c.at), c.message);
  }
  // abs(x) has one of order 0: its value.
  EXPECT_EQ(TaylorAt({.function = "abs(x)", .at = 0, .order = 0}).text, "0");
}

TEST(ValueTable, StepsByTheIndexFromTheStartAsDecimals) {
  const ValueTableRequest request{.function = "1/x",
                                  .from = -0.3,
                                  .to = 0.3,
                                  .step = 0.1,
                                  .fromText = "-0.3",
                                  .toText = "0.3",
                                  .stepText = "0.1"};
  EXPECT_EQ(TableRowCount(request), 7u);
  const ValueTable table = TableOfValues(request);
  ASSERT_EQ(table.rows.size(), 7u);
  std::vector<double> xs;
  for (const TableRow& row : table.rows) {
    xs.push_back(row.x);
  }
  EXPECT_EQ(xs, (std::vector<double>{-0.3, -0.2, -0.1, 0, 0.1, 0.2, 0.3}));
  EXPECT_EQ(table.rows[3].values[0].code, kDivideByZero);
  EXPECT_EQ(table.rows[4].values[1].value, -1 / (0.1 * 0.1));
  // Past the bound, no row is made.
  ValueTableRequest many = request;
  many.stepText = "0.000001";
  many.step = 0.000001;
  EXPECT_GT(TableRowCount(many), kMaxTableRows);
  EXPECT_TRUE(TableOfValues(many).rows.empty());
}

}  // namespace
}  // namespace dervala
