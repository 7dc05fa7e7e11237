#include "call_context.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "expression_text.h"
#include "text_index.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace dervala {

namespace {

// Texts with at most this many "(" nest no deeper than any thread's stack allows, and run
// where they are called; others run on a stack of their own.
constexpr std::size_t kOrdinaryNesting = 64;

// Texts from this length on are indexed before they are parsed: below it a scan per node
// costs less than the index.
constexpr std::size_t kIndexFrom = 128;

// The stack one nested run takes at most: a nested run is a few frames of the walks,
// measured on the deepest nesting at about 480 bytes on Linux, 1,630 with the address
// sanitizer (which gives every local room of its own) and 1,450 on 64-bit Windows (whose
// calls save more registers and leave room for their arguments), then doubled. The
// engine's depth tests go through the deepest nesting a text can have, so a frame that
// grows past this shows there as a failure, never as a crash.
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

#ifdef __EMSCRIPTEN__
// WebAssembly's calls take the browser's own stack, about a megabyte that no page can
// enlarge and no frame address measures; a nested run takes some 500 bytes of it (2,000
// levels fit in Node and Chromium). Half of that is the bound.
constexpr int kNestingDepthHere = 1'000;
#else
constexpr int kNestingDepthHere = kMaxNestingDepth;
#endif

const char* FrameAddress() {
#if defined(_MSC_VER)
  return static_cast<const char*>(_AddressOfReturnAddress());
#else
  return static_cast<const char*>(__builtin_frame_address(0));
#endif
}

bool IsNormal(std::string_view text) {
  char previous = '\0';
  for (const char c : text) {
    if (c == ' ' || (c >= 'A' && c <= 'Z') || (c == '-' && (previous == '-' || previous == '+'))) {
      return false;
    }
    previous = c;
  }
  return true;
}

bool Holds(std::string_view outer, std::string_view part) {
  return part.data() >= outer.data() && part.data() + part.size() <= outer.data() + outer.size();
}

struct LargeStackJob {
  CallContext& call;
  void (*work)(void*);
  void* argument;
  std::exception_ptr failure;
};

void RunJob(LargeStackJob& job, const char* stackTop, std::size_t stackSize) {
  // The stack grows down from its top.
  job.call.SetStackLimit(stackTop - (stackSize - kStackReserve));
  try {
    job.work(job.argument);
  } catch (...) {
    job.failure = std::current_exception();
  }
}

// One thread with a large stack, started by the first deep call and kept for the life of
// the process. Deep calls wait for it in turn. A thread of its own per call would cost a
// fresh stack each time, and touching fresh stack pages costs more than the work of
// many levels.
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

CallContext::Buffers::Buffers() = default;
CallContext::Buffers::~Buffers() = default;

void CallContext::Buffers::Clear() {
  ++call;
  texts.Clear();
  normalTexts.clear();
  indexes.clear();
  fewRemembered.clear();
  if (!remembered.empty()) {
    remembered.clear();
  }
  parsing.clear();
  blocks.clear();
}

Workspace::Workspace() = default;
Workspace::~Workspace() = default;

namespace {

CallContext::Buffers& BuffersOf(Workspace* workspace, std::optional<CallContext::Buffers>& own) {
  if (workspace == nullptr) {
    return own.emplace();
  }
  workspace->Calls().Clear();
  return workspace->Calls();
}

}  // namespace

CallContext::CallContext(Options options)
    : m_options(options), m_buffers(BuffersOf(options.workspace, m_own)) {}
CallContext::~CallContext() = default;

CallContext::Level::Level(CallContext& call) : m_call(call), m_depth(call.m_nLevel) {
  ++m_call.m_nLevel;
  auto& stacks = m_call.m_buffers.stacks;
  if (stacks.size() <= static_cast<std::size_t>(m_depth)) {
    stacks.push_back(std::make_unique<DepthStack>());
  }
  m_pStack = stacks[static_cast<std::size_t>(m_depth)].get();
  m_bTooDeep = m_call.m_nLevel > kNestingDepthHere + 1 ||
               (m_call.m_pStackLimit != nullptr && FrameAddress() < m_call.m_pStackLimit);
}

const TextIndex* CallContext::IndexHolding(std::string_view text) const {
  for (auto index = m_buffers.indexes.rbegin(); index != m_buffers.indexes.rend(); ++index) {
    if ((*index)->Holds(text)) {
      return index->get();
    }
  }
  return nullptr;
}

std::string_view CallContext::Normalize(std::string_view text) {
  if (const TextIndex* index = IndexHolding(text)) {
    if (!index->HasSignPair(text)) {
      return text;
    }
  } else if (!m_buffers.normalTexts.empty() && Holds(m_buffers.normalTexts.back().text, text)) {
    // A part of a text that normalisation has made: blanks and capitals are gone from it.
    if (!m_buffers.normalTexts.back().signPairs || !HoldsSignPair(text)) {
      return text;
    }
  } else if (IsNormal(text)) {
    m_buffers.normalTexts.push_back({text, false});
    return text;
  }
  std::string& normal = m_buffers.texts.Next();
  normal = text;
  NormalizeExpression(normal);
  // Folding can leave a pair: "-+-" becomes "--".
  m_buffers.normalTexts.push_back({normal, HoldsSignPair(normal)});
  return normal;
}

ExpressionStack& CallContext::Parse(const Level& level, std::string_view text) {
  DepthStack& room = *level.m_pStack;
  ExpressionStack& stack = room.nodes;
  if (room.call == m_buffers.call && room.parsed.data() == text.data() &&
      room.parsed.size() == text.size()) {
    // What the walks wrote into the nodes goes; what the parser wrote stays.
    for (CStackItem& item : stack) {
      item.m_strResult.clear();
      item.m_dValue = 0.0;
      item.m_nNote = -1;
    }
    return stack;
  }
  const TextIndex* index = IndexHolding(text);
  if (index == nullptr && text.size() >= kIndexFrom) {
    index = m_buffers.indexes.emplace_back(std::make_unique<TextIndex>(text)).get();
  }
  stack.clear();
  // A text has at most one node per character. A nested run parses a span of its
  // caller's text into a few nodes, and a text nested ten thousand deep has as many runs
  // alive at once: room for a few is enough there.
  stack.reserve(level.Depth() == 0 ? std::min<std::size_t>(text.size() / 2 + 1, 12) : 4);
  ParseExpression(text, stack, index, m_buffers.parsing);
  room.parsed = text;
  room.call = m_buffers.call;
  return stack;
}

namespace {
constexpr std::size_t kFewRemembered = 16;
}  // namespace

const CallContext::RememberedValue* CallContext::Recall(std::string_view text) const {
  const TextKey key{text.data(), text.size()};
  if (m_buffers.remembered.empty()) {
    for (const auto& [known, value] : m_buffers.fewRemembered) {
      if (known == key) {
        return &value;
      }
    }
    return nullptr;
  }
  const auto known = m_buffers.remembered.find(key);
  return known == m_buffers.remembered.end() ? nullptr : &known->second;
}

void CallContext::Remember(std::string_view text, RememberedValue value) {
  const TextKey key{text.data(), text.size()};
  if (m_buffers.remembered.empty() && m_buffers.fewRemembered.size() < kFewRemembered) {
    m_buffers.fewRemembered.emplace_back(key, value);
    return;
  }
  if (m_buffers.remembered.empty()) {
    m_buffers.remembered.insert(m_buffers.fewRemembered.begin(), m_buffers.fewRemembered.end());
  }
  m_buffers.remembered.emplace(key, value);
}

std::int32_t CallContext::ListStack(ExpressionStack& stack, int depth, std::string_view open,
                                    std::string_view close) {
  ListingBlock& block = m_buffers.blocks.emplace_back(ListingBlock{depth, open, close, {}});
  const auto number = static_cast<std::int32_t>(m_buffers.blocks.size() - 1);
  block.lines.reserve(stack.size());
  for (CStackItem& item : stack) {
    if (m_bListingFull) {
      break;
    }
    // Each line and each line break inside it get the block's tabs.
    const std::string_view expression =
        item.IsOperator() ? std::string_view() : item.m_strExpression;
    const auto breaks = static_cast<std::size_t>(
        std::count(expression.begin(), expression.end(), '\n') +
        std::count(item.m_strResult.begin(), item.m_strResult.end(), '\n'));
    m_nListingLength += open.size() + expression.size() + close.size() + item.m_strResult.size() +
                        3 + static_cast<std::size_t>(depth) * (1 + breaks);
    if (m_nListingLength > kMaxListingLength) {
      m_bListingFull = true;
      break;
    }
    block.lines.push_back(
        {item.m_cOperator, expression, std::move(item.m_strResult), item.m_nNote});
  }
  return number;
}

void CallContext::WriteListing(std::int32_t block, std::string& listing) const {
  if (m_bListingFull) {
    listing += "Listing too long to show: more than 10,000,000 characters\r\n";
    return;
  }
  const auto writeIndented = [&](std::string_view text, int depth) {
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) {
        listing.append(text, start);
        break;
      }
      listing.append(text, start, end + 1 - start);
      listing.append(static_cast<std::size_t>(depth), '\t');
      start = end + 1;
    }
  };
  // Depth first, with the blocks still to finish on a list of their own.
  std::vector<std::pair<std::int32_t, std::size_t>> pending{{block, 0}};
  while (!pending.empty()) {
    auto& [current, next] = pending.back();
    const ListingBlock& lines = m_buffers.blocks[static_cast<std::size_t>(current)];
    if (next == lines.lines.size()) {
      pending.pop_back();
      continue;
    }
    const ListingLine& line = lines.lines[next++];
    listing.append(static_cast<std::size_t>(lines.depth), '\t');
    if (line.op != Operator::kNone) {
      listing.push_back(OperatorChar(line.op));
    } else {
      listing += lines.open;
      writeIndented(line.expression, lines.depth);
      listing += lines.close;
      writeIndented(line.result, lines.depth);
    }
    listing += "\r\n";
    if (line.note >= 0) {
      pending.emplace_back(line.note, 0);
    }
  }
}

bool MayNestDeeply(std::string_view text) {
  // A text no longer than the limit holds no more "(" than that: most are never counted.
  return text.size() > kOrdinaryNesting &&
         static_cast<std::size_t>(std::count(text.begin(), text.end(), '(')) > kOrdinaryNesting;
}

void RunOnLargeStack(CallContext& call, void (*work)(void*), void* argument) {
  LargeStackJob job{call, work, argument, nullptr};
#ifdef __EMSCRIPTEN__
  // No threads: the work runs here. kNestingDepthHere bounds it on the browser's stack;
  // the stack in memory, made 8 MB at link time, gets a budget as well, since nothing
  // guards its end.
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
