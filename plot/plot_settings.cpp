/*
 * Reads and writes the plot's range, switches, functions and parameters in the profile. Single
 * values are read with a default; lists are stored as a count and numbered keys. Readers check
 * what they find before handing it on: counts are bounded, an order out of range becomes the
 * default, and parameters go through the same checks as typed ones. Writers leave a list's section
 * alone while the list has nothing to store and no count stands there.
 */
#include "plot_settings.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "analysis/analysis.h"
#include "differentiate/differentiate.h"
#include "language/language.h"

namespace dervala {

namespace {

constexpr std::string_view kCurveSection = "Options\\Curve";
constexpr std::string_view kFunctionsSection = "Options\\Functions";
constexpr std::string_view kParametersSection = "Options\\Parameters";

// Keys count from 1 and indices from 0, so index 0 of "Function" is "Function1".
std::string Numbered(std::string_view name, std::size_t index) {
  return std::string(name) + std::to_string(index + 1);
}

}  // namespace

void RunFirstRunStep(Profile& profile) {
  // A missing entry reads as 1, so an empty profile takes this branch. "FirstTime" is set to 0
  // last: if the writing breaks off before that, the next start writes the defaults again.
  if (profile.GetProfileInt(kCurveSection, "FirstTime", 1) == 1) {
    profile.WriteProfileString(kCurveSection, "MinX", "-20");
    profile.WriteProfileString(kCurveSection, "MaxX", "20");
    profile.WriteProfileInt(kCurveSection, "DrawLines", 1);
    profile.WriteProfileInt(kCurveSection, "FirstTime", 0);
  }
}

StoredRange ReadStoredRange(const Profile& profile) {
  // The bounds are stored as texts and turned into numbers here. The first run writes no "MaxY",
  // so until something else does, its default of 32767 is used.
  return StoredRange{ReadNumber(profile.GetProfileString(kCurveSection, "MinX", "-20")),
                     ReadNumber(profile.GetProfileString(kCurveSection, "MaxX", "+20")),
                     ReadNumber(profile.GetProfileString(kCurveSection, "MaxY", "32767"))};
}

int ReadDrawLines(const Profile& profile) {
  return profile.GetProfileInt(kCurveSection, "DrawLines", 1);
}

int ReadTaylorOrder(const Profile& profile) {
  const int order = profile.GetProfileInt(kCurveSection, "TaylorOrder", kDefaultTaylorOrder);
  return order >= 0 && order <= kMaxTaylorOrder ? order : kDefaultTaylorOrder;
}

void WriteTaylorOrder(Profile& profile, int order) {
  profile.WriteProfileInt(kCurveSection, "TaylorOrder", order);
}

bool ReadSwitch(const Profile& profile, PlotAction which) {
  // The key comes from the action's declaration, so the action must be one with a profile name.
  // Any value but 0 reads as on, though WriteSwitch stores just 1 or 0.
  return profile.GetProfileInt(kCurveSection, DeclarationOf(which).profileName, 0) != 0;
}

void WriteSwitch(Profile& profile, PlotAction which, bool on) {
  profile.WriteProfileInt(kCurveSection, DeclarationOf(which).profileName, on ? 1 : 0);
}

bool ReadModernDrawing(const Profile& profile) {
  return ReadSwitch(profile, PlotAction::kModernDrawing);
}

void WriteModernDrawing(Profile& profile, bool modern) {
  WriteSwitch(profile, PlotAction::kModernDrawing, modern);
}

std::vector<StoredFunction> ReadStoredFunctions(const Profile& profile) {
  std::vector<StoredFunction> functions;
  const int count = profile.GetProfileInt(kFunctionsSection, "Count", 0);
  // Counts of 0 and 1 mean there is no list. A negative count ends here too, before the cast below
  // would turn it into a huge one.
  if (count < 2) {
    return functions;
  }
  const std::size_t read = std::min(static_cast<std::size_t>(count), kMaxFunctions);
  for (std::size_t k = 0; k < read; ++k) {
    // A missing "Shown" reads as 1 and a missing derivative flag as 0, so a function stored with
    // its text alone appears as a plain curve.
    const auto flag = [&](std::string_view name, int byDefault) {
      return profile.GetProfileInt(kFunctionsSection, Numbered(name, k), byDefault) != 0;
    };
    functions.push_back(
        StoredFunction{profile.GetProfileString(kFunctionsSection, Numbered("Function", k)),
                       FunctionChoices{flag("Shown", 1), flag("FirstDerivative", 0),
                                       flag("SecondDerivative", 0)}});
  }
  return functions;
}

void WriteStoredFunctions(Profile& profile, const std::vector<StoredFunction>& functions) {
  // A short list just sets the count to 0, and that only where another count stands. Numbered
  // entries of a longer list stay in the profile, but the count keeps them from being read.
  if (functions.size() < 2) {
    if (profile.GetProfileInt(kFunctionsSection, "Count", 0) != 0) {
      profile.WriteProfileInt(kFunctionsSection, "Count", 0);
    }
    return;
  }
  profile.WriteProfileInt(kFunctionsSection, "Count", static_cast<int>(functions.size()));
  for (std::size_t k = 0; k < functions.size(); ++k) {
    const FunctionChoices& choices = functions[k].choices;
    profile.WriteProfileString(kFunctionsSection, Numbered("Function", k), functions[k].text);
    profile.WriteProfileInt(kFunctionsSection, Numbered("Shown", k), choices.shown ? 1 : 0);
    profile.WriteProfileInt(kFunctionsSection, Numbered("FirstDerivative", k),
                            choices.first ? 1 : 0);
    profile.WriteProfileInt(kFunctionsSection, Numbered("SecondDerivative", k),
                            choices.second ? 1 : 0);
  }
}

std::vector<PlotParameter> ReadStoredParameters(const Profile& profile) {
  std::vector<PlotParameter> parameters;
  const int count = profile.GetProfileInt(kParametersSection, "Count", 0);
  // Runs over the stored count rather than the limit, so that a refused entry takes no place: of 9
  // entries with 2 refused, 7 are returned.
  for (std::size_t k = 0; k < static_cast<std::size_t>(std::max(count, 0)); ++k) {
    // The whole text must be a number. An empty one, or one with something left over such as
    // "1.5z", becomes a NaN, which ParameterRangeFault refuses as not finite, so one bad number
    // drops its parameter.
    const auto number = [&](std::string_view name) {
      double value = 0;
      const std::string text = profile.GetProfileString(kParametersSection, Numbered(name, k));
      return !text.empty() && ReadDecimal(text, value) == text.size()
                 ? value
                 : std::numeric_limits<double>::quiet_NaN();
    };
    PlotParameter parameter{profile.GetProfileString(kParametersSection, Numbered("Name", k)),
                            number("Value"), number("Minimum"), number("Maximum"), number("Step")};
    // Compares with the entries accepted so far: of two with the same name the first valid one
    // stays, and a refused entry does not block a later one.
    const bool twice =
        std::any_of(parameters.begin(), parameters.end(),
                    [&](const PlotParameter& p) { return p.name == parameter.name; });
    if (!ParameterNameFault(parameter.name) && !ParameterRangeFault(parameter) && !twice &&
        parameters.size() < kMaxPlotParameters) {
      parameters.push_back(parameter);
    }
  }
  return parameters;
}

void WriteStoredParameters(Profile& profile, const std::vector<PlotParameter>& parameters) {
  // Once a count is stored, an empty list has to be written as well, or the removed parameters
  // would come back on the next read.
  if (parameters.empty() && profile.GetProfileInt(kParametersSection, "Count", 0) == 0) {
    return;
  }
  profile.WriteProfileInt(kParametersSection, "Count", static_cast<int>(parameters.size()));
  for (std::size_t k = 0; k < parameters.size(); ++k) {
    const PlotParameter& parameter = parameters[k];
    profile.WriteProfileString(kParametersSection, Numbered("Name", k), parameter.name);
    profile.WriteProfileString(kParametersSection, Numbered("Value", k),
                               RoundTripNumber(parameter.value));
    profile.WriteProfileString(kParametersSection, Numbered("Minimum", k),
                               RoundTripNumber(parameter.minimum));
    profile.WriteProfileString(kParametersSection, Numbered("Maximum", k),
                               RoundTripNumber(parameter.maximum));
    profile.WriteProfileString(kParametersSection, Numbered("Step", k),
                               RoundTripNumber(parameter.step));
  }
}

}  // namespace dervala
