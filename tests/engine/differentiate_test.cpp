/*
 * Checks symbolic differentiation in two ways: by the exact text that the rules write, and by
 * numbers, evaluating a derivative and comparing it with a known or measured slope. Tests of
 * single rules go through Derivative, which differentiates the text as given with clean-up off;
 * tests of the finished result go through DerivativeAsShown, which calculates the text first and
 * differentiates what comes out. Listings, the line-by-line records of a walk, are compared as
 * whole strings with their tabs and line ends. The randomised tests start from fixed seeds, so a
 * failing input comes up again on the next run, and a failure code of 0 stands for success.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "central_difference.h"
#include "differentiate/differentiate.h"
#include "expression_generators.h"
#include "language/language.h"

namespace dervala {
namespace {

// Clean-up is off so that an expected string pins a rule's own template, factors of one and
// brackets included: 3*x gives 3*1 here, not 3. The failure code is dropped, so a caller has only
// the text to judge by.
std::string Derivative(std::string_view text) {
  return Differentiate(text, {.simplify = false}).text;
}

// The derivative as the Differentiate button forms it: of the calculated text, cleaned up.
std::string DerivativeAsShown(std::string_view text, int* failure = nullptr) {
  // Both passes use the default request, which cleans up: x^2+sin(x) gives 2*x+cos(x) here, while
  // Derivative gives (2*x^1*1+1*cos(x)).
  const CalculatedDerivative formed = CalculateAndDifferentiate(text);
  if (failure != nullptr) {
    *failure = formed.failure;
  }
  return formed.derivative;
}

// One row of a table. Both members point at string literals, so nothing needs freeing, and the
// derivative must match character by character, not only in value.
struct DerivativeCase {
  const char* input;
  const char* derivative;
};

// Works on the half-open range from begin up to but not including end, so an empty range checks
// nothing. It expects rather than asserts, so that one wrong row does not hide the rows after it.
void ExpectDerivatives(const DerivativeCase* begin, const DerivativeCase* end) {
  for (const DerivativeCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->input);
    EXPECT_EQ(Derivative(c->input), c->derivative);
  }
}

// The form of a rule depends on whether an operand's derivative is the plain text 0. In 3*x the
// left one is, so only 3*1 remains; in sin(2)*x it is 0*cos(2), which is not that text, so the
// full product rule is written. For a power, x^3 has a constant exponent and lowers it, 2^x has a
// constant base and gains ln(2), and x^x needs both parts. The base e loses its ln factor only
// when it stands bare: (e)^x and -e^x keep theirs. The exponent e lowers to 1.718282, rounded to
// six decimals.
TEST(Differentiate, AppliesTheOperatorRulesByTheirZeroDerivatives) {
  const DerivativeCase cases[] = {
      {"x*sin(x)", "(x*1*cos(x)+1*sin(x))"},
      {"sin(x)/x", "(1*cos(x)*x-sin(x)*1)/(x)^2"},
      {"x^x", "(x*x^(x-1)*1+x^x*ln(x)*1)"},
      {"x^sin(x)", "(sin(x)*x^(sin(x)-1)*1+x^sin(x)*ln(x)*1*cos(x))"},
      {"(x+1)*(x-1)", "(((x+1))*1+1*((x-1)))"},
      {"x-x", "(1-1)"},
      {"x^3", "3*x^2*1"},
      {"x^-2", "-2*x^-3*1"},
      {"x^0.5", "0.5*x^-0.5*1"},
      {"x^e", "e*x^1.718282*1"},
      {"-x^2", "2*(-x)^1*-1"},
      {"x/2", "(1)/2"},
      {"x*3", "1*3"},
      {"2^x", "1*2^x*ln(2)"},
      {"e^x", "1*e^x"},
      {"1/x", "(-1*1)/(x)^2"},
      {"5-x", "(-1)"},
      {"3*x", "3*1"},
      {"2+3", "0"},
      {"2-3", "(-0)"},
      {"2*3", "2*0"},
      {"2/3", "(-2*0)/(3)^2"},
      {"2^3", "0*2^3*ln(2)"},
      {"sin(2)*x", "(sin(2)*1+0*cos(2)*x)"},
      {"(e)^x", "1*(e)^x*ln((e))"},
      {"-e^x", "1*-e^x*ln(-e)"},
      {"x^pi", "pi*x^2.141593*1"},
      {"x^-1", "-1*x^-2*1"},
      {"x^2.5", "2.5*x^1.5*1"},
      {"sin(x+1)*x", "((sin(x+1))*1+1*cos(x+1)*x)"},
  };
  ExpectDerivatives(std::begin(cases), std::end(cases));
}

// A leaf is x, with or without a sign, blanks or a capital; a number or named constant, which
// gives 0; or some other name, which stays as an unknown derivative. Thus 2x is read as a name and
// gives d2x/dx, not as 2 times x. Empty text and a lone point count as constants.
TEST(Differentiate, GivesPlainLeavesTheirFixedDerivatives) {
  const DerivativeCase cases[] = {
      {"x", "1"},     {"+x", "1"},      {"-x", "-1"},     {" X ", "1"},     {"7", "0"},
      {"-2.5", "0"},  {"e", "0"},       {"-pi", "0"},     {"", "0"},        {".", "0"},
      {"y", "dy/dx"}, {"-y", "d-y/dx"}, {"xx", "dxx/dx"}, {"2x", "d2x/dx"},
  };
  ExpectDerivatives(std::begin(cases), std::end(cases));
}

// The inner derivative goes in as a factor or as the numerator: tan(2*x) puts 2*1 in front,
// asin(x^2) puts 2*x^1*1 over the root. An inner sum brings its own brackets, without which
// (2*x^1*1+1)*cos(x^2+x) would multiply only the last term. A sign before the function moves onto
// the inner derivative, so -cos(x) gives -1*-sin(x).
TEST(Differentiate, BuildsEveryFunctionsTemplateAroundTheInnerDerivative) {
  const DerivativeCase cases[] = {
      {"(x)", "1"},
      {"sin(x)", "1*cos(x)"},
      {"cos(x)", "1*-sin(x)"},
      {"tan(x)", "1*sec(x)^2"},
      {"sec(x)", "1*sec(x)*tan(x)"},
      {"cosec(x)", "(-1)*cosec(x)*cot(x)"},
      {"cot(x)", "1*-(cosec(x)^2)"},
      {"sinh(x)", "1*cosh(x)"},
      {"cosh(x)", "1*sinh(x)"},
      {"tanh(x)", "1*sech(x)^2"},
      {"sech(x)", "(-1)*sech(x)*tanh(x)"},
      {"cosech(x)", "(-1)*cosech(x)*coth(x)"},
      {"coth(x)", "1*-(cosech(x)^2)"},
      {"asin(x)", "1/sqrt(1-(x)^2)"},
      {"acos(x)", "(-1)/sqrt(1-(x)^2)"},
      {"atan(x)", "1/(1+(x)^2)"},
      {"asec(x)", "1/(abs(x)*sqrt((x)^2-1))"},
      {"acosec(x)", "(-1)/(abs(x)*sqrt((x)^2-1))"},
      {"acot(x)", "(-1)/(1+(x)^2)"},
      {"asinh(x)", "1/sqrt((x)^2+1)"},
      {"acosh(x)", "1/sqrt((x)^2-1)"},
      {"atanh(x)", "1/(1-(x)^2)"},
      {"asech(x)", "(-1)/((x)*sqrt(1-(x)^2))"},
      {"acosech(x)", "(-1)/(abs(x)*sqrt(1+(x)^2))"},
      {"acoth(x)", "1/(1-(x)^2)"},
      {"sqrt(x)", "1/(2*sqrt(x))"},
      {"log10(x)", "1/((x)*log(10))"},
      {"log(x)", "1/(x)"},
      {"ln(x)", "1/(x)"},
      {"sign(x)", "0"},
      {"abs(x)", "1*(x)/abs(x)"},
      // Signs, constants, nesting.
      {"-cos(x)", "-1*-sin(x)"},
      {"-sin(x)", "-1*cos(x)"},
      {"-sign(x)", "-0"},
      {"tan(2*x)", "2*1*sec(2*x)^2"},
      {"asin(x^2)", "2*x^1*1/sqrt(1-(x^2)^2)"},
      {"sin(x^2+x)", "(2*x^1*1+1)*cos(x^2+x)"},
      {"(x^2)", "2*x^1*1"},
      {"-(x^2)", "-2*x^1*1"},
      {"sin(2)", "0*cos(2)"},
      {"(2)", "0"},
      {"sin(cos(x))", "1*-sin(x)*cos(cos(x))"},
  };
  ExpectDerivatives(std::begin(cases), std::end(cases));
}

// Mends: a derivative is itself evaluated (the plot draws it), so it must mean what it
// says; and a rule may not read a value it cannot know.
TEST(Differentiate, WritesDerivativesThatMeanWhatTheySay) {
  // The derivative of sign(x) is 0, so as an exponent it counts as constant, but its value is not
  // known as a number. The lowered exponent is therefore written out as sign(x)-1 instead of being
  // folded, and a bracketed (2) is treated the same way.
  const DerivativeCase cases[] = {
      {"x^sign(x)", "sign(x)*x^(sign(x)-1)*1"},
      {"x^(2)", "(2)*x^((2)-1)*1"},
      {"x%2", "0"},
      {"x%x", "0"},
      {"3*(x%2)", "3*0"},
  };
  ExpectDerivatives(std::begin(cases), std::end(cases));

  // These are compared by value because the signs matter more than the spelling. For acosech both
  // -2 and 2 must give -1/(2*sqrt(5)), which holds because the template takes abs(x). For 1+x^2 at
  // -3 the slope is 2*-3 = -6, so a negative x has to be put in as one signed number.
  const struct {
    const char* input;
    double x;
    double slope;
  } values[] = {
      {"cot(x)", 1, -1 / (std::sin(1.0) * std::sin(1.0))},
      {"-cot(x)", 1, 1 / (std::sin(1.0) * std::sin(1.0))},
      {"coth(x)", 1, -1 / (std::sinh(1.0) * std::sinh(1.0))},
      {"-tan(x)", 0.5, -1 / (std::cos(0.5) * std::cos(0.5))},
      {"acosech(x)", -2, -1 / (2 * std::sqrt(5.0))},
      {"acosech(x)", 2, -1 / (2 * std::sqrt(5.0))},
      {"atanh(x)", -0.5, 1 / 0.75},
      {"1+x^2", -3, -6},
  };
  for (const auto& v : values) {
    SCOPED_TRACE(v.input);
    const std::string derivative = DerivativeAsShown(v.input);
    double slope = 0;
    // Asserted, because after a failed evaluation the next check would compare a slope that holds
    // no result.
    ASSERT_EQ(EvaluateAtX(derivative, v.x, 32, slope), 0) << derivative;
    EXPECT_NEAR(slope, v.slope, 1e-9) << derivative;
  }
}

// An operator writes a line of its own before the lines of its operands and does not indent them,
// so x^2+sin(x) begins with + and then ^. A function or a bracket writes its finished result first
// and then the walk of its inside, one tab further in. The inside of sign(x) is not listed, since
// its derivative is 0 whatever stands there.
TEST(Differentiate, ListsEveryNodeWithTheNestedListingsIndented) {
  const struct {
    const char* input;
    const char* derivative;
    const char* listing;
  } cases[] = {
      {"x", "1", "d(x)/dx = 1\r\n"},
      {"", "0", "d()/dx = 0\r\n"},
      {"sin(x)", "1*cos(x)", "d(sin(x))/dx = 1*cos(x)\r\n\td(x)/dx = 1\r\n"},
      {"sin(cos(x))", "1*-sin(x)*cos(cos(x))",
       "d(sin(cos(x)))/dx = 1*-sin(x)*cos(cos(x))\r\n\td(cos(x))/dx = 1*-sin(x)\r\n\t\td(x)/dx = "
       "1\r\n"},
      {"(x+1)", "1", "d((x+1))/dx = 1\r\n\t+\r\n\td(x)/dx = 1\r\n\td(1)/dx = 0\r\n"},
      {"x^2+sin(x)", "(2*x^1*1+1*cos(x))",
       "+\r\n^\r\nd(x)/dx = 1\r\nd(2)/dx = 0\r\nd(sin(x))/dx = 1*cos(x)\r\n\td(x)/dx = 1\r\n"},
      {"sign(x)", "0", "d(sign(x))/dx = 0\r\n"},
      {"asin(x^2)", "2*x^1*1/sqrt(1-(x^2)^2)",
       "d(asin(x^2))/dx = 2*x^1*1/sqrt(1-(x^2)^2)\r\n\t^\r\n\td(x)/dx = 1\r\n\td(2)/dx = 0\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const FormedText formed = Differentiate(c.input, {.simplify = false, .listings = true});
    EXPECT_EQ(formed.text, c.derivative);
    EXPECT_EQ(formed.listing, c.listing);
  }
}

// Clean-up changes the result, 2*x^1*1 to 2*x, but the listing still names the nodes of the walk.
// The brackets in -(cosec(x)^2) have to survive it: a sign binds tighter than ^ here, so without
// them the square would take in the minus and the value would turn positive.
TEST(Differentiate, FormsTheButtonsResultFromTheCalculatedText) {
  const FormedText calculated = Calculate("x^2", {.listings = true});
  EXPECT_EQ(calculated.text, "x^2");
  EXPECT_EQ(calculated.listing, "^\r\nc(x) = x\r\nc(2) = 2\r\n");
  const FormedText derivative = Differentiate(calculated.text, {.listings = true});
  EXPECT_EQ(derivative.text, "2*x");
  EXPECT_EQ(derivative.listing, "^\r\nd(x)/dx = 1\r\nd(2)/dx = 0\r\n");
  EXPECT_EQ(DerivativeAsShown("x^2+sin(x)"), "2*x+cos(x)");
  EXPECT_EQ(DerivativeAsShown("cot(x)"), "-(cosec(x)^2)");
}

// A rule or the calculation that glues "-" or an operator before an operand that starts
// with "+" folds the pair, as normalisation folds signs: "-+2" would read as -0+2.
TEST(Differentiate, FoldsTheSignPairsThatRulesAndCalculationsForm) {
  // In +2/x the quotient rule writes a minus before the numerator, and -+2 becomes -2. A plus that
  // meets no other sign stays, as in the (+2*x)^2 that acos keeps under its root. After * or / the
  // plus is simply dropped, so x*+2 calculates to x*2.
  const struct {
    const char* input;
    const char* calculation;
    const char* derivative;
  } cases[] = {
      {"+2/x", "+2/x", "(-2*1)/x^2"},
      {"acos(+2*x)", "acos(+2*x)", "(-2*1)/sqrt(1-(+2*x)^2)"},
      {"5-(+3*x)", "5-(+3*x)", "-3"},
      {"+e/x", "+e/x", "(-e*1)/x^2"},
      {"+pi/x", "+pi/x", "(-pi*1)/x^2"},
      {"cosec(+3*x)", "cosec(+3*x)", "(-3*1)*cosec(+3*x)*cot(+3*x)"},
      {"-sin(+2*x)", "-sin(+2*x)", "-2*cos(+2*x)"},
      {"-(+x)", "-x", "-1"},
      {"x-(+x)", "x-x", "1-1"},
      {"x+(+x)", "x+x", "1+1"},
      {"x*+2", "x*2", "2"},
      {"x/(+y)", "x/y", "(y-x*dy/dx)/y^2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const CalculatedDerivative formed = CalculateAndDifferentiate(c.input);
    EXPECT_EQ(formed.calculation, c.calculation);
    EXPECT_EQ(formed.derivative, c.derivative);
  }
  // Only the line whose result held the pair changes; the group's own line keeps its text.
  const CalculationRequest asWalked = {.simplify = false, .listings = true};
  // With clean-up off the difference keeps its outer brackets. The fold happens where the minus
  // meets the finished operand, which is why the line for the group still reads +x.
  const FormedText difference = Calculate("x-(+x)", asWalked);
  EXPECT_EQ(difference.text, "(x-x)");
  EXPECT_EQ(difference.listing, "-\r\nc(x) = x\r\nc((+x)) = +x\r\n\tc(+x) = +x\r\n");
  const FormedText negated = Calculate("-(+x)", asWalked);
  EXPECT_EQ(negated.text, "-x");
  EXPECT_EQ(negated.listing, "c(-(+x)) = -x\r\n\tc(+x) = +x\r\n");
  // The raw derivative holds the folded pair already, so the rule itself does the folding and does
  // not leave it to clean-up.
  EXPECT_EQ(Derivative("+2/x"), "(-2*1)/(x)^2");
}

// The sum has 10,000 terms, and the walk has to get through a chain that deep as well as write its
// result. The product has as many factors but must be refused, with both the message as text and
// the code kTooLong.
TEST(Differentiate, CopesWithLongChainsAndRefusesWhatItCouldNotReadBack) {
  std::string sum = "x";
  std::string product = "x";
  for (int i = 0; i < 9999; ++i) {
    sum += "+x";
    product += "*x";
  }
  const FormedText formed = Differentiate(sum, {.listings = true});
  EXPECT_EQ(formed.failure, 0);
  // "((...((1+1)+1)...+1)+1": the outer pair is cleaned away.
  const std::string& derivative = formed.text;
  // The position of the first character that is no bracket equals the number of opening brackets
  // before it. The 9999 additions open one each, and clean-up removes the outermost pair, which
  // leaves 9998.
  EXPECT_EQ(derivative.find_first_not_of('('), 9998u);
  EXPECT_EQ(derivative.substr(derivative.size() - 5), "+1)+1");
  // The product rule repeats every partial product: the text grows with the square.
  const FormedText tooLong = Differentiate(product, {.listings = true});
  EXPECT_EQ(tooLong.text, "Expression too long");
  EXPECT_EQ(tooLong.failure, kTooLong);
}

// Calculating a long sum brackets every partial sum, so the text the derivative is formed
// from nests as deep as the sum is long; so does a product's.
TEST(Differentiate, FormsTheDerivativeOfALongCalculatedSumAndProduct) {
  std::string sum = "x";
  for (int i = 0; i < 9999; ++i) {
    sum += "+x";
  }
  // Starts at a value other than 0, so that the check below passes only if the call has really
  // written its code.
  int failure = 99;
  const std::string derivative = DerivativeAsShown(sum, &failure);
  EXPECT_EQ(failure, 0);
  EXPECT_EQ(derivative.find_first_not_of('('), 9998u);
  EXPECT_EQ(derivative.substr(derivative.size() - 5), "+1)+1");

  // Only 100 factors, since the derivative of a product grows with the square of their number. At
  // x = 1 the slope of x^100 is 100, and sums and products of ones are exact in a double, so the
  // value can be compared without a tolerance.
  std::string product = "x";
  for (int i = 0; i < 99; ++i) {
    product += "*x";
  }
  const std::string productDerivative = DerivativeAsShown(product, &failure);
  EXPECT_EQ(failure, 0);
  double value = 0;
  ASSERT_EQ(EvaluateAtX(productDerivative, 1.0, 0, value), 0);
  EXPECT_EQ(value, 100);
}

// A listing is only written when asked for; what it would have said cannot change the
// results.
TEST(Listings, LeaveResultsAndCodesAsTheyAre) {
  // The two generators take turns. No input is filtered out, so a text that fails is compared too,
  // and its code and message must be the same with and without listings.
  std::mt19937 random(31);
  ExpressionGenerator odd(32);
  for (int n = 0; n < 3000; ++n) {
    const std::string text = n % 2 == 0 ? RandomExpression(random, 3) : odd.Next();
    SCOPED_TRACE(text);
    for (const bool simplify : {true, false}) {
      const FormedText listed = Calculate(text, {.simplify = simplify, .listings = true});
      const FormedText unlisted = Calculate(text, {.simplify = simplify});
      EXPECT_EQ(listed.text, unlisted.text);
      EXPECT_EQ(listed.failure, unlisted.failure);
      EXPECT_TRUE(unlisted.listing.empty());
      const FormedText listedDerivative =
          Differentiate(text, {.simplify = simplify, .listings = true});
      const FormedText unlistedDerivative = Differentiate(text, {.simplify = simplify});
      EXPECT_EQ(listedDerivative.text, unlistedDerivative.text);
      EXPECT_EQ(listedDerivative.failure, unlistedDerivative.failure);
      EXPECT_TRUE(unlistedDerivative.listing.empty());
      // The combined call is checked apart from the two single ones because it returns a listing
      // for each pass, and both must stay empty when none is asked for.
      const CalculatedDerivative withListings =
          CalculateAndDifferentiate(text, {.simplify = simplify, .listings = true});
      const CalculatedDerivative without = CalculateAndDifferentiate(text, {.simplify = simplify});
      EXPECT_EQ(withListings.calculation, without.calculation);
      EXPECT_EQ(withListings.derivative, without.derivative);
      EXPECT_EQ(withListings.failure, without.failure);
      EXPECT_TRUE(without.calculationListing.empty() && without.derivativeListing.empty());
    }
  }
}

// Each level of a nested text lists the whole text inside it, so the listing grows with
// the square of the depth; past ten million characters it says so instead.
TEST(Listings, TooLongToShowAreReplacedByALine) {
  // With k pairs of brackets left a level holds 2k+1 characters, so the texts of the levels from 0
  // to 5000 add up to 5001 squared, about 25 million, well past the cap. Only the listing is
  // replaced: the result and the failure code stay as they are.
  const std::string nested = std::string(5000, '(') + "x" + std::string(5000, ')');
  const FormedText derivative = Differentiate(nested, {.listings = true});
  EXPECT_EQ(derivative.text, "1");
  EXPECT_EQ(derivative.failure, 0);
  EXPECT_EQ(derivative.listing, "Listing too long to show: more than 10,000,000 characters\r\n");
  const FormedText calculated = Calculate(nested, {.listings = true});
  EXPECT_EQ(calculated.text, "x");
  EXPECT_EQ(calculated.listing, "Listing too long to show: more than 10,000,000 characters\r\n");
  // Just below the cap the listing is written in full, every level one tab further in.
  const std::string shallow = std::string(1000, '(') + "x" + std::string(1000, ')');
  const FormedText shallowDerivative =
      Differentiate(shallow, {.simplify = false, .listings = true});
  EXPECT_EQ(shallowDerivative.text, "1");
  const std::string& listing = shallowDerivative.listing;
  // The 13 characters beyond the text are the 2 of "d(", the 10 from the closing bracket to the
  // line end, and the first tab of the next level.
  EXPECT_EQ(listing.substr(0, shallow.size() + 13), "d(" + shallow + ")/dx = 1\r\n\t");
  // The innermost line is 1000 tabs and the 13 characters of d(x)/dx = 1 with its line end, hence
  // 1013.
  EXPECT_EQ(listing.substr(listing.size() - 1013), std::string(1000, '\t') + "d(x)/dx = 1\r\n");
}

// The deepest nesting a text within the length limit can have.
TEST(Differentiate, WorksThroughTheDeepestNesting) {
  // The brackets come in pairs around a single x, so 2*depth+1 characters must fit the limit: one
  // character goes to x and half of the rest to each side.
  const std::size_t depth = (kMaxExpressionLength - 1) / 2;
  const std::string nested = std::string(depth, '(') + "x" + std::string(depth, ')');
  EXPECT_EQ(Derivative(nested), "1");
  std::string nestedSin;
  for (int k = 0; k < 10000; ++k) {
    nestedSin += "(";
  }
  nestedSin += "sin(x)";
  for (int k = 0; k < 10000; ++k) {
    nestedSin += ")";
  }
  // This one runs through calculation and differentiation both, and the 10,000 pairs of brackets
  // must be gone from the result.
  EXPECT_EQ(DerivativeAsShown(nestedSin), "cos(x)");
}

// The derivative that the program forms and plots must be the slope of the text it was
// formed from, wherever both are defined and the text is smooth. The calculated text
// differs from the input by numbers folded to six decimals, and the power rule writes a
// lowered exponent with six decimals too ("x^e" gives "e*x^1.718282"), hence the
// tolerance.
TEST(Differentiate, DerivativeMatchesCentralDifference) {
  std::mt19937 random(31);
  // The points lie on both sides of 0 but not on it, nor on an integer, where 1/x or a remainder
  // such as x%1 would break.
  const double points[] = {-2.3, -0.7, 0.35, 1.3, 2.6};
  const double h = 1e-5;
  int compared = 0;
  int withoutValue = 0;
  for (int i = 0; i < 600; ++i) {
    const std::string expression = RandomExpression(random, 3);
    const FormedText formed = Calculate(expression);
    const std::string& calculated = formed.text;
    // Inputs that did not calculate or that hold a huge number are left out here, so that the
    // assertion below can demand a derivative for each one that remains.
    if (formed.failure < 0 || HasHugeNumber(calculated)) {
      continue;
    }
    const FormedText derivatives = Differentiate(calculated);
    const std::string& derivative = derivatives.text;
    ASSERT_EQ(derivatives.failure, 0) << expression;
    for (double x : points) {
      double slope = 0;
      double scale = 0;
      // The slope is measured on the calculated text, the one the derivative was formed from.
      // Measuring it on the input would add the rounding of folded numbers to the difference.
      if (!SmoothSlope(calculated, x, h, slope, scale)) {
        continue;
      }
      SCOPED_TRACE(expression + " -> " + calculated + " -> " + derivative + " at " +
                   std::to_string(x));
      double value = 0;
      // A derivative without a value where the text has a slope is accepted only if one of the two
      // texts has a constant part around x; otherwise it is an error.
      if (!ValueAt(derivative, x, value)) {
        EXPECT_TRUE(HasConstantPartIn(calculated, x, h) || HasConstantPartIn(derivative, x, h))
            << "the derivative has no value";
        ++withoutValue;
        continue;
      }
      ++compared;
      EXPECT_NEAR(value, slope, 1e-4 * scale);
    }
  }
  // Keeps the test from passing on skipped points alone: of at most 600*5 = 3000 comparisons more
  // than 800 must take place, and points without a value must stay below a tenth of those.
  EXPECT_GT(compared, 800);
  EXPECT_LT(withoutValue, compared / 10);
}

}  // namespace
}  // namespace dervala
