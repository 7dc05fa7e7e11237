/*
 * Delays profile writes until Release: a write goes to the view, which answers reads meanwhile,
 * and to a list that is replayed into the stored profile. After that, reads and writes go straight
 * to the stored profile.
 */
#include "held_profile.h"

namespace dervala {

HeldProfile::~HeldProfile() { Release(); }

int HeldProfile::GetProfileInt(std::string_view section, std::string_view name,
                               int defaultValue) const {
  return m_bReleased ? m_stored.GetProfileInt(section, name, defaultValue)
                     : m_view.GetProfileInt(section, name, defaultValue);
}

void HeldProfile::WriteProfileInt(std::string_view section, std::string_view name, int value) {
  if (m_bReleased) {
    m_stored.WriteProfileInt(section, name, value);
    return;
  }
  m_view.WriteProfileInt(section, name, value);
  // The names are copied, because the caller's text may be gone by the time of Release.
  m_vHeld.push_back({std::string(section), std::string(name), value});
}

std::string HeldProfile::GetProfileString(std::string_view section, std::string_view name,
                                          std::string_view defaultValue) const {
  return m_bReleased ? m_stored.GetProfileString(section, name, defaultValue)
                     : m_view.GetProfileString(section, name, defaultValue);
}

void HeldProfile::WriteProfileString(std::string_view section, std::string_view name,
                                     std::string_view value) {
  if (m_bReleased) {
    m_stored.WriteProfileString(section, name, value);
    return;
  }
  m_view.WriteProfileString(section, name, value);
  m_vHeld.push_back({std::string(section), std::string(name), std::string(value)});
}

void HeldProfile::Release() {
  if (m_bReleased) {
    return;
  }
  // Set before the replay, so that the destructor's call after an earlier Release returns at once.
  m_bReleased = true;
  // Repeated writes to one name are not merged; the order makes the last win: 1, then 2, leaves 2.
  for (const HeldWrite& write : m_vHeld) {
    if (const int* number = std::get_if<int>(&write.value)) {
      m_stored.WriteProfileInt(write.section, write.name, *number);
    } else {
      m_stored.WriteProfileString(write.section, write.name, std::get<std::string>(write.value));
    }
  }
  m_vHeld.clear();
}

}  // namespace dervala
