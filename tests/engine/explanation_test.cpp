/*
 * Checks the step lists that Differentiate, Calculate and CalculateAndDifferentiate record when a
 * request carries an explanation pointer. Fixed tables pin the rule, form and wording for chosen
 * expressions, and random expressions are run with and without an explanation to show that text
 * and failure code stay the same. Steps come in pre-order: the first stands for the whole
 * expression, and its parts follow one level deeper. They hold text from before simplifying, so a
 * test either turns simplifying off or runs SimplifyResult on a copy before it compares a step
 * with a result.
 */
#include "explain/explain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "differentiate/differentiate.h"
#include "expression_generators.h"
#include "language/language.h"

namespace dervala {
namespace {

// Simplifying is off so that the returned text is what the walk formed and can be compared with
// the top step character by character. The optional result receives that text.
ExplainedDerivation Derivation(std::string_view text, std::string* result = nullptr) {
  ExplainedDerivation derivation;
  const std::string derivative =
      Differentiate(text, {.simplify = false, .explanation = &derivation}).text;
  if (result != nullptr) {
    *result = derivative;
  }
  return derivation;
}

// The text Calculate returns is dropped here, because the callers read the same outcome from the
// top step's result and failure.
ExplainedCalculation Calculation(std::string_view text) {
  ExplainedCalculation calculation;
  Calculate(text, {.simplify = false, .explanation = &calculation});
  return calculation;
}

// The search resumes behind the inserted text, so a replacement that itself contains the searched
// text is not replaced again. The searched text must not be empty: an empty one is found at every
// position and the loop would not end.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Every branch of the walk, named as it was taken: the rule, the form for the derivative
// that was "0", the mend. The form is the rule with the operands' derivatives as d(...).
TEST(ExplainDerivation, NamesTheRuleAndTheFormTheWalkTookAtTheTop) {
  // Each derivative is the form with its d(...) parts worked out. For x*sin(x), d(sin(x)) becomes
  // 1*cos(x) and d(x) becomes 1, which turns (x*d(sin(x))+d(x)*sin(x)) into (x*1*cos(x)+1*sin(x)).
  // The form is empty where no operand's derivative is used, as for variables, constants, other
  // names and sign. A lowered exponent is computed as a number when it is one: -0.5 becomes -1.5
  // in the x^-0.5 row.
  const struct {
    const char* input;
    const char* rule;
    const char* form;
    const char* derivative;
  } cases[] = {
      {"x+x", "sum rule", "(d(x)+d(x))", "(1+1)"},
      {"1+x", "sum rule, left derivative 0", "d(x)", "1"},
      {"x+1", "sum rule, right derivative 0", "d(x)", "1"},
      {"2+3", "sum rule, both derivatives 0", "0", "0"},
      {"x-x", "difference rule", "(d(x)-d(x))", "(1-1)"},
      {"5-x", "difference rule, left derivative 0", "(-d(x))", "(-1)"},
      {"2-3", "difference rule, both derivatives 0", "(-0)", "(-0)"},
      {"x*sin(x)", "product rule", "(x*d(sin(x))+d(x)*sin(x))", "(x*1*cos(x)+1*sin(x))"},
      {"3*x", "product rule, left derivative 0", "3*d(x)", "3*1"},
      {"x*3", "product rule, right derivative 0", "d(x)*3", "1*3"},
      // A derivative that is 0 in value but not the text "0" takes no shortcut.
      {"sin(2)*x", "product rule", "(sin(2)*d(x)+d(sin(2))*x)", "(sin(2)*1+0*cos(2)*x)"},
      {"sin(x)/x", "quotient rule", "(d(sin(x))*x-sin(x)*d(x))/(x)^2",
       "(1*cos(x)*x-sin(x)*1)/(x)^2"},
      {"1/x", "quotient rule, left derivative 0", "(-1*d(x))/(x)^2", "(-1*1)/(x)^2"},
      {"x/2", "quotient rule, right derivative 0", "(d(x))/2", "(1)/2"},
      {"x^3", "power rule, constant exponent, exponent lowered by one", "3*x^2*d(x)", "3*x^2*1"},
      {"x^-0.5", "power rule, constant exponent, exponent lowered by one", "-0.5*x^-1.5*d(x)",
       "-0.5*x^-1.5*1"},
      {"x^sign(x)", "power rule, constant exponent, exponent no number, lowered as (V-1)",
       "sign(x)*x^(sign(x)-1)*d(x)", "sign(x)*x^(sign(x)-1)*1"},
      {"2^x", "exponential rule, constant base", "d(x)*2^x*ln(2)", "1*2^x*ln(2)"},
      {"e^x", "exponential rule, constant base, base e without the factor ln(e)", "d(x)*e^x",
       "1*e^x"},
      {"(e)^x", "exponential rule, constant base", "d(x)*(e)^x*ln((e))", "1*(e)^x*ln((e))"},
      {"2^3", "exponential rule, constant base, both derivatives 0", "0*2^3*ln(2)", "0*2^3*ln(2)"},
      {"x^x", "general power rule", "(x*x^(x-1)*d(x)+x^x*ln(x)*d(x))", "(x*x^(x-1)*1+x^x*ln(x)*1)"},
      {"x%2", "remainder, constant between its jumps", "0", "0"},
      {"(x+1)", "brackets", "d(x+1)", "1"},
      {"-(x^2)", "brackets, sign in front", "-d(x^2)", "-2*x^1*1"},
      {"sin(x^2)", "chain rule (sin: cos(U)·U′)", "d(x^2)*cos(x^2)", "2*x^1*1*cos(x^2)"},
      {"-sin(x)", "chain rule (sin: cos(U)·U′), sign in front", "-d(x)*cos(x)", "-1*cos(x)"},
      {"sign(x)", "chain rule (sign: 0), inside not needed", "", "0"},
      {"-sign(x)", "chain rule (sign: 0), inside not needed, sign in front", "", "-0"},
      {"x", "variable", "", "1"},
      {"+x", "variable", "", "1"},
      {"-x", "variable, sign in front", "", "-1"},
      {"7", "constant", "", "0"},
      {"-pi", "constant", "", "0"},
      {"", "constant", "", "0"},
      {"y", "another name", "", "dy/dx"},
      {"2x", "another name", "", "d2x/dx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    std::string result;
    const ExplainedDerivation derivation = Derivation(c.input, &result);
    // An ASSERT rather than an EXPECT, because front() on an empty list is undefined behaviour.
    ASSERT_FALSE(derivation.steps.empty());
    const DerivationStep& top = derivation.steps.front();
    EXPECT_EQ(top.depth, 0);
    EXPECT_EQ(RuleText(top), c.rule);
    EXPECT_EQ(top.form, c.form);
    EXPECT_EQ(top.derivative, c.derivative);
    EXPECT_EQ(result, c.derivative);
  }
}

// The rule in words between "chain rule (name: " and its closing bracket.
std::string FunctionRuleIn(const std::string& ruleText, const std::string& name) {
  // The opening bracket of the rule is part of this start text, which is why the count below
  // begins at 1. In "cos(U)·U′)" the inner pair takes it to 2 and back to 1, and the last bracket
  // brings it to 0, so "cos(U)·U′" is returned and a tail such as ", sign in front" is left out.
  const std::string start = "chain rule (" + name + ": ";
  // rfind with position 0 can match only at the very start, so this is a prefix test that does not
  // search the rest of the text.
  if (ruleText.rfind(start, 0) != 0) {
    return {};
  }
  int depth = 1;
  for (std::size_t k = start.size(); k < ruleText.size(); ++k) {
    depth += ruleText[k] == '(' ? 1 : ruleText[k] == ')' ? -1 : 0;
    if (depth == 0) {
      return ruleText.substr(start.size(), k - start.size());
    }
  }
  // A rule whose bracket never closes gives the empty text, just as a wrong prefix does; the
  // caller asserts that the rule is not empty.
  return {};
}

// Each function's rule in words must say what its template does: read as an expression
// with U = 2*x - 1 and U′ = 2, it has the value of the derivative the walk formed.
TEST(ExplainDerivation, NamesEveryFunctionsRuleAndTheRuleMeansItsTemplate) {
  // The inside 2*x-1 takes the values -2.8, -1.6, -0.6, 0.4, 2.2 and 5.2 here. They lie below -1,
  // between -1 and 1, and above 1, so functions with a limited domain, such as an inverse sine or
  // an inverse hyperbolic cosine, still get points they accept.
  const double points[] = {-0.9, -0.3, 0.2, 0.7, 1.6, 3.1};
  for (int function = 0; function < kFunctionCount; ++function) {
    const FunctionEntry& entry = kFunctionTable[static_cast<std::size_t>(function)];
    // Table prefixes end in their opening bracket, so "sin(" gives the name "sin" and, with the
    // inside appended, the input "sin(2*x-1)". Entry 0 is the bare bracket and gives an empty
    // name.
    const std::string name(entry.prefix.substr(0, entry.prefix.size() - 1));
    const std::string input = std::string(entry.prefix) + "2*x-1)";
    SCOPED_TRACE(input);
    std::string result;
    const ExplainedDerivation derivation = Derivation(input, &result);
    ASSERT_FALSE(derivation.steps.empty());
    const DerivationStep& top = derivation.steps.front();
    EXPECT_EQ(top.function, function);
    EXPECT_EQ(top.derivative, result);
    // The form is the template with the inside's derivative still to be formed.
    EXPECT_EQ(top.form.empty(), entry.derivative.find('D') == std::string_view::npos);
    if (!top.form.empty()) {
      EXPECT_EQ(top.form,
                Replaced(Replaced(std::string(entry.derivative), "U", "2*x-1"), "D", "d(2*x-1)"));
    }
    // Entry 0 is plain grouping: its step is named "brackets" and has no rule in words to
    // evaluate, so the numeric comparison is skipped.
    if (function == 0) {
      EXPECT_EQ(top.rule, DerivativeRule::kGroup);
      EXPECT_EQ(RuleText(top), "brackets");
      continue;
    }
    EXPECT_EQ(top.rule, DerivativeRule::kChain);
    const std::string rule = FunctionRuleIn(RuleText(top), name);
    ASSERT_FALSE(rule.empty()) << RuleText(top);
    // U′ has to be replaced before U, or the U inside it would be taken first and leave a stray
    // prime. The brackets keep a power or product of U intact. "cos(U)·U′" becomes "cos(U)·(2)",
    // then "cos(U)*(2)", then "cos((2*x-1))*(2)".
    const std::string words =
        Replaced(Replaced(Replaced(rule, "U′", "(2)"), "·", "*"), "U", "(2*x-1)");
    int compared = 0;
    for (const double x : points) {
      double expected = 0;
      double said = 0;
      // Points where the walk's derivative fails or is not finite say nothing about the wording
      // and are skipped. Where it does have a value, the wording must evaluate too, hence the
      // ASSERT that follows.
      if (EvaluateAtX(result, x, 32, expected) != 0 || !std::isfinite(expected)) {
        continue;
      }
      ASSERT_EQ(EvaluateAtX(words, x, 32, said), 0) << words << " at " << x;
      // The tolerance is absolute up to a magnitude of 1 and relative above it: an expected value
      // of 250 allows a difference of 2.5e-7.
      EXPECT_NEAR(said, expected, 1e-9 * std::max(1.0, std::fabs(expected)))
          << words << " at " << x;
      ++compared;
    }
    // Without this count, a function whose points were all skipped would pass with nothing
    // compared.
    EXPECT_GT(compared, 0) << words;
  }
}

// A step without listed parts takes one line. A step with parts opens with its form, less the
// outer brackets, lists the parts two spaces deeper and closes with "= " and its derivative at its
// own indent. The "cleaned up" line appears only when simplifying changed the text, so "X", whose
// derivative is already 1, has none.
TEST(ExplainDerivation, WritesTheStepsInWordsOneALine) {
  const struct {
    const char* input;
    const char* text;
  } cases[] = {
      {"x*sin(x)",
       "product rule: d(x*sin(x)) = x*d(sin(x)) + d(x)*sin(x)\r\n"
       "  variable: d(x) = 1\r\n"
       "  chain rule (sin: cos(U)·U′): d(sin(x)) = d(x)*cos(x)\r\n"
       "    variable: d(x) = 1\r\n"
       "  = 1*cos(x)\r\n"
       "= (x*1*cos(x)+1*sin(x))\r\n"
       "cleaned up: x*cos(x)+sin(x)\r\n"},
      {"5-sign(x)",
       "difference rule, both derivatives 0: d(5-sign(x)) = -0\r\n"
       "  constant: d(5) = 0\r\n"
       "  chain rule (sign: 0), inside not needed: d(sign(x)) = 0\r\n"
       "= (-0)\r\n"
       "cleaned up: -0\r\n"},
      {"X", "variable: d(x) = 1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    ExplainedDerivation derivation;
    // Simplifying stays on here, unlike in the helper, since ExplanationText needs the final
    // result to write the "cleaned up" line.
    const std::string result = Differentiate(c.input, {.explanation = &derivation}).text;
    EXPECT_EQ(ExplanationText(derivation, result), c.text);
  }
}

// The top step is the walk's own derivative, and every step below is what the walk makes of
// its sub-expression alone: the explanation cannot disagree with the result. Asking for it
// changes no result and no code.
TEST(ExplainDerivation, EveryStepIsTheWalksDerivativeOfItsExpression) {
  // The fixed seed repeats the same sequence on each run, so a failing expression can be met
  // again. Even rounds use RandomExpression and odd rounds the ExpressionGenerator.
  std::mt19937 random(11);
  ExpressionGenerator odd(12);
  for (int n = 0; n < 1500; ++n) {
    const std::string text = n % 2 == 0 ? RandomExpression(random, 3) : odd.Next();
    SCOPED_TRACE(text);
    const FormedText formed = Differentiate(text);
    const std::string& result = formed.text;
    ExplainedDerivation derivation;
    const FormedText explained = Differentiate(text, {.explanation = &derivation});
    EXPECT_EQ(explained.text, result);
    EXPECT_EQ(explained.failure, formed.failure);
    if (formed.failure != 0) {
      EXPECT_TRUE(derivation.steps.empty());
      continue;
    }
    ASSERT_FALSE(derivation.steps.empty());
    // Simplify a copy of the top step, because the plain result it is compared with has been
    // simplified.
    std::string top = derivation.steps.front().derivative;
    SimplifyResult(top);
    EXPECT_EQ(top, result);
    // Starting at -1 forces the first step to depth 0 or less. After that the depth may grow by
    // one at most but may fall by any amount: 0, 1, 2, 1 is accepted, while 0, 2 would mean a part
    // listed without its parent.
    int depth = -1;
    for (const DerivationStep& step : derivation.steps) {
      SCOPED_TRACE(step.expression);
      EXPECT_LE(step.depth, depth + 1);
      depth = step.depth;
      // A part that normalising would change again ("^--x", from "^-+-x") is read
      // anew by a run of its own; every other part reads as it did inside the whole.
      std::string normal = step.expression;
      NormalizeExpression(normal);
      if (normal == step.expression) {
        EXPECT_EQ(step.derivative, Differentiate(step.expression, {.simplify = false}).text);
      }
    }

    // The same derivation object is handed in again with the steps of the earlier call still in
    // it. The combined call must replace them, and when it fails it must leave the list empty.
    const CalculatedDerivative plain = CalculateAndDifferentiate(text);
    const CalculatedDerivative explainedShown =
        CalculateAndDifferentiate(text, {.explanation = &derivation});
    EXPECT_EQ(explainedShown.derivative, plain.derivative);
    EXPECT_EQ(explainedShown.failure, plain.failure);
    if (plain.failure == 0) {
      ASSERT_FALSE(derivation.steps.empty());
      top = derivation.steps.front().derivative;
      SimplifyResult(top);
      EXPECT_EQ(top, plain.derivative);
    } else {
      EXPECT_TRUE(derivation.steps.empty());
    }
  }
}

// The steps of a long chain repeat the text below them: past the listing's bound they are
// dropped, and the text says so. The result stays.
TEST(ExplainDerivation, StepsTooLongToShowAreDroppedAndTheResultStays) {
  // The sum has 10,000 terms and splits at its last plus each time, so the sums on the way down
  // have 19999, 19997, ... characters. Together that is 10,000 squared, or 100,000,000 characters
  // of expressions alone, well past the bound of 10,000,000.
  std::string sum = "x";
  for (int k = 0; k < 9999; ++k) {
    sum += "+x";
  }
  ExplainedDerivation derivation;
  // One request serves all the calls below and they write to the same derivation. That is what
  // lets the later checks show that tooLong and the steps of an earlier call do not linger.
  const DerivationRequest explained = {.explanation = &derivation};
  const FormedText formed = Differentiate(sum, explained);
  const std::string& result = formed.text;
  EXPECT_EQ(formed.failure, 0);
  EXPECT_EQ(result, Differentiate(sum).text);
  EXPECT_TRUE(derivation.tooLong);
  EXPECT_TRUE(derivation.steps.empty());
  EXPECT_EQ(ExplanationText(derivation, result),
            "Explanation too long to show: more than 10,000,000 characters\r\n");

  // A walk that fails leaves nothing to explain, and a new call forgets the last one's.
  std::string product = "x";
  for (int k = 0; k < 9999; ++k) {
    product += "*x";
  }
  EXPECT_EQ(Differentiate(product, explained).text, "Expression too long");
  EXPECT_FALSE(derivation.tooLong);
  EXPECT_TRUE(derivation.steps.empty());
  EXPECT_EQ(Differentiate(std::string(kMaxExpressionLength + 1, 'x'), explained).text,
            "Expression too long");
  EXPECT_TRUE(derivation.steps.empty());

  // The deepest nesting is explained on the large stack like any other.
  const std::string nested = std::string(1500, '(') + "sin(x)" + std::string(1500, ')');
  EXPECT_EQ(Differentiate(nested, explained).text, "cos(x)");
  // 1500 brackets, sin(x) and x make 1502 steps. Each is nested in the one before, so the depths
  // run from 0 to 1501.
  ASSERT_EQ(derivation.steps.size(), 1502u);
  EXPECT_EQ(derivation.steps.back().depth, 1501);
  EXPECT_EQ(derivation.steps.back().expression, "x");
}

// A node that fails carries the message as its result and the code in failure. In 1/0 both
// operands are numbers and the folding itself fails, so the rule is still "numbers folded"; in
// x+1/0 an operand fails first and the sum is "unfinished". Results are unsimplified, as in (x+6),
// and a kept ln is written as log.
TEST(ExplainCalculation, NamesWhatTheCalculationDidAtEachNode) {
  const struct {
    const char* input;
    const char* rule;
    const char* result;
    int failure;
  } cases[] = {
      {"2*pi", "numbers folded", "6.283185", 0},
      {"pi", "number", "3.141593", 0},
      {"x", "no number, kept", "x", 0},
      {"x*3", "kept, an operand is no number", "(x*3)", 0},
      {"x+2*3", "kept, an operand is no number", "(x+6)", 0},
      {"sin(2)", "sin of a number", "0.909297", 0},
      {"-sin(2)", "sin of a number", "-0.909297", 0},
      {"sin(x)", "sin kept, inside calculated", "sin(x)", 0},
      {"ln(x*1)", "ln kept, inside calculated", "log((x*1))", 0},
      {"(2+3)", "brackets of a number", "5", 0},
      {"(x+1)", "brackets kept, inside calculated", "(x+1)", 0},
      {"1/0", "numbers folded", "Divide by zero", kDivideByZero},
      {"x+1/0", "unfinished", "Divide by zero", kDivideByZero},
      {"sqrt(-1)", "sqrt of a number", "Invalid argument", kInvalidArgument},
      {"sin(x+sqrt(-1))", "sin kept, inside calculated", "Invalid argument", kInvalidArgument},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const ExplainedCalculation calculation = Calculation(c.input);
    ASSERT_FALSE(calculation.steps.empty());
    const CalculationStep& top = calculation.steps.front();
    EXPECT_EQ(RuleText(top), c.rule);
    EXPECT_EQ(top.result, c.result);
    EXPECT_EQ(top.failure, c.failure);
  }
}

// A number shows its value only when that differs from its text, so pi gets "= 3.141593" and 2
// stands alone. A failing node closes with "fails:" in place of "= ", and no "cleaned up" line
// follows.
TEST(ExplainCalculation, WritesTheStepsInWordsOneALine) {
  const struct {
    const char* input;
    const char* text;
  } cases[] = {
      {"2*x+sin(pi/2)",
       "kept, an operand is no number: 2*x+sin(pi/2)\r\n"
       "  kept, an operand is no number: 2*x\r\n"
       "    number: 2\r\n"
       "    no number, kept: x\r\n"
       "  = (2*x)\r\n"
       "  sin of a number: sin(pi/2)\r\n"
       "    numbers folded: pi/2\r\n"
       "      number: pi = 3.141593\r\n"
       "      number: 2\r\n"
       "    = 1.570796\r\n"
       "  = 1\r\n"
       "= ((2*x)+1)\r\n"
       "cleaned up: (2*x)+1\r\n"},
      {"x+1/0",
       "unfinished: x+1/0\r\n"
       "  no number, kept: x\r\n"
       "  numbers folded: 1/0\r\n"
       "    number: 1\r\n"
       "    number: 0\r\n"
       "  fails: Divide by zero\r\n"
       "fails: Divide by zero\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    ExplainedCalculation calculation;
    const std::string result = Calculate(c.input, {.explanation = &calculation}).text;
    EXPECT_EQ(ExplanationText(calculation, result), c.text);
  }
}

// The numeric attempt that gives way to the symbolic one leaves no steps: each node is
// explained once, by the walk that made the result.
TEST(ExplainCalculation, TheTopStepIsTheResultOfTheWalkThatMadeIt) {
  std::mt19937 random(21);
  ExpressionGenerator odd(22);
  for (int n = 0; n < 1500; ++n) {
    const std::string text = n % 2 == 0 ? RandomExpression(random, 3) : odd.Next();
    SCOPED_TRACE(text);
    const FormedText formed = Calculate(text);
    const std::string& result = formed.text;
    const int failure = formed.failure;
    ExplainedCalculation calculation;
    const FormedText explained = Calculate(text, {.explanation = &calculation});
    EXPECT_EQ(explained.text, result);
    EXPECT_EQ(explained.failure, failure);
    // Only these two failures leave the list empty. Arithmetic failures such as a division by zero
    // keep their steps, with the failure on the top one, whereas a failed derivation keeps none.
    if (failure == kTooLong || failure == kTooDeep) {
      EXPECT_TRUE(calculation.steps.empty());
      continue;
    }
    ASSERT_FALSE(calculation.steps.empty());
    const CalculationStep& top = calculation.steps.front();
    EXPECT_EQ(top.depth, 0);
    EXPECT_EQ(top.failure, failure);
    std::string shown = top.result;
    // On failure the top step holds the message, which must match the returned text as it stands,
    // so only a real result is simplified.
    if (failure == 0) {
      SimplifyResult(shown);
    }
    EXPECT_EQ(shown, result);
    int depth = -1;
    for (const CalculationStep& step : calculation.steps) {
      EXPECT_LE(step.depth, depth + 1);
      depth = step.depth;
    }
  }
}

}  // namespace
}  // namespace dervala
