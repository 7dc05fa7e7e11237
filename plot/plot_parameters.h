#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "language/language.h"

// The parameters of the plot: names that stand for numbers in every function, each with the
// range its slider covers and the step it moves by, and how a slider and Play move them.
namespace dervala {

inline constexpr std::size_t kMaxPlotParameters = 8;
// A slider has at most this many steps; a finer step is rounded to the slider's.
inline constexpr int kMostSliderSteps = 10'000;
// Play sweeps from the minimum to the maximum in at most this many frames, and back.
inline constexpr int kSweepFrames = 120;

struct PlotParameter {
  std::string name;
  double value = 1;
  double minimum = -5;
  double maximum = 5;
  double step = 0.1;
  bool operator==(const PlotParameter&) const = default;
};

// Why `name` cannot name a parameter ("x is the variable"), or nothing. A name is read as
// the language reads names, in lower case: a letter, then letters and digits.
std::optional<std::string> ParameterNameFault(std::string_view name);
// The fields of a parameter, in the order the dialog shows them.
enum class ParameterField { kName, kValue, kMinimum, kMaximum, kStep };
// Why a parameter's numbers do not hold together, and which field to mend, or nothing: the
// minimum below the maximum, a step above 0 and within the range, the value within the
// range, all finite.
struct ParameterFault {
  std::string message;
  ParameterField field = ParameterField::kValue;
};
std::optional<ParameterFault> ParameterRangeFault(const PlotParameter& parameter);

// The slider's positions from 0 (the minimum) to SliderSteps (the maximum).
int SliderSteps(const PlotParameter& parameter);
double ValueAtStep(const PlotParameter& parameter, int position);
int StepOfValue(const PlotParameter& parameter, double value);

// One frame of Play from `position` (on the slider of SliderSteps positions), going up or,
// with `down`, down; at either end it turns, and `down` says the way it goes on.
int NextPlayStep(const PlotParameter& parameter, int position, bool& down);

// Whether the text holds the name as a name of its own (not in "ab", "a2" or "a b" for
// "a"), as the language reads names: runs of letters and digits once blanks are removed, in
// either case.
bool UsesName(std::string_view text, std::string_view name);

// The parameters as the engine declares them, so that Differentiate takes their names as
// constants; a name the engine refuses is left out.
Parameters EngineParameters(const std::vector<PlotParameter>& parameters);

// The text with each name of a parameter replaced by its value in brackets, in decimals
// that read back exactly: "a*x^2" with a = -2 is "(-2)*x^2", with a = 1e-5 "(0.00001)*x^2".
// A text that names none stays as it is.
std::string WithParameterValues(std::string_view text,
                                const std::vector<PlotParameter>& parameters);

}  // namespace dervala
