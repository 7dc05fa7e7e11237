/*
 * Runs another program from a test, gives it input and collects what it writes and its exit
 * status, under a time limit. StartChild returns one pipe end for each standard stream. Two reader
 * threads append the output streams to texts under one mutex and signal a condition variable, on
 * which ReadOutputThrough and Finish wait. Feed passes the input through a third thread. Finish
 * waits for both streams to end, kills the child if the deadline comes first, joins the threads
 * and then collects the status. RunProgram does all of this in one call.
 */
#include "program_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cwctype>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

extern char** environ;
#endif

namespace dervala {
namespace {

using Clock = std::chrono::steady_clock;

// The system's part: a child with a pipe on each of its standard streams, started, read,
// written, killed and waited for. The rest of this file is the same on every system.
#ifdef _WIN32

using Pipe = HANDLE;
const Pipe kNoPipe = nullptr;

// Owns the process handle from StartChild until WaitForChild closes it; null means there is
// nothing to kill or wait for.
struct Child {
  HANDLE process = nullptr;
};

std::wstring Widened(const std::string& text) {
  // MultiByteToWideChar takes a length of 0 as an error, so empty text is answered here.
  if (text.empty()) {
    return {};
  }
  const int size = static_cast<int>(text.size());
  std::wstring wide(
      static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)),
      L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

// Quoted as the C runtime splits a command line into its arguments again.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only before a quote, so they are held back until the next
    // character is known. One backslash and a quote become three backslashes and a quote; the one
    // in C:\dir stays single.
    text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    text.push_back(c);
  }
  // Backslashes at the end are doubled, or the last would escape the closing quote and join this
  // argument to the next.
  text.append(backslashes * 2, L'\\');
  text.push_back(L'"');
  return text;
}

// Compares without regard to case, as Windows does with the names of environment variables: a
// change to "PATH" replaces an entry "Path".
bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (std::towupper(a[k]) != std::towupper(b[k])) {
      return false;
    }
  }
  return true;
}

// This program's environment with the changes, as CreateProcessW takes it: "NAME=VALUE"
// entries, each ended by a zero, and one zero more.
std::wstring EnvironmentBlock(const EnvironmentChanges& changes) {
  std::vector<std::pair<std::wstring, std::wstring>> wide;
  for (const auto& [name, value] : changes) {
    wide.emplace_back(Widened(name), Widened(value));
  }
  std::wstring block;
  wchar_t* const strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
    const std::wstring_view text = entry;
    // Names may start with "=" (the current folders of the drives).
    const std::wstring_view name = text.substr(0, text.find(L'=', 1));
    bool changed = false;
    for (const auto& change : wide) {
      changed = changed || SameName(name, change.first);
    }
    if (!changed) {
      block.append(text).push_back(L'\0');
    }
  }
  FreeEnvironmentStringsW(strings);
  for (const auto& [name, value] : wide) {
    block.append(name + L"=" + value).push_back(L'\0');
  }
  block.push_back(L'\0');
  return block;
}

// A pipe whose end `inherited` (0 the reading end, 1 the writing end) the child gets.
bool MakePipe(Pipe ends[2], int inherited) {
  SECURITY_ATTRIBUTES inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // Both ends are created inheritable, then this program's own end is taken back. A child holding
  // the writing end of its own input would never see that input end.
  return CreatePipe(&ends[0], &ends[1], &inheritable, 0) &&
         SetHandleInformation(ends[1 - inherited], HANDLE_FLAG_INHERIT, 0);
}

void ClosePipe(Pipe& pipe) {
  if (pipe != kNoPipe) {
    CloseHandle(pipe);
    pipe = kNoPipe;
  }
}

