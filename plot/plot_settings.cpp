#include "plot_settings.h"

#include <algorithm>
#include <string_view>

#include "differentiate/differentiate.h"

namespace dervala {

namespace {

constexpr std::string_view kCurveSection = "Options\\Curve";
constexpr std::string_view kFunctionsSection = "Options\\Functions";

std::string Numbered(std::string_view name, std::size_t index) {
  return std::string(name) + std::to_string(index + 1);
}

}  // namespace

void RunFirstRunStep(Profile& profile) {
  if (profile.GetProfileInt(kCurveSection, "FirstTime", 1) == 1) {
    profile.WriteProfileString(kCurveSection, "MinX", "-20");
    profile.WriteProfileString(kCurveSection, "MaxX", "20");
    profile.WriteProfileInt(kCurveSection, "DrawLines", 1);
    profile.WriteProfileInt(kCurveSection, "FirstTime", 0);
  }
}

StoredRange ReadStoredRange(const Profile& profile) {
  return StoredRange{ReadNumber(profile.GetProfileString(kCurveSection, "MinX", "-20")),
                     ReadNumber(profile.GetProfileString(kCurveSection, "MaxX", "+20")),
                     ReadNumber(profile.GetProfileString(kCurveSection, "MaxY", "32767"))};
}

int ReadDrawLines(const Profile& profile) {
  return profile.GetProfileInt(kCurveSection, "DrawLines", 1);
}

bool ReadSwitch(const Profile& profile, PlotAction which) {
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
  if (count < 2) {
    return functions;
  }
  const std::size_t read = std::min(static_cast<std::size_t>(count), kMaxFunctions);
  for (std::size_t k = 0; k < read; ++k) {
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

}  // namespace dervala
