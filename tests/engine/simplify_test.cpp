/*
 * Checks that SimplifyResult shortens result texts without changing what they mean. Tables fix
 * single rewrites and the texts that must stay as they are. The Reference functions apply the same
 * rules by editing a string pass after pass, and random texts, malformed ones included, must come
 * out alike from both. Random results are also evaluated before and after, and very long texts are
 * run through to the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "differentiate/differentiate.h"
#include "expression_generators.h"
#include "language/language.h"

namespace dervala {
namespace {

std::string Simplified(std::string text) {
  SimplifyResult(text);
  return text;
}

TEST(SimplifyResult, TidiesBracketsFactorsAndPowersOfOne) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"((x+1))", "x+1"},
      {"(((x)))*2", "x*2"},
      {"1*x+2*1", "x+2"},
      {"1*1*x", "x"},
      {"x^1", "x"},
      {"(x+1)^1*2", "(x+1)*2"},
      {"2^1*x", "2*x"},
      {"x/1*y", "x/1*y"},
      {"x^10", "x^10"},
      {"x*1.5", "x*1.5"},
      {"21*x", "21*x"},
      {"x*12", "x*12"},
      {"(x)*2", "x*2"},
      {"2*(x)", "2*x"},
      {"3*(-2)", "3*-2"},
      {"x^(0.5)", "x^0.5"},
      {"(pi)", "pi"},
      {"x-(-2)", "x+2"},
      {"sin(x)", "sin(x)"},
      {"sqrt(2)", "sqrt(2)"},
      {"log10(x)", "log10(x)"},
      {"ln(x)", "ln(x)"},
      {"sign(x)", "sign(x)"},
      {"2*(x+1)", "2*(x+1)"},
      {"()", ""},
      {"(x+1)*(x-1)", "(x+1)*(x-1)"},
      {"(x+1", "(x+1"},
      {"((x+1", "((x+1"},
      {"2*x^1*1", "2*x"},
      {"(2*x^1*1+1*cos(x))", "2*x+cos(x)"},
      {"1*-(cosec(x)^2)", "-(cosec(x)^2)"},
      {"-1*-(cosec(x)^2)", "cosec(x)^2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(Simplified(c.input), c.expected);
  }
}

bool In(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// The rules as first written, editing the text in place, with the sign rules that keep
// the meaning. The product streams each step instead; both must agree on every text.
void ReferenceFoldSigns(std::string& t) {
  // p stays at a, since an edit can leave a new pair there. "x---y" becomes "x+-y" here and "x-y"
  // in the loop below; after an operator or "(" the two signs cancel, so "2*--x" becomes "2*x".
  for (std::size_t p = 0, a; (a = t.find("--", p)) != std::string::npos; p = a) {
    if (a == 0 || In(t[a - 1], "(+-/*^")) {
      t.erase(a, 2);
    } else {
      t.erase(a, 1);
      t[a] = '+';
    }
  }
  // The search does not look back before b, so one call turns "++-x" into "+-x" and no further.
  // FoldSigns is compared after a single call and has to stop at the same point.
  for (std::size_t p = 0, b; (b = t.find("+-", p)) != std::string::npos; p = b) {
    t.erase(b, 1);
  }
}

std::size_t ReferenceClosing(const std::string& t, std::size_t open) {
  int depth = 1;
  for (std::size_t k = open + 1; k < t.size(); ++k) {
    if (t[k] == '(') {
      ++depth;
    } else if (t[k] == ')' && --depth == 0) {
      return k;
    }
  }
  return std::string::npos;
}

// Whether the operand at `k` begins with a sign, and whether it is raised to a power.
std::pair<bool, bool> ReferenceOperandShape(const std::string& t, std::size_t k) {
  const bool signed_ = k < t.size() && In(t[k], "+-");
  while (k < t.size() && In(t[k], "+-")) {
    ++k;
  }
  // A bracket is jumped whole, so the plus in "sin(x+1)^2" does not end the operand and the "^" is
  // seen. An unclosed bracket counts as raised, which can only make the caller keep a factor,
  // never drop it.
  while (k < t.size() && !In(t[k], ")+-*/^%")) {
    if (t[k] == '(') {
      const std::size_t close = ReferenceClosing(t, k);
      if (close == std::string::npos) {
        return {signed_, true};
      }
      k = close;
    }
    ++k;
  }
  return {signed_, k < t.size() && t[k] == '^'};
}