// Starts the child with the children's ends of the pipes as its standard streams.
bool StartChild(const std::string& program, const std::vector<std::string>& arguments,
                const EnvironmentChanges& environment, Child& child, Pipe streams[3]) {
  Pipe input[2] = {kNoPipe, kNoPipe};
  Pipe output[2] = {kNoPipe, kNoPipe};
  Pipe errors[2] = {kNoPipe, kNoPipe};
  // Works at any stage of a failed start, as ClosePipe skips ends that were never opened.
  const auto closeAll = [&] {
    for (Pipe* ends : {input, output, errors}) {
      ClosePipe(ends[0]);
      ClosePipe(ends[1]);
    }
  };
  if (!MakePipe(input, 0) || !MakePipe(output, 1) || !MakePipe(errors, 1)) {
    closeAll();
    return false;
  }
  std::wstring commandLine = Quoted(Widened(program));
  for (const std::string& argument : arguments) {
    commandLine += L" " + Quoted(Widened(argument));
  }
  std::wstring block = EnvironmentBlock(environment);
  // The child inherits its three ends and no other handle of this program.
  HANDLE inherited[3] = {input[0], output[1], errors[1]};
  SIZE_T size = 0;
  // This first call only reports the size the list needs; its failure is expected and not checked.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> attributes(size);
  const auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  STARTUPINFOEXW startup = {};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input[0];
  startup.StartupInfo.hStdOutput = output[1];
  startup.StartupInfo.hStdError = errors[1];
  PROCESS_INFORMATION process = {};
  bool started = InitializeProcThreadAttributeList(list, 1, 0, &size);
  if (started) {
    startup.lpAttributeList = list;
    started = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                        sizeof inherited, nullptr, nullptr) &&
              CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                             CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT,
                             block.data(), nullptr, &startup.StartupInfo, &process);
    DeleteProcThreadAttributeList(list);
  }
  if (!started) {
    closeAll();
    return false;
  }
  CloseHandle(process.hThread);
  child.process = process.hProcess;
  // The child has its own copies of these ends. Were this program's copy of a writing end left
  // open, ReadSome would never see the end of that stream.
  ClosePipe(input[0]);
  ClosePipe(output[1]);
  ClosePipe(errors[1]);
  streams[0] = input[1];
  streams[1] = output[0];
  streams[2] = errors[0];
  return true;
}

// What has come, waiting for some; 0 at the end.
std::size_t ReadSome(Pipe from, char* buffer, std::size_t size) {
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(from, buffer, static_cast<DWORD>(size), &read, nullptr)) {
      return 0;
    }
    // A successful read of 0 bytes is not the end: a write of no bytes at the other end causes it
    // too. The end shows as a failed ReadFile.
    if (read > 0) {
      return read;
    }
  }
}

// How much of `text` went, waiting until some did; 0 when the reader has gone.
std::size_t WriteSome(Pipe to, std::string_view text) {
  DWORD written = 0;
  // At most 65536 bytes go in one call, which also keeps the size within a DWORD; Write loops over
  // the rest.
  const DWORD size = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1 << 16));
  return WriteFile(to, text.data(), size, &written, nullptr) ? written : 0;
}

// Kills the child and every process it started, found by their parents.
void KillChild(Child& child) {
  if (child.process == nullptr) {
    return;
  }
  // The processes are listed before anything is killed, while the parent links can still be
  // followed from the child.
  std::vector<PROCESSENTRY32W> processes;
  if (const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
      snapshot != INVALID_HANDLE_VALUE) {
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
      processes.push_back(entry);
    }
    CloseHandle(snapshot);
  }
  std::vector<DWORD> doomed = {GetProcessId(child.process)};
  // The list grows while it is walked, hence the index. With child 10, a process 20 started by 10
  // and 30 started by 20, it becomes 10, 20, 30. Leaving out ids already listed makes the walk
  // end.
  for (std::size_t k = 0; k < doomed.size(); ++k) {
    for (const PROCESSENTRY32W& process : processes) {
      if (process.th32ParentProcessID == doomed[k] &&
          std::find(doomed.begin(), doomed.end(), process.th32ProcessID) == doomed.end()) {
        doomed.push_back(process.th32ProcessID);
      }
    }
  }
  TerminateProcess(child.process, 1);
  // Starts at 1 because entry 0 is the child itself, ended above through its own handle.
  for (std::size_t k = 1; k < doomed.size(); ++k) {
    if (const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, doomed[k])) {
      TerminateProcess(process, 1);
      CloseHandle(process);
    }
  }
}

