#include "window_program.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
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

// The message of a window program that could not be found or started, and the status.
int CannotStart(const std::string& what) {
  std::fprintf(stderr, "dervala: %s\n", what.c_str());
  return 2;
}

int NotInstalled() {
  return CannotStart(std::string("the window program ") + kWindowProgram +
                     " is not installed beside this one");
}

#ifdef _WIN32
// _spawnv quotes nothing: arguments with blanks would fall apart, so each is quoted.
std::string Quoted(const std::string& argument) {
  std::string text = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    text.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    text.push_back(c);
  }
  text.append(backslashes * 2, '\\');
  text.push_back('"');
  return text;
}

// _spawnv of `path` with `arguments` after its name, in `mode`.
intptr_t Spawn(const std::string& path, const std::vector<std::string>& arguments, int mode) {
  std::vector<std::string> quoted = {Quoted(path)};
  for (const std::string& argument : arguments) {
    quoted.push_back(Quoted(argument));
  }
  std::vector<const char*> pointers;
  for (const std::string& text : quoted) {
    pointers.push_back(text.c_str());
  }
  pointers.push_back(nullptr);
  return _spawnv(mode, path.c_str(), pointers.data());
}
#endif

// Writes all of `text`; false when the reader has gone.
bool WriteAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
#ifdef _WIN32
    const int written = _write(descriptor, text.data(),
                               static_cast<unsigned>(std::min<std::size_t>(text.size(), 1 << 16)));
#else
    const ssize_t written = write(descriptor, text.data(), text.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
#endif
    if (written <= 0) {
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

int RunWindowProgram() {
  const std::filesystem::path program = FindWindowProgram();
  if (program.empty()) {
    return NotInstalled();
  }
  const std::string path = program.string();
#ifdef _WIN32
  const intptr_t status = Spawn(path, {}, _P_WAIT);
  return status == -1 ? CannotStart("cannot start " + path) : static_cast<int>(status);
#else
  char* arguments[] = {const_cast<char*>(path.c_str()), nullptr};
  execv(path.c_str(), arguments);
  std::perror(("dervala: cannot start " + path).c_str());
  return 2;
#endif
}

int RunWindowProgram(const std::vector<std::string>& arguments, std::string_view input) {
  const std::filesystem::path program = FindWindowProgram();
  if (program.empty()) {
    return NotInstalled();
  }
  const std::string path = program.string();
  int ends[2];
#ifdef _WIN32
  if (_pipe(ends, 1 << 16, _O_BINARY | _O_NOINHERIT) != 0) {
    return CannotStart("cannot start " + path + ": " + std::strerror(errno));
  }
  // The window program's standard input is this program's when it starts: the pipe's end
  // stands there meanwhile, as an inheritable copy.
  const int saved = _dup(0);
  _dup2(ends[0], 0);
  _close(ends[0]);
  const intptr_t child = Spawn(path, arguments, _P_NOWAIT);
  if (saved >= 0) {
    _dup2(saved, 0);
    _close(saved);
  } else {
    _close(0);
  }
  if (child == -1) {
    _close(ends[1]);
    return CannotStart("cannot start " + path);
  }
  // A program that stops reading leaves the rest unwritten; its status tells why.
  WriteAll(ends[1], input);
  _close(ends[1]);
  int status = 0;
  if (_cwait(&status, child, _WAIT_CHILD) == -1) {
    return CannotStart("lost the window program " + path);
  }
  return status;
#else
  std::vector<char*> argv = {const_cast<char*>(path.c_str())};
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  const std::string failure = "dervala: cannot start " + path;
  if (pipe(ends) != 0) {
    return CannotStart("cannot start " + path + ": " + std::strerror(errno));
  }
  const pid_t child = fork();
  if (child == 0) {
    dup2(ends[0], 0);
    close(ends[0]);
    close(ends[1]);
    execv(path.c_str(), argv.data());
    std::perror(failure.c_str());
    _exit(2);
  }
  close(ends[0]);
  if (child < 0) {
    close(ends[1]);
    return CannotStart("cannot start " + path + ": " + std::strerror(errno));
  }
  // A program that stops reading leaves the rest unwritten, without ending this one; its
  // status tells why.
  std::signal(SIGPIPE, SIG_IGN);
  WriteAll(ends[1], input);
  close(ends[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      return CannotStart("lost the window program " + path);
    }
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
#endif
}

}  // namespace dervala
