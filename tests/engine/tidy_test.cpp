#include "tidy/tidy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "differentiate/differentiate.h"
#include "evaluate/evaluate.h"
#include "expression_generators.h"
#include "language/language.h"
#include "tidy_check.h"
#include "tidy_domain_oracle.h"
#include "tidy_reader.h"

namespace dervala {
namespace {

TidyForm TidyDerivative(const std::string& input) {
  const CalculatedDerivative derivative = CalculateAndDifferentiate(input);
  EXPECT_EQ(derivative.failure, 0);
  return TidyResult(derivative.derivative);
}

TEST(TidyForm, TextbookDerivativesReadAsATeacherWritesThem) {
  const struct {
    const char* input;
    const char* tidy;
  } cases[] = {
      {"sqrt(1+x^2)", "x/sqrt(x^2+1)"},
      {"ln(x)/x", "(1-ln(x))/x^2"},
      {"x^2*sin(1/x)", "2*x*sin(1/x)-cos(1/x)"},
      {"x^x", "x^x*(ln(x)+1)"},
      {"e^(x^2)", "2*x*e^(x^2)"},
      {"x*e^(-x)", "(1-x)*e^-x"},
      {"1/(1+x^2)", "-2*x/(x^2+1)^2"},
      {"sin(x)^2+cos(x)^2", "0"},
      {"(x+1)/(x-1)", "-2/(x-1)^2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const TidyForm form = TidyDerivative(c.input);
    EXPECT_TRUE(form.Shown());
    EXPECT_EQ(form.text, c.tidy);
    EXPECT_TRUE(form.notes.empty());
  }
}

// The forms the rules of the language need: a leading sign binds tighter than "^", and
// every operator is left-associative.
TEST(TidyForm, WritesTheLanguagesOwnPrecedence) {
  const struct {
    const char* result;
    const char* tidy;
  } cases[] = {
      {"0-x^2", "-(x^2)"},              // -x^2 would be (-x)^2
      {"-x^2", "x^2"},                  // which is what -x^2 means
      {"-x^3", "-(x^3)"},               // (-x)^3
      {"(x^2)^x", "(x^2)^x"},           // x^2^x would read the same, but no one would
      {"x^(x^2)", "x^(x^2)"},           // not (x^x)^2
      {"e^(0-2*x)", "e^(-2*x)"},        // e^-2*x would be (e^-2)*x
      {"0-e^x*sin(x)", "-sin(x)*e^x"},  // an atom first, so that the sign stays its own
      {"x^0.5*x", "x^1.5"},
      {"2^3^2", "64"},
      {"x%3*2", "2*x%3"},  // 2*(x%3): "%" binds like "^"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    const TidyForm form = TidyResult(c.result);
    EXPECT_TRUE(form.Shown());
    EXPECT_EQ(form.text, c.tidy);
  }
}

TEST(TidyForm, FoldsCollectsAndCancels) {
  const struct {
    const char* result;
    const char* tidy;
  } cases[] = {
      {"2*x*1/(2*sqrt(1+(x^2)))", "x/sqrt(x^2+1)"},  // cancel 2, x*1
      {"(x^2)*-1/x^2*cos(1/x)", "-cos(1/x)"},        // signs gathered in front
      {"x*x^(x-1)", "x^x"},                          // like factors
      {"x+x+2*x-3", "4*x-3"},                        // like terms
      {"(sin(x)^2)+(cos(x)^2)", "1"},                // an identity
      {"1+tan(x)^2", "sec(x)^2"},
      {"((x-1)-(x+1)*1)/(x-1)^2", "-2/(x-1)^2"},         // multiplied out
      {"(2*x^2+2*x)/x", "2*x+2"},                        // cancel x
      {"x^3*sin(x)+x^3*cos(x)", "x^3*(sin(x)+cos(x))"},  // a common factor
      {"1/x+1/x^2", "(x+1)/x^2"},                        // a common denominator
      {"x/abs(x)*abs(x)", "x"},
      {"log(e^x)", "x"},
      {"sinh(asinh(x))", "x"},
      {"1/(2*sqrt(x*3.141593))", "0.5/sqrt(3.141593*x)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    const TidyForm form = TidyResult(c.result);
    EXPECT_TRUE(form.Shown());
    EXPECT_EQ(form.text, c.tidy);
  }
}

TEST(TidyForm, NamesItsSteps) {
  EXPECT_EQ(TidyResult("2*x*1/(2*sqrt(1+(x^2)))").steps,
            (std::vector<std::string>{"x*1 = x", "cancel 2"}));
  EXPECT_EQ(TidyResult("(x^1)*2").steps, std::vector<std::string>{"x^1 = x"});
  EXPECT_EQ(
      TidyResult("x*x^(x-1)+x^x*ln(x)*1").steps,
      (std::vector<std::string>{"x*x^(x-1) = x^x", "x*1 = x", "common factor x^x taken out"}));
  EXPECT_EQ(TidyResult("1-sin(2*x)^2").steps,
            std::vector<std::string>{"1-sin(2*x)^2 = cos(2*x)^2"});
  // Nothing to tidy, no steps.
  EXPECT_TRUE(TidyResult("x/sqrt(x^2+1)").steps.empty());
}

// Tidying can give a value where the result has none; the note says where.
TEST(TidyForm, NotesThePointsItAddedToTheDomain) {
  const struct {
    const char* result;
    const char* tidy;
    std::vector<std::string> notes;
  } cases[] = {
      {"x/x", "1", {"x \u2260 0"}},
      {"(x-1)/(x-1)", "1", {"x \u2260 1"}},
      {"(x-x*1)/x^2", "0", {"x \u2260 0"}},
      {"x^0.5*x^0.5", "x", {"x \u2265 0"}},
      {"sqrt(x)^2", "x", {"x \u2265 0"}},  // sqrt(0) is 0
      {"e^log(x)", "x", {"x > 0"}},
      {"sin(asin(x))", "x", {"1-x^2 \u2265 0"}},
      {"tan(x)*0+1", "1", {"cos(x) \u2260 0"}},  // the poles of tan
      {"x%x*0", "0", {"x^2-1 \u2265 0"}},        // a remainder by a whole part of 0
      {"acosh(x)*0", "0", {"x \u2265 1"}},       // acosh(1) is 0
      {"x^pi/x^pi", "1", {"x > 0"}},             // x^pi has a value from 0 on
      // The logarithm keeps x from 0 anyway: nothing to note.
      {"log(x)*x/x", "ln(x)", {}},
      // -cosech(x) has no value where sinh(x) is 0, as cosech(-x) has none.
      {"cosech(-x)", "-cosech(x)", {}},
      // Nothing lost.
      {"x/sqrt(x^2+1)", "x/sqrt(x^2+1)", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    const TidyForm form = TidyResult(c.result);
    EXPECT_TRUE(form.Shown());
    EXPECT_EQ(form.text, c.tidy);
    EXPECT_EQ(form.notes, c.notes);
  }
}

// The form shows no value that the result lacks without a note, and lacks none that the
// result has; where a note cannot say it, no form is shown.
TEST(TidyForm, StatesExactlyWhereItsDomainDiffers) {
  const struct {
    const char* input;
    bool derivative;
    const char* tidy;  // empty: withheld
    std::vector<std::string> notes;
    TidyOutcome outcome;
  } cases[] = {
      // The result divides by sqrt(x), which is 0 at 0.
      {"x*sqrt(x)", true, "3*sqrt(x)/2", {"x > 0"}, TidyOutcome::kShown},
      // sin(x)%x has no value where x is between -1 and 1.
      {"x^2+4^(sin(x)%x)", true, "2*x", {"x^2-1 \u2265 0"}, TidyOutcome::kShown},
      // x^(2*x) has a value at -2.5, where (x^x)^2 has none: no note can say where.
      {"(x^x*-1)^2", false, "", {}, TidyOutcome::kDomainUnstated},
      // acot of 0 has no value, nor does the division at -1.
      {"1^acot(x^2/(x+1))", false, "1", {"x \u2260 -1", "x \u2260 0"}, TidyOutcome::kShown},
      // At 0 the result is sech of infinity, 0; 1/x^2 divides by 0.
      {"sech(x^-2+10)", false, "", {}, TidyOutcome::kLosesValues},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const CalculatedDerivative results = CalculateAndDifferentiate(c.input);
    ASSERT_EQ(results.failure, 0);
    const std::string& result = c.derivative ? results.derivative : results.calculation;
    const TidyForm form = TidyResult(result);
    EXPECT_EQ(form.outcome, c.outcome);
    if (form.Shown()) {
      EXPECT_EQ(form.text, c.tidy);
      EXPECT_EQ(form.notes, c.notes);
      EXPECT_EQ(BrokenTidyDomain(result, form), "");
    }
  }
  // The check catches the forms shown before, with the notes they had.
  const auto shownAs = [](std::string text, std::vector<std::string> notes) {
    TidyForm form;
    form.outcome = TidyOutcome::kShown;
    form.text = std::move(text);
    form.notes = std::move(notes);
    return form;
  };
  EXPECT_NE(BrokenTidyDomain("x*1/(2*sqrt(x))+sqrt(x)", shownAs("3*sqrt(x)/2", {})), "");
  EXPECT_NE(BrokenTidyDomain("2*x+0*4^(sin(x)%x)*ln(4)", shownAs("2*x", {})), "");
  EXPECT_NE(BrokenTidyDomain("1^acot((x^2)/(x+1))", shownAs("1", {"x \u2260 -1"})), "");
  EXPECT_NE(BrokenTidyDomain("sech((x^-2)+10)", shownAs("sech(1/x^2+10)", {})), "");
}

TEST(TidyForm, OffersNothingItCannotCheck) {
  EXPECT_EQ(TidyResult("Divide by zero").outcome, TidyOutcome::kNotCheckable);
  EXPECT_EQ(TidyResult("sqrt(x-1000)").outcome, TidyOutcome::kNotCheckable);
  EXPECT_EQ(TidyResult("y+y").outcome, TidyOutcome::kNotCheckable);
  EXPECT_EQ(TidyResult("2x").outcome, TidyOutcome::kNoExpression);
  EXPECT_EQ(TidyResult("sin(x").outcome, TidyOutcome::kNoExpression);
  std::string longSum = "x";
  while (longSum.size() <= kMaxTidyLength) {
    longSum += "+x";
  }
  EXPECT_EQ(TidyResult(longSum).outcome, TidyOutcome::kTooLong);
  // A result that has a value only on a short stretch is checked there.
  EXPECT_EQ(TidyResult("1/sqrt(1-(7.610125+x)^2)").outcome, TidyOutcome::kShown);
}

// Powers of powers of fractions multiply their exponents' denominators: the root of
// degree 10^12 that the fuzzer found took for ever.
TEST(TidyForm, AnswersQuicklyForPowersWithHugeRoots) {
  const TidyForm form = TidyResult("22-.52-.51^-.501^-01^-11^-.501^-111^-.501^-01^-11^-.501^-11*y");
  EXPECT_EQ(form.outcome, TidyOutcome::kNotCheckable);  // y has no value
  EXPECT_EQ(TidyResult("(0.5^0.501)^0.501").outcome, TidyOutcome::kShown);
}

TidyOutcome Check(std::string_view result, std::string_view tidy) {
  tidy::Algebra algebra;
  std::vector<tidy::Restriction> restrictions;
  tidy::Magnitudes magnitudes;
  tidy::ReadText(algebra, result, restrictions, magnitudes);
  return tidy::CheckTidyForm(result, magnitudes, tidy);
}

TEST(TidyCheck, RefusesAFormThatDiffersOrHasNoValueWhereTheResultHasOne) {
  EXPECT_EQ(Check("x^2", "x^2"), TidyOutcome::kShown);
  EXPECT_EQ(Check("x^2", "x^2+0.000001"), TidyOutcome::kCheckFailed);
  EXPECT_EQ(Check("x", "sqrt(x)^2"), TidyOutcome::kCheckFailed);
  EXPECT_EQ(Check("-x^2", "-(x^2)"), TidyOutcome::kCheckFailed);
  // A value where the result has none is no fault: x/x is 1.
  EXPECT_EQ(Check("x/x", "1"), TidyOutcome::kShown);
}

TEST(TidyCheck, AllowsForTheRoundingOfTheResultsOwnSums) {
  // cosh(x)^2-sinh(x)^2 is 0 or a power of two at x = 27 in double precision.
  EXPECT_EQ(Check("cosh(x)^2-sinh(x)^2", "1"), TidyOutcome::kShown);
  EXPECT_EQ(Check("cosh(x)^2-sinh(x)^2", "2"), TidyOutcome::kCheckFailed);
}

// The value at x of a text, where it has one that does not move with the last digits of x.
bool SteadyValue(std::string_view text, double x, double& value) {
  double nearby = 0;
  return tidy::ValueAt(PointEvaluator(text, 32), x, value) &&
         tidy::ValueAt(PointEvaluator(text, 32), x * (1 + 1e-12), nearby) &&
         std::abs(value - nearby) <= 1e-9 * std::max({1.0, std::abs(value)});
}

// Points other than the check's own.
constexpr double kOtherPoints[] = {-3.3, -1.9, -0.6, 0.35, 0.85, 1.45, 2.6, 5.5};

// `other` has the values of `result` wherever they are steady, to `tolerance` of their size.
void ExpectSameValues(std::string_view result, std::string_view other, double tolerance) {
  for (const double x : kOtherPoints) {
    double expected = 0;
    double value = 0;
    if (!SteadyValue(result, x, expected)) {
      continue;
    }
    SCOPED_TRACE(x);
    ASSERT_TRUE(tidy::ValueAt(PointEvaluator(other, 32), x, value)) << other;
    EXPECT_NEAR(value, expected, tolerance * std::max({1.0, std::abs(expected)})) << other;
  }
}

TEST(TidyForm, AgreesWithGeneratedResultsAndCalculatesBackToThem) {
  std::mt19937 random(20240603);
  int shown = 0;
  for (int k = 0; k < 1500; ++k) {
    const std::string input = RandomExpression(random, 3);
    const CalculatedDerivative results = CalculateAndDifferentiate(input);
    if (results.failure != 0) {
      continue;
    }
    for (const std::string& result : {results.calculation, results.derivative}) {
      SCOPED_TRACE(input + " -> " + result);
      const TidyForm form = TidyResult(result);
      if (!form.Shown()) {
        continue;
      }
      ++shown;
      ASSERT_EQ(CheckSyntax(form.text).code, 0) << form.text;
      ExpectSameValues(result, form.text, 1e-6);
      // Calculated, the form's constants are folded to six decimals, as the result's were:
      // ln(2) is 0.693147 there.
      const FormedText calculated = Calculate(form.text);
      ASSERT_EQ(calculated.failure, 0) << form.text;
      ExpectSameValues(result, calculated.text, 1e-3);
      // Tidying it again changes nothing, and its notes state where it has values that the
      // result lacks.
      EXPECT_EQ(TidyResult(form.text).text, form.text);
      EXPECT_EQ(BrokenTidyDomain(result, form), "");
    }
  }
  EXPECT_GT(shown, 1000);
}

// Texts of the odd pieces the rules look for: factors and powers of one, signed numbers,
// needless brackets, numbers that overflow a fraction.
TEST(TidyForm, AgreesWithGeneratedResultTexts) {
  std::mt19937 random(7);
  for (int k = 0; k < 1500; ++k) {
    const std::string text = RandomResultText(random, 4);
    if (CheckSyntax(text).code != 0) {
      continue;
    }
    SCOPED_TRACE(text);
    const TidyForm form = TidyResult(text);
    if (form.Shown()) {
      ExpectSameValues(text, form.text, 1e-6);
      EXPECT_EQ(TidyResult(form.text).text, form.text);
      EXPECT_EQ(BrokenTidyDomain(text, form), "");
    }
  }
}

}  // namespace
}  // namespace dervala