// Its exit status once it has ended, or nothing when it still runs at `deadline`. A crash
// ends a Windows program with an exception code, 0xC0000005 and the like.
std::optional<int> WaitForChild(Child& child, Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // A deadline already past gives 0, a single look without waiting; one too far off for a DWORD,
  // as Finish passes after a kill, waits without limit.
  const DWORD wait = left <= 0 ? 0 : left >= INFINITE ? INFINITE : static_cast<DWORD>(left);
  if (child.process == nullptr) {
    return -1;
  }
  if (WaitForSingleObject(child.process, wait) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  GetExitCodeProcess(child.process, &code);
  CloseHandle(child.process);
  child = {};
  return code >= 0xC0000000u ? -1 : static_cast<int>(code);
}

#else

using Pipe = int;
constexpr Pipe kNoPipe = -1;

struct Child {
  // The child leads a process group of its own, so that a kill reaches whatever it
  // started as well.
  pid_t pid = -1;
};

void ClosePipe(Pipe& pipe) {
  if (pipe != kNoPipe) {
    close(pipe);
    pipe = kNoPipe;
  }
}

bool StartChild(const std::string& program, const std::vector<std::string>& arguments,
                const EnvironmentChanges& environment, Child& child, Pipe streams[3]) {
  // A child that ends before it has read its input must not end this program: writing to
  // it then fails instead.
  static const bool kIgnoresBrokenPipes = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
  (void)kIgnoresBrokenPipes;
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    const std::string_view name = text.substr(0, text.find('='));
    bool changed = false;
    for (const auto& change : environment) {
      changed = changed || change.first == name;
    }
    if (!changed) {
      entries.emplace_back(text);
    }
  }
  for (const auto& [name, value] : environment) {
    entries.push_back(name + "=" + value);
  }
  // Pointers are taken only once `entries` is complete, as a growing vector moves its strings.
  // Both arrays are built before the fork because the child must not allocate memory.
  std::vector<char*> envp;
  for (std::string& entry : entries) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);

  // The fourth pipe tells why the program did not start; it closes unread when it did.
  int pipes[4][2];
  int made = 0;
  // With O_CLOEXEC the started program keeps none of these descriptors; the copies dup2 makes as
  // 0, 1 and 2 do not carry the flag and stay open.
  while (made < 4 && pipe2(pipes[made], O_CLOEXEC) == 0) {
    ++made;
  }
  const auto closeAll = [&] {
    for (int k = 0; k < made; ++k) {
      close(pipes[k][0]);
      close(pipes[k][1]);
    }
  };
  if (made < 4) {
    closeAll();
    return false;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // Only calls that are safe between fork and exec.
    setpgid(0, 0);
    dup2(pipes[0][0], 0);
    dup2(pipes[1][1], 1);
    dup2(pipes[2][1], 2);
    // An ignored signal stays ignored across execve, so the default is put back for the new
    // program.
    signal(SIGPIPE, SIG_DFL);
    execve(program.c_str(), argv.data(), envp.data());
    // Reached only when execve failed; errno is saved before another call can change it.
    const int error = errno;
    (void)!write(pipes[3][1], &error, sizeof error);
    // _exit leaves out the exit handlers and the flushing of buffers copied from the parent, which
    // would otherwise write their contents twice.
    _exit(127);
  }
  if (pid < 0) {
    closeAll();
    return false;
  }
  // Set on both sides of the fork, so the group exists whichever process runs first and KillChild
  // can rely on it.
  setpgid(pid, pid);
  // This copy must go before the read below, which would otherwise wait for ever after a
  // successful start.
  close(pipes[3][1]);
  int error = 0;
  ssize_t told = 0;
  while ((told = read(pipes[3][0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(pipes[3][0]);
  close(pipes[0][0]);
  close(pipes[1][1]);
  close(pipes[2][1]);
  // Bytes here are the errno of a failed execve; 0 bytes mean that execve succeeded and closed the
  // pipe. The failed child is still waited for, so that no zombie remains.
  if (told > 0) {
    close(pipes[0][1]);
    close(pipes[1][0]);
    close(pipes[2][0]);
    waitpid(pid, nullptr, 0);
    return false;
  }
  child.pid = pid;
  streams[0] = pipes[0][1];
  streams[1] = pipes[1][0];
  streams[2] = pipes[2][0];
  return true;
}

std::size_t ReadSome(Pipe from, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t read = ::read(from, buffer, size);
    if (read >= 0 || errno != EINTR) {
      return read > 0 ? static_cast<std::size_t>(read) : 0;
    }
  }
}

std::size_t WriteSome(Pipe to, std::string_view text) {
  for (;;) {
    const ssize_t written = write(to, text.data(), text.size());
    if (written >= 0 || errno != EINTR) {
      return written > 0 ? static_cast<std::size_t>(written) : 0;
    }
  }
}

void KillChild(Child& child) {
  if (child.pid > 0) {
    // A negative id addresses the whole process group. The pid is kept, since WaitForChild must
    // still collect the status.
    kill(-child.pid, SIGKILL);
  }
}

std::optional<int> WaitForChild(Child& child, Clock::time_point deadline) {
  if (child.pid <= 0) {
    return -1;
  }
  for (;;) {
    int status = 0;
    // Asks without blocking, every 2 ms. The deadline is checked after the question, so a child
    // that has already ended is collected even when the deadline is past.
    const pid_t ended = waitpid(child.pid, &status, WNOHANG);
    if (ended == child.pid) {
      child = {};
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (ended < 0 && errno != EINTR) {
      child = {};
      return -1;
    }
    if (Clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

#endif

}  // namespace

// The state shared by the caller and the threads. `mutex` guards `out` and `err`, and `changed` is
// signalled whenever either of them changes. The threads refer to this object, so they must be
// joined before it goes.
struct RunningProgram::Inside {
  struct Stream {
    std::string text;
    bool ended = false;
  };

  Child child;
  bool started = false;
  bool running = false;
  Pipe input = kNoPipe;
  Pipe output = kNoPipe;
  Pipe errors = kNoPipe;
  std::mutex mutex;
  std::condition_variable changed;
  Stream out;
  Stream err;
  std::thread outReader;
  std::thread errReader;
  std::thread writer;

  void Read(Pipe from, Stream& stream) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
      // Reads without the lock, as this call may block for long while the caller needs the mutex
      // to look at the texts.
      const std::size_t read = ReadSome(from, buffer.data(), buffer.size());
      const std::lock_guard lock(mutex);
      if (read == 0) {
        stream.ended = true;
        changed.notify_all();
        return;
      }
      stream.text.append(buffer.data(), read);
      changed.notify_all();
    }
  }

  // Both streams ended, or the deadline passed: whether they ended.
  bool WaitForOutputs(Clock::time_point deadline) {
    std::unique_lock lock(mutex);
    return changed.wait_until(lock, deadline, [&] { return out.ended && err.ended; });
  }

  // Ends the program and everything it started, and waits for its readers and writer.
  void Stop(Clock::time_point deadline) {
    if (!WaitForOutputs(deadline)) {
      KillChild(child);
    }
    // A kill closes the child's pipe ends, which lets blocked reads and writes return. The pipes
    // are closed only after the joins, because the threads still use them until then.
    for (std::thread* thread : {&outReader, &errReader, &writer}) {
      if (thread->joinable()) {
        thread->join();
      }
    }
    ClosePipe(input);
    ClosePipe(output);
    ClosePipe(errors);
  }
};

RunningProgram::RunningProgram(const std::string& program,
                               const std::vector<std::string>& arguments,
                               const EnvironmentChanges& environment)
    : m_inside(std::make_unique<Inside>()) {
  Inside& inside = *m_inside;
  Pipe streams[3] = {kNoPipe, kNoPipe, kNoPipe};
  inside.started = StartChild(program, arguments, environment, inside.child, streams);
  if (!inside.started) {
    return;
  }
  inside.running = true;
  inside.input = streams[0];
  inside.output = streams[1];
  inside.errors = streams[2];
  // Each output stream has its own reader, so a child that fills one pipe is not held up while the
  // other is being read.
  inside.outReader = std::thread([&inside] { inside.Read(inside.output, inside.out); });
  inside.errReader = std::thread([&inside] { inside.Read(inside.errors, inside.err); });
}

RunningProgram::~RunningProgram() {
  if (m_inside->running) {
    // Killing first spares the wait for a program that would run on. Finish then joins the
    // threads, as destroying a joinable std::thread ends the whole program.
    KillChild(m_inside->child);
    Finish(60);
  }
}

bool RunningProgram::Started() const { return m_inside->started; }

// Blocks until all the text has gone. False means the reader went away or the input was already
// closed with text left; empty text gives true.
bool RunningProgram::Write(std::string_view text) {
  while (!text.empty() && m_inside->input != kNoPipe) {
    const std::size_t written = WriteSome(m_inside->input, text);
    if (written == 0) {
      return false;
    }
    text.remove_prefix(written);
  }
  return text.empty();
}

void RunningProgram::Feed(std::string input) {
  if (m_inside->running) {
    // Writing on its own thread lets the caller go on to Finish even if the child reads slowly.
    // Call this once at most: assigning to a thread that is still joinable terminates the program.
    m_inside->writer = std::thread([this, input = std::move(input)] {
      Write(input);
      ClosePipe(m_inside->input);
    });
  }
}

void RunningProgram::CloseInput() {
  // After Feed the writer thread closes the input itself once its text is written; closing it here
  // could cut that text short.
  if (!m_inside->writer.joinable()) {
    ClosePipe(m_inside->input);
  }
}

std::string RunningProgram::ReadOutputThrough(char end, int seconds) {
  Inside& inside = *m_inside;
  std::unique_lock lock(inside.mutex);
  inside.changed.wait_for(lock, std::chrono::seconds(seconds), [&] {
    return inside.out.ended || inside.out.text.find(end) != std::string::npos;
  });
  // Takes the text up to and including `end` and keeps the rest for the next call: "ab;cd" with
  // ';' gives "ab;" and leaves "cd". If the stream ends or the time runs out first, all that has
  // come is taken.
  const std::size_t found = inside.out.text.find(end);
  const std::size_t taken = found == std::string::npos ? inside.out.text.size() : found + 1;
  std::string text = inside.out.text.substr(0, taken);
  inside.out.text.erase(0, taken);
  return text;
}

FinishedRun RunningProgram::Finish(int seconds) {
  Inside& inside = *m_inside;
  if (!inside.running) {
    return {};
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  CloseInput();
  // Noted before Stop, because a kill ends the streams too and would hide that the time had run
  // out.
  const bool ended = inside.WaitForOutputs(deadline);
  inside.Stop(deadline);
  std::optional<int> status = WaitForChild(inside.child, deadline);
  // A program can close its outputs and still run on; it is killed here and then waited for
  // without limit, so that it is collected.
  if (!status) {
    KillChild(inside.child);
    WaitForChild(inside.child, Clock::time_point::max());
  }
  inside.running = false;
  FinishedRun finished;
  finished.status = ended && status ? *status : -1;
  // No lock is needed, as Stop has joined the readers.
  finished.out = std::move(inside.out.text);
  finished.err = std::move(inside.err.text);
  if (!ended || !status) {
    ADD_FAILURE() << "the program did not finish within " << seconds << " s";
  }
  return finished;
}

FinishedRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const RunOptions& options) {
  RunningProgram running(program, arguments, options.environment);
  if (!running.Started()) {
    ADD_FAILURE() << "the program " << program << " did not start";
    return {};
  }
  running.Feed(options.input);
  return running.Finish(options.timeoutSeconds);
}

}  // namespace dervala
