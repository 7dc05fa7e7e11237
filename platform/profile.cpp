#include "profile.h"

// Placeholder implementations; the real ones come with the platform layer.
namespace dervala {

SettingsProfile::SettingsProfile() = default;
int SettingsProfile::GetProfileInt(std::string_view, std::string_view, int defaultValue) const {
  return defaultValue;
}
void SettingsProfile::WriteProfileInt(std::string_view, std::string_view, int) {}
std::string SettingsProfile::GetProfileString(std::string_view, std::string_view,
                                              std::string_view defaultValue) const {
  return std::string(defaultValue);
}
void SettingsProfile::WriteProfileString(std::string_view, std::string_view, std::string_view) {}

int MemoryProfile::GetProfileInt(std::string_view, std::string_view, int defaultValue) const {
  return defaultValue;
}
void MemoryProfile::WriteProfileInt(std::string_view, std::string_view, int) {}
std::string MemoryProfile::GetProfileString(std::string_view, std::string_view,
                                            std::string_view defaultValue) const {
  return std::string(defaultValue);
}
void MemoryProfile::WriteProfileString(std::string_view, std::string_view, std::string_view) {}

}  // namespace dervala