// Every edit in a pass shortens the text, so comparing sizes finds any change and the loop must
// end.
void ReferenceSimplify(std::string& t) {
  for (;;) {
    const std::size_t before = t.size();
    ReferenceFoldSigns(t);
    for (std::size_t p = 0, i; (i = t.find("((", p)) != std::string::npos; p = i + 1) {
      const std::size_t close = ReferenceClosing(t, i + 1);
      if (close != std::string::npos && close + 1 < t.size() && t[close + 1] == ')') {
        t.erase(close + 1, 1);
        t.erase(i, 1);
      }
    }
    for (std::size_t p = 0, j; (j = t.find("1*", p)) != std::string::npos; p = j + 1) {
      // A 1 after a digit or a point is the tail of a longer number ("21*x"), and after "/" or "^"
      // it is a divisor or an exponent ("x/1*y"): neither is a factor to drop.
      bool remove = j == 0 || In(t[j - 1], "+-*(");
      if (remove && j > 0 && In(t[j - 1], "+-")) {
        const char before = j >= 2 ? t[j - 2] : ' ';
        const bool isSign = j == 1 || In(before, "(*/^%+-");
        const auto [signedOperand, raised] = ReferenceOperandShape(t, j + 2);
        // The factor stays where the sign before it would come to act on something else.
        // "x-1*-2^2" is x-4, but without "1*" it would fold to x+2^2, which is x+4.
        if ((j + 2 < t.size() && t[j + 2] == '+') || (isSign && In(before, "/^%")) ||
            (raised && (signedOperand || (t[j - 1] == '-' && isSign)))) {
          remove = false;
        }
      }
      if (remove) {
        t.erase(j, 2);
      }
    }
    for (const char* pair : {"*1", "^1"}) {
      for (std::size_t p = 0, k; (k = t.find(pair, p)) != std::string::npos; p = k + 1) {
        // The next character shows whether the 1 is the whole number: "x^10" must keep its "^1".
        // As "^" may not follow either, "x^1^1+y" loses only its last "^1" in a pass.
        if (k + 2 == t.size() || (k + 2 < t.size() && In(t[k + 2], "+-*("))) {
          t.erase(k, 2);
        }
      }
    }
    for (std::size_t m = 0; m < t.size();) {
      m = t.find('(', m);
      if (m == std::string::npos) {
        break;
      }
      // These characters end function names such as sin, sqrt and log10, whose brackets hold an
      // argument and must stay.
      if (m > 0 && In(t[m - 1], "nscthg0")) {
        ++m;
        continue;
      }
      const std::size_t n = ReferenceClosing(t, m);
      if (n == std::string::npos) {
        // An unclosed bracket ends the whole simplification, not just this pass; the edits made so
        // far are kept.
        return;
      }
      const std::string inside = t.substr(m + 1, n - m - 1);
      bool needless = (m == 0 && n == t.size() - 1) || n == m + 2 || IsNumericText(inside);
      // After "+" or "-", a number loses its brackets only if it has no plus sign and, when
      // negative, is not raised. "x-(-2)" becomes "x--2" and folds to "x+2" in the next pass,
      // whereas "3-(-2)^2" is -1 and would turn into 3+2^2, which is 7.
      if (needless && !inside.empty() && In(inside[0], "+-") && m > 0 && In(t[m - 1], "+-")) {
        const bool raised = n + 1 < t.size() && t[n + 1] == '^';
        needless = !(raised || inside[0] == '+');
      }
      if (needless) {
        t.erase(n, 1);
        t.erase(m, 1);
      } else {
        ++m;
      }
    }
    if (t.size() == before) {
      return;
    }
  }
}

