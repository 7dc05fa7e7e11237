#pragma once

// A reader of the LaTeX that LatexOf writes, of its own, for the tests and the fuzzer:
// what it reads back from a text's LaTeX must be the engine's value of the text.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "differentiate/differentiate.h"
#include "language/language.h"

namespace dervala {

// The value of the LaTeX that LatexOf writes, read with the usual conventions: a leading
// "-" negates the product after it, juxtaposition multiplies, "^" takes the atom before
// it. The arithmetic and the functions are the engine's own rules, so a difference in
// value can only come from reading another tree than the text's; rem and trunc have
// their usual meanings (the remainder with the sign of the dividend, truncation toward
// zero), so that the LaTeX must say what the engine's "%" does.
struct Reading {
  bool defined = true;
  double value = 0;
};

class LatexReader {
 public:
  LatexReader(std::string_view latex, double x) : m_text(latex), m_x(x) {}

  // False when the text is not in the grammar of LatexOf, or nests deeper than the reader,
  // which recurses, follows (TooDeep).
  bool Read(Reading& result) {
    if (!Content(result)) {
      return false;
    }
    SkipBlanks();
    return m_at == m_text.size();
  }
  bool TooDeep() const { return m_bTooDeep; }

 private:
  static bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  void SkipBlanks() {
    while (m_at < m_text.size() && m_text[m_at] == ' ') {
      ++m_at;
    }
  }

  // Takes `token` if it comes next; a control word only when no letter follows it.
  bool Take(std::string_view token) {
    SkipBlanks();
    if (!m_text.substr(m_at).starts_with(token)) {
      return false;
    }
    const std::size_t end = m_at + token.size();
    const bool controlWord = token.front() == '\\' && IsLetter(token.back());
    if (controlWord && end < m_text.size() && IsLetter(m_text[end])) {
      return false;
    }
    m_at = end;
    return true;
  }

  static Reading Combine(char operation, Reading a, Reading b) {
    Reading result;
    result.defined =
        a.defined && b.defined &&
        ApplyOperator(static_cast<Operator>(operation), a.value, b.value, result.value) == 0;
    return result;
  }

  static Reading Apply(int function, Reading argument) {
    Reading result;
    result.defined = argument.defined && kNumericRules[static_cast<std::size_t>(function)](
                                             argument.value, result.value) == 0;
    return result;
  }

  bool Content(Reading& result) {
    // A level is a few frames of the machine stack.
    constexpr int kDeepest = 1000;
    struct Level {
      explicit Level(int& depth) : m_depth(++depth) {}
      ~Level() { --m_depth; }
      int& m_depth;
    } level(m_nDepth);
    if (m_nDepth > kDeepest) {
      m_bTooDeep = true;
      return false;
    }
    const bool negate = Take("-");
    if (!Product(result)) {
      return false;
    }
    if (negate) {
      result.value = -result.value;
    }
    for (;;) {
      const char operation = Take("+") ? '+' : Take("-") ? '-' : 0;
      if (operation == 0) {
        return true;
      }
      Reading right;
      if (!Product(right)) {
        return false;
      }
      result = Combine(operation, result, right);
    }
  }

  bool StartsFactor() {
    SkipBlanks();
    if (m_at >= m_text.size()) {
      return false;
    }
    if (IsLetter(m_text[m_at])) {
      return true;
    }
    // A digit never follows juxtaposed: "x2" would read as another number or a subscript.
    for (std::string_view word : {R"(\right)", R"(\cdot)"}) {
      if (m_text.substr(m_at).starts_with(word)) {
        return false;
      }
    }
    return m_text[m_at] == '\\';
  }

  bool Product(Reading& result) {
    if (!Power(result)) {
      return false;
    }
    for (;;) {
      if (!Take(R"(\cdot)") && !StartsFactor()) {
        return true;
      }
      Reading right;
      if (!Power(right)) {
        return false;
      }
      result = Combine('*', result, right);
    }
  }

  bool Power(Reading& result) {
    if (!Atom(result)) {
      return false;
    }
    if (!Take("^")) {
      return true;
    }
    Reading exponent;
    if (!Braced(exponent)) {
      return false;
    }
    result = Combine('^', result, exponent);
    return true;
  }

  bool Braced(Reading& result) { return Take("{") && Content(result) && Take("}"); }

  bool Bracketed(Reading& result) {
    return Take(R"(\left()") && Content(result) && Take(R"(\right))");
  }

  // rem(a, b): a - b·trunc(a/b), none for b = 0.
  bool Remainder(Reading& result) {
    Reading dividend;
    Reading divisor;
    if (!Take(R"(\left()") || !Content(dividend) || !Take(",") || !Content(divisor) ||
        !Take(R"(\right))")) {
      return false;
    }
    result.defined = dividend.defined && divisor.defined && divisor.value != 0;
    result.value = result.defined ? std::fmod(dividend.value, divisor.value) : 0;
    if (result.value == 0) {
      result.value = 0;  // a remainder of whole numbers has no negative zero
    }
    return true;
  }

