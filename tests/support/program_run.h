#pragma once

// A program of the build run as a user runs it: as a subprocess, with its standard input
// given, and its exit status, standard output and standard error read back. Standard C++
// over the system's processes and pipes, so that the same tests run on Linux and, built for
// Windows, under Wine.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dervala {

struct FinishedRun {
  int status = -1;  // -1 when it did not start, did not finish in time or crashed
  std::string out;
  std::string err;
};

// Variables set for the program, over this program's environment.
using EnvironmentChanges = std::vector<std::pair<std::string, std::string>>;

struct RunOptions {
  std::string input = {};  // its standard input, closed after
  EnvironmentChanges environment = {};
  int timeoutSeconds = 120;  // then the program, and whatever it started, is killed
};

// Runs `program` with `arguments` to its end. A run that does not start or finish adds a
// test failure.
FinishedRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const RunOptions& options = {});

// A program that runs while the test talks to it. Standard output and standard error are
// read as they come, so the program never waits for the test to read.
class RunningProgram {
 public:
  RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const EnvironmentChanges& environment = {});
  ~RunningProgram();  // kills the program if it still runs
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool Started() const;
  // Writes to its standard input; false when it reads no more.
  bool Write(std::string_view text);
  // Writes `input` on a thread of its own, then closes the input: for input that the
  // program reads while it writes.
  void Feed(std::string input);
  void CloseInput();
  // Standard output up to and including the first `end`, once it has come, or what has
  // come when the output ends or `seconds` have passed.
  std::string ReadOutputThrough(char end, int seconds);
  // Closes its input and waits until it has ended, at most `seconds`; then kills it.
  FinishedRun Finish(int seconds);

 private:
  struct Inside;
  std::unique_ptr<Inside> m_inside;
};

}  // namespace dervala