std::string RandomText(std::mt19937& random) {
  static const char* const kPieces[] = {
      "(", "(", ")", ")", "((", "))", "1*", "*1", "^1", "-", "--",   "+",     "+-",     "*",
      "/", "^", "%", "x", "2",  "-2", "1",  "e",  "pi", ".", "sin(", "sqrt(", "log10(", "sign("};
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> length(0, 14);
  std::string text;
  for (int n = length(random); n > 0; --n) {
    text += kPieces[piece(random)];
  }
  return text;
}

TEST(SimplifyResult, AgreesWithTheRulesAppliedInPlace) {
  std::mt19937 random(99);
  for (int i = 0; i < 200000; ++i) {
    const std::string text = RandomText(random);
    std::string folded = text;
    std::string expected = text;
    FoldSigns(folded);
    ReferenceFoldSigns(expected);
    ASSERT_EQ(folded, expected) << "FoldSigns(" << text << ")";
    expected = text;
    ReferenceSimplify(expected);
    ASSERT_EQ(Simplified(text), expected) << text;
  }
}

// A leading sign binds tighter than every operator, so these rewrites would change the
// value: "-sec(x)^2" is (-sec(x))^2, "x/-y" is x/(-y), "3--2^2" folds to 3+2^2.
TEST(SimplifyResult, KeepsWhatASignNeedsToMeanTheSame) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"-1*sec(x)^2", "-1*sec(x)^2"},
      {"x/-1*y", "x/-1*y"},
      {"2^-1*4", "2^-1*4"},
      {"x%-1*y", "x%-1*y"},
      {"x*-1*y^2", "x*-1*y^2"},
      {"-1*-x^2", "-1*-x^2"},
      {"x-1*y^2", "x-y^2"},
      {"x*-1*y", "x*-y"},
      {"-1*cos(x)", "-cos(x)"},
      {"3-(-2)^2", "3-(-2)^2"},
      {"4+(-2)^2", "4+(-2)^2"},
      {"3-(+2)", "3-(+2)"},
      {"3*(-2)^2", "3*-2^2"},
      {"(-2)^2", "-2^2"},
      {"3-(-2)*x", "3+2*x"},
      {"x+1*-2^2", "x+1*-2^2"},
      {"x-1*-2^2", "x-1*-2^2"},
      {"x/+1*y", "x/+1*y"},
      {"x-1*-2", "x+2"},
      // Without its factor the sign would follow a sign, which reads as an operator.
      {"h-1*+1", "h-1*+1"},
      {"h+1*+1", "h+1*+1"},
      {"-1*+x", "-1*+x"},
      {"x*1*+2", "x*+2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(Simplified(c.input), c.expected);
  }
}

// NaN has to match NaN, which == denies.
bool SameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Whatever it tidies, a result text must keep its value.
TEST(SimplifyResult, NeverChangesTheValueOfAText) {
  std::mt19937 random(2024);
  int compared = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string text = RandomResultText(random, 4);
    double before = 0;
    if (EvaluateAt(text, before) < 0) {
      continue;
    }
    ++compared;
    const std::string after = Simplified(text);
    double value = 0;
    ASSERT_EQ(EvaluateAt(after, value), 0) << text << " -> " << after;
    ASSERT_TRUE(SameValue(before, value))
        << text << " = " << before << ", " << after << " = " << value;
  }
  // Texts that do not evaluate are skipped above, so this keeps the test from passing on too few
  // comparisons.
  EXPECT_GT(compared, 5000);
}

// By the reference rules each pass strips just the last "^1", so the powers would take 100000
// passes over a text that starts at 200003 characters. The nested brackets are as costly if the
// match of each is searched for anew.
TEST(SimplifyResult, FinishesOnTextsThatNeedAPassPerCharacter) {
  std::string powers = "x";
  for (int i = 0; i < 100000; ++i) {
    powers += "^1";
  }
  powers += "+y";
  SimplifyResult(powers);
  std::string brackets(500000, '(');
  brackets += "x";
  brackets += std::string(500000, ')');
  SimplifyResult(brackets);
  EXPECT_EQ(brackets, "x");
}

}  // namespace
}  // namespace dervala
