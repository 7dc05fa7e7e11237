#pragma once

// A locale that writes numbers with a decimal comma. On Linux it is de_DE.UTF-8, compiled
// into a folder of its own for LOCPATH, so that tests need no locale generated on the
// machine; the folder is removed when the object goes. The Windows C runtime has its
// locales built in and knows the German one by name.

#include <string>

#ifdef _WIN32

namespace dervala {

class DecimalCommaLocale {
 public:
  static constexpr const char* kName = "German_Germany.1252";

  bool Available() const { return true; }
  // Windows reads no LOCPATH.
  std::string Folder() const { return {}; }
};

}  // namespace dervala

#else

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace dervala {

class DecimalCommaLocale {
 public:
  static constexpr const char* kName = "de_DE.UTF-8";

  DecimalCommaLocale() {
    static std::atomic<int> counter{0};
    m_folder = std::filesystem::temp_directory_path() /
               ("dervala-locale-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    if (error) {
      return;
    }
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (m_folder / kName).string() + "' >/dev/null 2>&1";
    // localedef warns (status 1) about the charmap and still writes the locale.
    (void)std::system(command.c_str());
    m_available = std::filesystem::exists(m_folder / kName / "LC_NUMERIC", error);
  }
  ~DecimalCommaLocale() {
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
  }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  // False when this machine cannot compile the locale (no localedef).
  bool Available() const { return m_available; }
  // The value for LOCPATH.
  std::string Folder() const { return m_folder.string(); }

 private:
  std::filesystem::path m_folder;
  bool m_available = false;
};

}  // namespace dervala

#endif
