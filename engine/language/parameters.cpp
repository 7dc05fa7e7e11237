/*
 * Keeps named constants for expressions and writes their values into expression text. Names enter
 * through Declare, called directly or by ReadParameters, and SetValue changes only a value, so
 * stored names stay valid, distinct and in lower case, and stored values finite.
 * SubstituteParameters cuts a text into words at operators and brackets, looks each up with Named
 * and writes a match through ParameterValueText. ParametersText and ReadParameters form a pair
 * that writes and reads the whole list as one line.
 */
#include "parameters.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "context/context.h"
#include "expression_stack.h"
#include "expression_text.h"
#include "number_text.h"

namespace dervala {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The characters that end a name: the operators and the brackets.
bool EndsName(char c) {
  switch (c) {
    case '+':
    case '-':
    case '*':
    case '/':
    case '^':
    case '%':
    case '(':
    case ')':
      return true;
    default:
      return false;
  }
}

// The name as an expression reads it: blanks removed, letters in lower case.
std::string ReadName(std::string_view text) {
  std::string name;
  name.reserve(text.size());
  for (const char c : text) {
    if (c != ' ') {
      name.push_back(Lower(c));
    }
  }
  return name;
}

// The name as declared: letters in lower case, as an expression reads them; a blank, which
// an expression would drop, is no part of a name.
std::string DeclaredName(std::string_view text) {
  std::string name(text);
  for (char& c : name) {
    c = Lower(c);
  }
  return name;
}

}  // namespace

int Parameters::Declare(std::string_view text, double value) {
  const std::string name = DeclaredName(text);
  // The empty test comes first because front() needs a character. Letters are already in lower
  // case here, so a to z is enough; a blank, point or underscore fails the test.
  if (name.empty() || !IsLetter(name.front()) ||
      !std::all_of(name.begin(), name.end(), [](char c) { return IsLetter(c) || IsDigit(c); })) {
    return kParameterNotName;
  }
  // Every x of a text is the variable when it is evaluated, inside a name too.
  if (name.find('x') != std::string::npos) {
    return kParameterIsVariable;
  }
  if (name == "e" || name == "pi") {
    return kParameterIsConstant;
  }
  if (FunctionNamed(name) > 0) {
    return kParameterIsFunction;
  }
  if (!std::isfinite(value)) {
    return kParameterNotFinite;
  }
  // Both sides are in lower case, so "A" after "a" counts as a repeat.
  if (std::any_of(m_vParameters.begin(), m_vParameters.end(),
                  [&](const Parameter& parameter) { return parameter.name == name; })) {
    return kParameterRepeated;
  }
  // Tested last, so with eight parameters declared a faulty or repeated name still gets its own
  // code, and only a ninth good one gets this.
  if (m_vParameters.size() >= kMaxParameters) {
    return kTooManyParameters;
  }
  m_vParameters.push_back({name, value});
  return 0;
}

bool Parameters::SetValue(std::string_view text, double value) {
  if (!std::isfinite(value)) {
    return false;
  }
  const std::string name = DeclaredName(text);
  for (Parameter& parameter : m_vParameters) {
    if (parameter.name == name) {
      parameter.value = value;
      return true;
    }
  }
  return false;
}

const Parameter* Parameters::Named(std::string_view leaf) const {
  // Only one sign is dropped: "-a" finds a, "--a" finds nothing. Case is not folded here, so the
  // caller passes a leaf already in lower case.
  if (!leaf.empty() && (leaf.front() == '-' || leaf.front() == '+')) {
    leaf.remove_prefix(1);
  }
  for (const Parameter& parameter : m_vParameters) {
    if (parameter.name == leaf) {
      // Points into the vector, so a later Declare may leave it dangling.
      return &parameter;
    }
  }
  return nullptr;
}

