/*
 * Checks the plot's parameters, maps their ranges onto whole slider positions and puts their
 * values into function texts. A text is normalised first and then read in runs of letters and
 * digits, each compared whole, so that a name inside a longer one is left alone. The slider
 * functions and Play share the step count of SliderSteps, so that a value and a position convert
 * both ways on one grid. Their arithmetic assumes a parameter that ParameterRangeFault accepts.
 */
#include "plot_parameters.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "context/context.h"
#include "language/language.h"

namespace dervala {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameCharacter(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }

// The shortest decimals that read back as `value`, without an exponent, which the language
// would read as a name.
std::string FixedText(double value) {
  // The largest double has 309 digits before the point and the smallest ones some 325 places after
  // it, so 400 characters hold each finite value with its sign.
  std::array<char, 400> buffer{};
  const auto [end, error] =
      ToChars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  return error == std::errc{} ? std::string(buffer.data(), end) : std::string("0");
}

// Changes the 26 plain letters alone, whatever the locale; all other bytes pass through as they
// are.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return lower;
}

}  // namespace

std::optional<std::string> ParameterNameFault(std::string_view name) {
  const std::string lower = Lower(name);
  const std::string quoted = "\"" + std::string(name) + "\"";
  // Must come before the letter test, which reads the first character.
  if (lower.empty()) {
    return "A parameter needs a name";
  }
  if (!IsLetter(lower.front()) || !std::all_of(lower.begin(), lower.end(), IsNameCharacter)) {
    return quoted + " is no name: a name is a letter, then letters and digits";
  }
  if (lower == "x") {
    return "x is the variable, not a parameter";
  }
  if (lower == "e" || lower == "pi") {
    return quoted + " is a constant, not a parameter";
  }
  if (FunctionNamed(lower) > 0) {
    return quoted + " is a function, not a parameter";
  }
  return std::nullopt;
}

std::optional<ParameterFault> ParameterRangeFault(const PlotParameter& parameter) {
  const std::string& name = parameter.name;
  // Each number is paired with its field, so that the first one at fault, in this order, is the
  // one reported.
  const struct {
    double number;
    ParameterField field;
  } numbers[] = {{parameter.value, ParameterField::kValue},
                 {parameter.minimum, ParameterField::kMinimum},
                 {parameter.maximum, ParameterField::kMaximum},
                 {parameter.step, ParameterField::kStep}};
  for (const auto& number : numbers) {
    if (!std::isfinite(number.number)) {
      return ParameterFault{"The numbers of " + name + " must be finite", number.field};
    }
  }
  // Equal bounds are refused too: StepOfValue divides by the width of the range.
  if (!(parameter.minimum < parameter.maximum)) {
    return ParameterFault{"The minimum of " + name + " must lie below its maximum",
                          ParameterField::kMinimum};
  }
  // A step as wide as the range is allowed and gives a slider of one step: from -5 to 5, a step of
  // 10 passes and 11 does not.
  if (!(parameter.step > 0) || parameter.step > parameter.maximum - parameter.minimum) {
    return ParameterFault{"The step of " + name + " must be above 0 and at most its range",
                          ParameterField::kStep};
  }
  if (parameter.value < parameter.minimum || parameter.value > parameter.maximum) {
    return ParameterFault{"The value of " + name + " must lie from its minimum to its maximum",
                          ParameterField::kValue};
  }
  return std::nullopt;
}

int SliderSteps(const PlotParameter& parameter) {
  // From -5 to 5 by 0.1 this is 100 steps. Where the step does not divide the range it is rounded:
  // 0 to 1 by 0.3 gives 3 steps, so the slider moves by a third.
  const double steps = (parameter.maximum - parameter.minimum) / parameter.step;
  // At least one step is returned, since ValueAtStep divides by the count. A range too wide for a
  // double, which makes the quotient infinite, ends here as well.
  if (!std::isfinite(steps) || steps < 1) {
    return 1;
  }
  return static_cast<int>(std::min(std::round(steps), static_cast<double>(kMostSliderSteps)));
}

