/*
 * Reads and writes named integers and texts through QSettings, through a map in memory, or through
 * a memory layer laid over another profile. The first two turn section and name into one key,
 * built the same way for reads and writes, and pass integers through the same parser, so malformed
 * text is treated alike in both. The layered profile sends writes to its memory part and asks that
 * part whether it holds a key before choosing where to read.
 */
#include "profile.h"

#include <QSettings>
#include <QString>
#include <QVariant>
#include <charconv>
#include <string>

namespace dervala {

namespace {

// Anything but a whole decimal integer that fits (blanks around it aside) gives the default,
// as a value of the wrong kind does in the registry.
int ParseProfileInt(std::string_view text, int defaultValue) {
  // std::from_chars skips no leading blanks, so they have to go before the parse.
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  // std::from_chars accepts a minus sign but not a plus, so "+7" would otherwise give the default.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
  }
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check rejects trailing text: "12px" parses as 12 but stops at the "p". A number too
  // large for int comes back as an error.
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
    return defaultValue;
  }
  return value;
}

// QSettings separates groups with "/", so the section "Options\Curve" and the name
// "MinX" become the key "Options/Curve/MinX".
QString SettingsKey(std::string_view section, std::string_view name) {
  std::string key;
  key.reserve(section.size() + name.size() + 1);
  for (char c : section) {
    // Only the section's backslashes become group separators; the name is appended unchanged.
    key.push_back(c == '\\' ? '/' : c);
  }
  key.push_back('/');
  key.append(name);
  return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

// Keeps the backslashes, unlike SettingsKey: "Options\Curve" and "MinX" give "Options\Curve\MinX".
std::string MemoryKey(std::string_view section, std::string_view name) {
  std::string key(section);
  key.push_back('\\');
  key.append(name);
  return key;
}

}  // namespace

SettingsProfile::SettingsProfile()
    : m_settings(std::make_unique<QSettings>("Kestrome", "Dervala")) {}

SettingsProfile::~SettingsProfile() { m_settings->sync(); }

int SettingsProfile::GetProfileInt(std::string_view section, std::string_view name,
                                   int defaultValue) const {
  const QVariant value = m_settings->value(SettingsKey(section, name));
  if (!value.isValid()) {
    return defaultValue;
  }
  // Going through text lets a value the store returns as a number and one it returns as a string
  // take the same path. The temporary string lives until the call returns, so the view into it
  // stays valid.
  return ParseProfileInt(value.toString().toStdString(), defaultValue);
}

void SettingsProfile::WriteProfileInt(std::string_view section, std::string_view name, int value) {
  m_settings->setValue(SettingsKey(section, name), value);
}

std::string SettingsProfile::GetProfileString(std::string_view section, std::string_view name,
                                              std::string_view defaultValue) const {
  const QVariant value = m_settings->value(SettingsKey(section, name));
  if (!value.isValid() || !value.canConvert<QString>()) {
    return std::string(defaultValue);
  }
  return value.toString().toStdString();
}

void SettingsProfile::WriteProfileString(std::string_view section, std::string_view name,
                                         std::string_view value) {
  // The length is passed explicitly because a string_view need not end in a null character.
  m_settings->setValue(SettingsKey(section, name),
                       QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
}

int MemoryProfile::GetProfileInt(std::string_view section, std::string_view name,
                                 int defaultValue) const {
  const auto found = m_values.find(MemoryKey(section, name));
  return found == m_values.end() ? defaultValue : ParseProfileInt(found->second, defaultValue);
}

void MemoryProfile::WriteProfileInt(std::string_view section, std::string_view name, int value) {
  // Kept as text, so 42 can be read back as the integer 42 or as the string "42".
  m_values[MemoryKey(section, name)] = std::to_string(value);
}

std::string MemoryProfile::GetProfileString(std::string_view section, std::string_view name,
                                            std::string_view defaultValue) const {
  const auto found = m_values.find(MemoryKey(section, name));
  return found == m_values.end() ? std::string(defaultValue) : found->second;
}

void MemoryProfile::WriteProfileString(std::string_view section, std::string_view name,
                                       std::string_view value) {
  m_values[MemoryKey(section, name)] = std::string(value);
}

bool MemoryProfile::Holds(std::string_view section, std::string_view name) const {
  // Tests presence, not content: a key written with an empty text counts as held.
  return m_values.find(MemoryKey(section, name)) != m_values.end();
}

int ReadOnlyProfile::GetProfileInt(std::string_view section, std::string_view name,
                                   int defaultValue) const {
  // The default cannot serve as a sign of absence, since it may equal a real value, hence the
  // separate test. A written text that is no integer gives the default here, not the stored value.
  return m_written.Holds(section, name) ? m_written.GetProfileInt(section, name, defaultValue)
                                        : m_stored.GetProfileInt(section, name, defaultValue);
}

void ReadOnlyProfile::WriteProfileInt(std::string_view section, std::string_view name, int value) {
  m_written.WriteProfileInt(section, name, value);
}

std::string ReadOnlyProfile::GetProfileString(std::string_view section, std::string_view name,
                                              std::string_view defaultValue) const {
  // A written empty text hides the stored one.
  return m_written.Holds(section, name) ? m_written.GetProfileString(section, name, defaultValue)
                                        : m_stored.GetProfileString(section, name, defaultValue);
}

void ReadOnlyProfile::WriteProfileString(std::string_view section, std::string_view name,
                                         std::string_view value) {
  m_written.WriteProfileString(section, name, value);
}

}  // namespace dervala
