#include "context.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace dervala {

std::string ErrorText(int code) {
  switch (code) {
    case kInvalidArgument:
      return "Invalid argument";
    case kDivideByZero:
      return "Divide by zero";
    case kNotNumeric:
      return "Not numeric";
    case kTooLong:
      return "Expression too long";
    case kTooDeep:
      return "Expression nested too deeply";
    case kOverflow:
      return "Overflow";
    default:
      return "Unknow error";
  }
}

namespace {

// Texts with at most this many "(" nest no deeper than any thread's stack allows, and run
// where they are called; others run on a stack of their own.
constexpr std::size_t kOrdinaryNesting = 64;

// The stack one nested run takes at most: measured on the deepest nesting at about 480 bytes on
// Linux, 1,630 with the address sanitizer and 1,450 on 64-bit Windows, then doubled. The depth
// tests reach the deepest nesting a text can have, so a larger frame fails there, not crashes.
#if defined(__SANITIZE_ADDRESS__)
#define DERVALA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DERVALA_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(DERVALA_ADDRESS_SANITIZER)
constexpr std::size_t kStackPerLevel = 4 * 1024;
#elif defined(_WIN32)
constexpr std::size_t kStackPerLevel = 3 * 1024;
#else
constexpr std::size_t kStackPerLevel = 1024;
#endif
// Room for what runs below the deepest level: the library's own functions.
constexpr std::size_t kStackReserve = 1024 * 1024;
constexpr std::size_t kLargeStack = (kMaxNestingDepth + 2) * kStackPerLevel + 2 * kStackReserve;

struct LargeStackJob {
  void (*work)(void*, const char*);
  void* argument;
  std::exception_ptr failure;
};

void RunJob(LargeStackJob& job, const char* stackTop, std::size_t stackSize) {
  // The stack grows down from its top.
  try {
    job.work(job.argument, stackTop - (stackSize - kStackReserve));
  } catch (...) {
    job.failure = std::current_exception();
  }
}

// One thread with a large stack, started by the first deep call and kept for the process's
// life; deep calls take turns on it. A thread per call would touch fresh stack pages each time,
// which costs more than the work of many levels.
class LargeStackThread {
 public:
  static LargeStackThread& Instance() {
    static LargeStackThread thread;
    return thread;
  }

  // False when no such thread could be started.
  bool Run(LargeStackJob& job) {
    if (std::this_thread::get_id() == m_worker) {
      // A call made from a call that already runs here: it runs in place, with what is
      // left of this thread's stack.
      RunJob(job, m_pTop, kLargeStack);
      return true;
    }
    const std::lock_guard<std::mutex> oneAtATime(m_callers);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_bStarted) {
      return false;
    }
    m_pJob = &job;
    m_wake.notify_all();
    m_wake.wait(lock, [&] { return m_pJob == nullptr; });
    return true;
  }

  LargeStackThread(const LargeStackThread&) = delete;
  LargeStackThread& operator=(const LargeStackThread&) = delete;

 private:
  LargeStackThread() {
    m_bStarted = Start();
    if (m_bStarted) {
      // Until the thread has told where its stack starts, no job can be given to it.
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [&] { return m_pTop != nullptr; });
    }
  }
  ~LargeStackThread() {
    if (!m_bStarted) {
      return;
    }
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_bStopping = true;
    }
    m_wake.notify_all();
#ifdef _WIN32
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
#else
    pthread_join(m_thread, nullptr);
#endif
  }

  void Serve() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_pTop = FrameAddress();
    m_worker = std::this_thread::get_id();
    m_wake.notify_all();
    for (;;) {
      m_wake.wait(lock, [&] { return m_pJob != nullptr || m_bStopping; });
      if (m_pJob == nullptr) {
        return;
      }
      RunJob(*m_pJob, m_pTop, kLargeStack);
      m_pJob = nullptr;
      m_wake.notify_all();
    }
  }

  bool Start() {
#ifdef _WIN32
    m_hThread = CreateThread(
        nullptr, kLargeStack,
        [](LPVOID self) -> DWORD {
          static_cast<LargeStackThread*>(self)->Serve();
          return 0;
        },
        this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    return m_hThread != nullptr;
#else
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
      return false;
    }
    const bool started = pthread_attr_setstacksize(&attributes, kLargeStack) == 0 &&
                         pthread_create(
                             &m_thread, &attributes,
                             [](void* self) -> void* {
                               static_cast<LargeStackThread*>(self)->Serve();
                               return nullptr;
                             },
                             this) == 0;
    pthread_attr_destroy(&attributes);
    return started;
#endif
  }

  std::mutex m_callers;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  LargeStackJob* m_pJob = nullptr;
  const char* m_pTop = nullptr;  // where the thread's stack starts
  std::thread::id m_worker;
  bool m_bStopping = false;
  bool m_bStarted = false;
#ifdef _WIN32
  HANDLE m_hThread = nullptr;
#else
  pthread_t m_thread{};
#endif
};

}  // namespace

bool MayNestDeeply(std::string_view text) {
  // A text no longer than the limit holds no more "(" than that: most are never counted.
  return text.size() > kOrdinaryNesting &&
         static_cast<std::size_t>(std::count(text.begin(), text.end(), '(')) > kOrdinaryNesting;
}

void RunOnLargeStack(void (*work)(void*, const char*), void* argument) {
  LargeStackJob job{work, argument, nullptr};
#ifdef __EMSCRIPTEN__
  // No threads: the work runs here. kNestingDepthHere bounds it on the browser's stack, and the
  // 8 MB linked stack gets a budget too, since nothing guards its end.
  constexpr std::size_t kMemoryStack = 4 * 1024 * 1024;
  RunJob(job, FrameAddress(), kMemoryStack + kStackReserve);
#else
  if (!LargeStackThread::Instance().Run(job)) {
    // No thread to be had: the work runs here, with a budget that any thread's stack
    // allows, so that a text nested too deep for it fails instead of overflowing.
    constexpr std::size_t kOrdinaryStack = 256 * 1024;
    RunJob(job, FrameAddress(), kOrdinaryStack + kStackReserve);
  }
#endif
  if (job.failure) {
    std::rethrow_exception(job.failure);
  }
}

}  // namespace dervala