// By the index of the position, so that the minimum and the maximum are met exactly.
double ValueAtStep(const PlotParameter& parameter, int position) {
  const int steps = SliderSteps(parameter);
  const int at = std::clamp(position, 0, steps);
  if (at == steps) {
    return parameter.maximum;
  }
  const double value = parameter.minimum + (parameter.maximum - parameter.minimum) * at / steps;
  return std::min(value, parameter.maximum);
}

int StepOfValue(const PlotParameter& parameter, double value) {
  const int steps = SliderSteps(parameter);
  // The share of the range below the value: from -5 to 5 the value 0 has 0.5, which on 100 steps
  // is position 50. A value somewhat outside the range is clamped to the nearer end.
  const double share = (value - parameter.minimum) / (parameter.maximum - parameter.minimum);
  if (!std::isfinite(share)) {
    return 0;
  }
  return std::clamp(static_cast<int>(std::round(share * steps)), 0, steps);
}

int NextPlayStep(const PlotParameter& parameter, int position, bool& down) {
  const int steps = SliderSteps(parameter);
  // The steps divided by the frames, rounded up: 100 steps move by 1, and 10000 by 84, which takes
  // 120 frames from end to end.
  const int stride = std::max(1, (steps + kSweepFrames - 1) / kSweepFrames);
  // The turn is made before the move, so a call at the top of 100 steps sets `down` and returns
  // 99. The clamp below lets the last, shorter stride land on the end itself.
  if (!down && position >= steps) {
    down = true;
  } else if (down && position <= 0) {
    down = false;
  }
  return std::clamp(position + (down ? -stride : stride), 0, steps);
}

bool UsesName(std::string_view text, std::string_view name) {
  std::string lower(text);
  NormalizeExpression(lower);
  const std::string wanted = Lower(name);
  for (std::size_t k = 0; k < lower.size();) {
    if (!IsNameCharacter(lower[k])) {
      ++k;
      continue;
    }
    // Takes the whole run, also one that begins with a digit, so that "2a" is compared as "2a" and
    // does not count as "a".
    std::size_t end = k;
    while (end < lower.size() && IsNameCharacter(lower[end])) {
      ++end;
    }
    if (std::string_view(lower).substr(k, end - k) == wanted) {
      return true;
    }
    k = end;
  }
  return false;
}

Parameters EngineParameters(const std::vector<PlotParameter>& parameters) {
  Parameters declared;
  for (const PlotParameter& parameter : parameters) {
    declared.Declare(parameter.name, parameter.value);
  }
  return declared;
}

std::string WithParameterValues(std::string_view text,
                                const std::vector<PlotParameter>& parameters) {
  // A text without parameters is returned before it is normalised, so that its blanks and capitals
  // stay as typed.
  if (std::none_of(parameters.begin(), parameters.end(),
                   [&](const PlotParameter& p) { return UsesName(text, p.name); })) {
    return std::string(text);
  }
  std::string normal(text);
  NormalizeExpression(normal);
  std::string prepared;
  for (std::size_t k = 0; k < normal.size();) {
    if (!IsNameCharacter(normal[k])) {
      prepared += normal[k++];
      continue;
    }
    std::size_t end = k;
    while (end < normal.size() && IsNameCharacter(normal[end])) {
      ++end;
    }
    const std::string_view name = std::string_view(normal).substr(k, end - k);
    const auto parameter = std::find_if(parameters.begin(), parameters.end(),
                                        [&](const PlotParameter& p) { return p.name == name; });
    if (parameter != parameters.end()) {
      // The brackets keep a negative value together: with a = -2, "a^2" becomes "(-2)^2" and the
      // power applies to the sign too. What is put in is not scanned again.
      prepared += "(" + FixedText(parameter->value) + ")";
    } else {
      prepared += name;
    }
    k = end;
  }
  return prepared;
}

}  // namespace dervala