std::string ParameterErrorText(int code, std::string_view name) {
  const std::string quoted = "'" + std::string(name) + "'";
  switch (code) {
    case kParameterNotName:
      return quoted + " is no name for a parameter: a letter, then letters and digits";
    case kParameterIsVariable:
      return name == "x" || name == "X"
                 ? quoted + " is the variable, not a parameter"
                 : quoted + " holds x, which is the variable wherever it stands";
    case kParameterIsFunction:
      return quoted + " is a function, not a parameter";
    case kParameterIsConstant:
      return quoted + " is a constant of the language, not a parameter";
    case kParameterRepeated:
      return quoted + " is declared a parameter twice";
    case kTooManyParameters:
      return "at most " + std::to_string(kMaxParameters) + " parameters";
    case kParameterNotFinite:
      return quoted + " needs a finite value";
    default:
      return ErrorText(code);
  }
}

std::string ParameterValueText(double value) {
  // The longest fixed text of a double: 309 integer digits, or 324 decimals.
  std::array<char, 400> digits{};
  const auto [end, error] =
      ToChars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
  std::string text = error == std::errc{} ? std::string(digits.data(), end) : std::string("0");
  // signbit, unlike a test for < 0, also brackets negative zero, as "(-0)". The brackets keep the
  // sign with the number: x^a with a = -3 becomes x^(-3).
  return std::signbit(value) ? "(" + text + ")" : text;
}

std::string ParameterValuesText(const Parameters& parameters) {
  std::string text;
  for (const Parameter& parameter : parameters.List()) {
    text += (text.empty() ? "" : ", ") + parameter.name + " = " + RoundTripNumber(parameter.value);
  }
  return text;
}

std::string ParametersText(const Parameters& parameters) {
  std::string text;
  for (const Parameter& parameter : parameters.List()) {
    text += (text.empty() ? "" : ";") + parameter.name + "=" + RoundTripNumber(parameter.value);
  }
  return text;
}

int ReadParameters(std::string_view text, Parameters& parameters) {
  while (!text.empty()) {
    // Without a ';' find gives npos, which min turns into the rest of the text.
    const std::size_t end = std::min(text.find(';'), text.size());
    const std::string_view declaration = text.substr(0, end);
    // Skips the ';' too, clamped for the last declaration. "a=2;" therefore ends cleanly, while
    // "a=2;;b=1" leaves an empty declaration, refused as kParameterNotName.
    text.remove_prefix(std::min(end + 1, text.size()));
    const std::size_t equals = declaration.find('=');
    if (equals == std::string_view::npos) {
      return kParameterNotName;
    }
    const std::string_view number = declaration.substr(equals + 1);
    double value = 0;
    const bool blankFirst = !number.empty() && (number.front() == ' ' ||
                                                (number.front() >= '\t' && number.front() <= '\r'));
    // The number must be read to its end, so trailing characters are refused, as is a leading
    // blank, tab or line break.
    if (number.empty() || blankFirst || ReadDecimal(number, value) != number.size()) {
      return kParameterNotFinite;
    }
    // Parameters declared before the failing one stay in `parameters`.
    if (const int code = parameters.Declare(declaration.substr(0, equals), value); code < 0) {
      return code;
    }
  }
  return 0;
}

std::string SubstituteParameters(std::string_view text, const Parameters& parameters) {
  if (parameters.Empty()) {
    return std::string(text);
  }
  std::string substituted;
  substituted.reserve(text.size());
  std::size_t k = 0;
  while (k < text.size()) {
    if (EndsName(text[k])) {
      substituted.push_back(text[k++]);
      continue;
    }
    // The word runs to the next operator or bracket, blanks included, so it never starts with a
    // sign.
    const std::size_t start = k;
    while (k < text.size() && !EndsName(text[k])) {
      ++k;
    }
    const std::string_view word = text.substr(start, k - start);
    // A word right before '(' is left alone, even with a blank between, as in "a (x)". The result
    // points into `parameters`, not into the temporary name.
    const Parameter* parameter =
        k < text.size() && text[k] == '(' ? nullptr : parameters.Named(ReadName(word));
    if (parameter != nullptr) {
      // Replaces the whole word with its blanks: "x + A" with a = 2 gives "x +2".
      substituted += ParameterValueText(parameter->value);
    } else {
      substituted += word;
    }
  }
  return substituted;
}

}  // namespace dervala
