#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "profile.h"

namespace dervala {

// A profile that holds writes (read back from memory) until Release writes them to `stored`
// in their order; later writes go straight there. So the first start's defaults do not hold
// up the window's opening. Releases at the latest when it ends; `stored` must outlive it.
class HeldProfile : public Profile {
 public:
  explicit HeldProfile(Profile& stored) : m_stored(stored), m_view(stored) {}
  ~HeldProfile() override;
  HeldProfile(const HeldProfile&) = delete;
  HeldProfile& operator=(const HeldProfile&) = delete;

  int GetProfileInt(std::string_view section, std::string_view name,
                    int defaultValue) const override;
  void WriteProfileInt(std::string_view section, std::string_view name, int value) override;
  std::string GetProfileString(std::string_view section, std::string_view name,
                               std::string_view defaultValue = {}) const override;
  void WriteProfileString(std::string_view section, std::string_view name,
                          std::string_view value) override;

  void Release();

 private:
  struct HeldWrite {
    std::string section;
    std::string name;
    std::variant<int, std::string> value;
  };

  Profile& m_stored;
  ReadOnlyProfile m_view;
  std::vector<HeldWrite> m_vHeld;
  bool m_bReleased = false;
};

}  // namespace dervala
