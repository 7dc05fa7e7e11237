/*
 * Finds the window program from the place of the running executable and hands this program's
 * arguments over to it. On Windows it is started as a child and waited for, and its exit status is
 * passed on. Elsewhere execv replaces the process, so the code after that call runs only when it
 * failed.
 */
#include "window_program.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace dervala {

namespace {

#ifdef _WIN32
constexpr const char* kWindowProgram = "dervala-window.exe";
#else
constexpr const char* kWindowProgram = "dervala-window";
#endif

std::filesystem::path ThisProgram() {
#ifdef _WIN32
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      return {};
    }
    // A path that does not fit is cut and its length reported as the full buffer size, so only a
    // smaller length is a whole path; otherwise the buffer is doubled and the call repeated.
    if (length < path.size()) {
      return std::filesystem::path(std::wstring(path.data(), length));
    }
    path.resize(path.size() * 2);
  }
#else
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
#endif
}

// Beside this program (the build folder, Windows), then where the installation keeps
// programs that only other programs start.
std::filesystem::path FindWindowProgram() {
  const std::filesystem::path folder = ThisProgram().parent_path();
  // With an empty folder the candidates would be relative to the current directory, and a program
  // lying there would be started.
  if (folder.empty()) {
    return {};
  }
  std::error_code error;
  for (const std::filesystem::path& candidate :
       {folder / kWindowProgram, folder / DERVALA_WINDOW_PROGRAM_FROM_BINDIR / kWindowProgram}) {
    if (std::filesystem::is_regular_file(candidate, error)) {
      return candidate;
    }
  }
  return {};
}

}  // namespace

int RunWindowProgram(int argc, char* argv[]) {
  const std::filesystem::path program = FindWindowProgram();
  if (program.empty()) {
    std::fprintf(stderr, "dervala: the window program %s is not installed beside this one\n",
                 kWindowProgram);
    return 2;
  }
  const std::string path = program.string();
#ifdef _WIN32
  // _spawnv quotes nothing: arguments with blanks would fall apart, so each is quoted.
  std::vector<std::string> quoted;
  for (int k = 0; k < argc; ++k) {
    std::string text = "\"";
    std::size_t backslashes = 0;
    for (const char c : std::string(k == 0 ? path.c_str() : argv[k])) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      // Backslashes are special only before a quote, where each is doubled and one more escapes
      // the quote: one backslash and a quote become three backslashes and a quote, while the one
      // in C:\x stays single.
      text.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
      backslashes = 0;
      text.push_back(c);
    }
    // Backslashes at the end stand before the closing quote and would escape it, so they are
    // doubled too.
    text.append(backslashes * 2, '\\');
    text.push_back('"');
    quoted.push_back(std::move(text));
  }
  // These pointers lead into the strings of quoted, which must stay unchanged until the call
  // returns.
  std::vector<const char*> spawned;
  for (const std::string& text : quoted) {
    spawned.push_back(text.c_str());
  }
  spawned.push_back(nullptr);
  const intptr_t status = _spawnv(_P_WAIT, path.c_str(), spawned.data());
  if (status == -1) {
    std::fprintf(stderr, "dervala: cannot start %s\n", path.c_str());
    return 2;
  }
  return static_cast<int>(status);
#else
  std::vector<char*> arguments(argv, argv + argc);
  arguments[0] = const_cast<char*>(path.c_str());
  // execv finds the end of the arguments by a null pointer.
  arguments.push_back(nullptr);
  execv(path.c_str(), arguments.data());
  std::perror(("dervala: cannot start " + path).c_str());
  return 2;
#endif
}

}  // namespace dervala
