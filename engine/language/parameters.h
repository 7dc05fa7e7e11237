#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Parameters: names that stand for constants. An undeclared name is a symbol (d(a)/dx is
// da/dx); a parameter differentiates to 0, keeps its name in calculated and derived texts,
// and the entry points that evaluate write its value in once (SubstituteParameters).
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

// The parameters of one call, in the order they were declared; none leaves every name a symbol.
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
  // The parameter that a leaf names, its sign aside ("a", "-a", "+a"), or null.
  const Parameter* Named(std::string_view leaf) const;

  bool operator==(const Parameters&) const = default;

 private:
  std::vector<Parameter> m_vParameters;
};

// Why a name cannot be a parameter, for a code of Declare: "'x' is the variable, not a
// parameter".
std::string ParameterErrorText(int code, std::string_view name);

// The text with every parameter replaced by its shortest round-trip decimal (no exponent,
// which the language does not read), bracketed when negative: "a*x^2" with a = -0.5 is
// "(-0.5)*x^2". "a(x)" and longer names that hold one ("ab", "2a") are no parameter; all
// else, blanks and case included, stays as it is.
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
