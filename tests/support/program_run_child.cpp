// The program that the runner's own tests start: what it does is its first argument's.
//   copy        standard input to standard output and to standard error, then exit 3
//   variable N  prints the value of the environment variable N, or "unset"
//   sleep       sleeps until killed; "sleep child" starts a second sleeper first, which
//               holds the same standard streams
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

int main(int argc, char* argv[]) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
#ifdef _WIN32
  // Bytes as they are, lines ending in "\n", as the build's programs write them.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  if (mode == "copy") {
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) {
      std::fwrite(buffer, 1, read, stdout);
      std::fwrite(buffer, 1, read, stderr);
    }
    return 3;
  }
  if (mode == "variable" && argc > 2) {
    const char* value = std::getenv(argv[2]);
    std::printf("%s\n", value != nullptr ? value : "unset");
    return 0;
  }
  if (mode == "sleep") {
    if (argc > 2) {
#ifdef _WIN32
      _spawnl(_P_NOWAIT, argv[0], argv[0], "sleep", nullptr);
#else
      if (fork() == 0) {
        execl(argv[0], argv[0], "sleep", nullptr);
      }
#endif
    }
    std::puts("sleeping");
    std::fflush(stdout);
    for (;;) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  }
  return 2;
}
