#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Parameters: names that stand for constants. Without a declaration every name other than
// x is a symbol whose derivative is a name again (d(a)/dx is da/dx); a name declared a
// parameter differentiates to 0 through every rule, keeps its name in calculated and
// derived texts, and has its value wherever a number is needed: the entry points that
// evaluate (the point evaluator, EvaluateAt, the analysis, tangents, the tidy form's check)
// take the parameters and write the values in (SubstituteParameters) where they prepare a
// text, once.
namespace dervala {

// Enough for a family of curves; more is refused with a message.
inline constexpr std::size_t kMaxParameters = 8;

// Why a parameter cannot be declared: codes beside the calculation's and the syntax's.
inline constexpr int kParameterNotName = -31;     // not a letter, then letters and digits
inline constexpr int kParameterIsVariable = -32;  // x, or a name that holds an x
inline constexpr int kParameterIsFunction = -33;  // the name of a function: sin
inline constexpr int kParameterIsConstant = -34;  // e or pi
inline constexpr int kParameterRepeated = -35;
inline constexpr int kTooManyParameters = -36;
inline constexpr int kParameterNotFinite = -37;

struct Parameter {
  std::string name;  // in lower case, as an expression's names are read
  double value = 0;
  bool operator==(const Parameter&) const = default;
};

// The parameters of one call, in the order they were declared. An empty set (the
// default) leaves every name a symbol, as without parameters.
class Parameters {
 public:
  // 0 and the parameter added, or one of the codes above: `name` is read as an expression
  // reads it (upper case as lower case), and must be a letter followed by letters and
  // digits, without x, and not e, pi or a function's name.
  int Declare(std::string_view name, double value);
  // A new value for a declared parameter (a slider moved); false, and nothing changed, for
  // an unknown name or a value that is no finite number.
  bool SetValue(std::string_view name, double value);

  bool Empty() const { return m_vParameters.empty(); }
  std::size_t Size() const { return m_vParameters.size(); }
  const std::vector<Parameter>& List() const { return m_vParameters; }
  // The parameter that a leaf of a parsed text names, its sign aside ("a", "-a", "+a"), or
  // null.
  const Parameter* Named(std::string_view leaf) const;

  bool operator==(const Parameters&) const = default;

 private:
  std::vector<Parameter> m_vParameters;
};

// Why a name cannot be a parameter, for a code of Declare: "'x' is the variable, not a
// parameter".
std::string ParameterErrorText(int code, std::string_view name);

// The text with every name that is a parameter replaced by its value, written as the
// shortest decimal that reads back as the value (never with an exponent, which the
// language does not read), in brackets when negative: "a*x^2" with a = -0.5 is
// "(-0.5)*x^2". A name followed by "(" is no parameter ("a(x)" is one name), nor is a
// longer name that holds one ("ab", "2a"). Everything else, blanks and case included,
// stays as it is, so that the text evaluates as the original would with the values in.
// Without parameters, the text itself.
std::string SubstituteParameters(std::string_view text, const Parameters& parameters);

// The value as SubstituteParameters writes it: "2", "0.1", "(-3)".
std::string ParameterValueText(double value);

// The values as an explanation names them: "a = 2, b = -0.5".
std::string ParameterValuesText(const Parameters& parameters);

// The parameters as one line of text that ReadParameters reads back exactly, for a request
// or a stored setting: "a=2;b=-0.5", each value in its shortest exact form; empty for none.
std::string ParametersText(const Parameters& parameters);
// 0 and the parameters of such a text declared into `parameters`, or the code of the first
// that cannot be (kParameterNotFinite for a value that is no finite number).
int ReadParameters(std::string_view text, Parameters& parameters);

}  // namespace dervala
