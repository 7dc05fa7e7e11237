#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

class QSettings;

namespace dervala {

// The per-user store of named integers and texts, grouped in sections such as
// "Options\Curve". Reading never fails: a missing value gives the default.
class Profile {
 public:
  virtual ~Profile() = default;
  virtual int GetProfileInt(std::string_view section, std::string_view name,
                            int defaultValue) const = 0;
  virtual void WriteProfileInt(std::string_view section, std::string_view name, int value) = 0;
  virtual std::string GetProfileString(std::string_view section, std::string_view name,
                                       std::string_view defaultValue = {}) const = 0;
  virtual void WriteProfileString(std::string_view section, std::string_view name,
                                  std::string_view value) = 0;
};

// The user's own profile: HKCU\Software\Kestrome\Dervala on Windows, Kestrome/Dervala.conf in
// the configuration folder on Linux. Texts are stored as UTF-8; an integer is read back only
// when the stored text is a whole decimal integer within range, else the default.
class SettingsProfile : public Profile {
 public:
  SettingsProfile();
  // Writes what is still pending to the store.
  ~SettingsProfile() override;
  int GetProfileInt(std::string_view section, std::string_view name,
                    int defaultValue) const override;
  void WriteProfileInt(std::string_view section, std::string_view name, int value) override;
  std::string GetProfileString(std::string_view section, std::string_view name,
                               std::string_view defaultValue = {}) const override;
  void WriteProfileString(std::string_view section, std::string_view name,
                          std::string_view value) override;

 private:
  // One store for the program's life, so that saving a full history writes the file once.
  std::unique_ptr<QSettings> m_settings;
};

// A profile that lives only in memory, for tests.
class MemoryProfile : public Profile {
 public:
  int GetProfileInt(std::string_view section, std::string_view name,
                    int defaultValue) const override;
  void WriteProfileInt(std::string_view section, std::string_view name, int value) override;
  std::string GetProfileString(std::string_view section, std::string_view name,
                               std::string_view defaultValue = {}) const override;
  void WriteProfileString(std::string_view section, std::string_view name,
                          std::string_view value) override;
  // Whether a value has been written under that section and name.
  bool Holds(std::string_view section, std::string_view name) const;

 private:
  std::map<std::string, std::string, std::less<>> m_values;  // "section\name" -> text
};

// A view of a stored profile that never changes it: values are read from `stored`, and
// what is written is kept in memory for the object's life and read back from there, so
// code that writes (the plot's first-run step) sees what it wrote, as with the real
// profile, while the store stays byte for byte as it was. `stored` must outlive the view.
class ReadOnlyProfile : public Profile {
 public:
  explicit ReadOnlyProfile(const Profile& stored) : m_stored(stored) {}
  int GetProfileInt(std::string_view section, std::string_view name,
                    int defaultValue) const override;
  void WriteProfileInt(std::string_view section, std::string_view name, int value) override;
  std::string GetProfileString(std::string_view section, std::string_view name,
                               std::string_view defaultValue = {}) const override;
  void WriteProfileString(std::string_view section, std::string_view name,
                          std::string_view value) override;

 private:
  const Profile& m_stored;
  MemoryProfile m_written;
};

}  // namespace dervala