  bool Letters(std::string& word) {
    if (!Take("{")) {
      return false;
    }
    while (m_at < m_text.size() && IsLetter(m_text[m_at])) {
      word.push_back(m_text[m_at++]);
    }
    return !word.empty() && Take("}");
  }

  bool Atom(Reading& result) {
    SkipBlanks();
    if (m_at >= m_text.size()) {
      return false;
    }
    const char c = m_text[m_at];
    if (IsDigit(c)) {
      const char* begin = m_text.data() + m_at;
      const char* const stop = m_text.data() + m_text.size();
      // Fixed notation only: "2e" is two times e, not the start of an exponent.
      const auto [end, error] =
          std::from_chars(begin, stop, result.value, std::chars_format::fixed);
      m_at += static_cast<std::size_t>(end - begin);
      return error == std::errc();
    }
    if (IsLetter(c)) {
      ++m_at;
      result.value = c == 'x' ? m_x : std::numbers::e;
      result.defined = c == 'x' || c == 'e';  // another letter is a name, with no value
      return true;
    }
    if (Take(R"(\pi)")) {
      result.value = std::numbers::pi;
      return true;
    }
    std::string word;
    if (Take(R"(\mathrm)")) {
      result.defined = false;
      return Letters(word) && word.size() > 1;
    }
    if (Take(R"(\frac)")) {
      Reading numerator;
      Reading denominator;
      if (!Braced(numerator) || !Braced(denominator)) {
        return false;
      }
      result = Combine('/', numerator, denominator);
      return true;
    }
    if (Take(R"(\sqrt)")) {
      Reading argument;
      if (!Braced(argument)) {
        return false;
      }
      result = Apply(25, argument);
      return true;
    }
    if (Take(R"(\left|)")) {
      Reading argument;
      if (!Content(argument) || !Take(R"(\right|)")) {
        return false;
      }
      result = Apply(30, argument);
      return true;
    }
    if (m_text.substr(m_at).starts_with(R"(\left()")) {
      return Bracketed(result);
    }
    int function = -1;
    if (Take(R"(\operatorname)")) {
      if (!Letters(word)) {
        return false;
      }
      if (word == "rem") {
        return Remainder(result);
      }
      if (word == "trunc") {
        Reading argument;
        if (!Bracketed(argument)) {
          return false;
        }
        result = {argument.defined, std::trunc(argument.value)};
        return true;
      }
      word += "(";
      for (int index = 1; index < kFunctionCount; ++index) {
        if (kFunctionTable[static_cast<std::size_t>(index)].prefix == word) {
          function = index;
        }
      }
    } else {
      // The standard names, and what each means.
      const struct {
        std::string_view latex;
        int function;
      } standard[] = {
          {R"(\sin)", 1},     {R"(\cos)", 2},       {R"(\tan)", 3},     {R"(\sec)", 4},
          {R"(\csc)", 5},     {R"(\cot)", 6},       {R"(\sinh)", 7},    {R"(\cosh)", 8},
          {R"(\tanh)", 9},    {R"(\coth)", 12},     {R"(\arcsin)", 13}, {R"(\arccos)", 14},
          {R"(\arctan)", 15}, {R"(\log_{10})", 26}, {R"(\ln)", 28},
      };
      for (const auto& name : standard) {
        if (function < 0 && Take(name.latex)) {
          function = name.function;
        }
      }
    }
    Reading argument;
    if (function < 0 || !Bracketed(argument)) {
      return false;
    }
    result = Apply(function, argument);
    return true;
  }

  std::string_view m_text;
  double m_x;
  std::size_t m_at = 0;
  int m_nDepth = 0;
  bool m_bTooDeep = false;
};

// How the LaTeX of `text`, read back at x, compares with the engine's value of the text:
// both fail, or both have the same value (or one that is not finite, which is no number
// to compare).
// kTooDeep: nested deeper than the reader follows, so not read.
enum class LatexReading {
  kNotInGrammar,
  kOtherDefinedness,
  kOtherValue,
  kNoValue,
  kSameValue,
  kTooDeep
};

inline LatexReading ReadLatexBack(std::string_view text, std::string_view latex, double x,
                                  double& latexValue, double& textValue) {
  Reading reading;
  LatexReader reader(latex, x);
  if (!reader.Read(reading)) {
    return reader.TooDeep() ? LatexReading::kTooDeep : LatexReading::kNotInGrammar;
  }
  latexValue = reading.value;
  const bool defined = EvaluateAtX(text, x, 32, textValue) == 0;
  if (reading.defined != defined) {
    return LatexReading::kOtherDefinedness;
  }
  if (!defined) {
    return LatexReading::kNoValue;
  }
  if (std::isfinite(textValue) && std::isfinite(latexValue) &&
      std::fabs(latexValue - textValue) >
          1e-12 * std::max({1.0, std::fabs(latexValue), std::fabs(textValue)})) {
    return LatexReading::kOtherValue;
  }
  return LatexReading::kSameValue;
}

}  // namespace dervala
