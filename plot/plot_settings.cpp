#include "plot_settings.h"

#include <string_view>

#include "differentiate/differentiate.h"

namespace dervala {

namespace {

constexpr std::string_view kCurveSection = "Options\\Curve";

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

}  // namespace dervala
