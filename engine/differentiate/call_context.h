#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "context/context.h"
#include "derivative_text.h"
#include "differentiate.h"
#include "language/language.h"
#include "text_pool.h"

// What one call of an entry point shares with the nested runs it makes: limits, the nesting
// guard, normalised texts and their parse index, remembered values and the listing. Each call
// has its own context, passed down by hand, so two calls never meet.
namespace dervala {

class TextIndex;

// The expression stack of the runs at one depth, and the text it is the parse of.
struct DepthStack {
  ExpressionStack nodes;
  std::string_view parsed;
  std::uint64_t call = 0;  // the call it was parsed for; 0 for none
};

class CallContext {
 public:
  struct Options {
    bool listings = false;           // write the listings the drivers make
    bool rememberValues = false;     // remember EvaluateAt's values (a calculation asks often)
    Workspace* workspace = nullptr;  // where the call's containers come from, if anywhere
    // The names that differentiate to 0; none when null.
    const Parameters* parameters = nullptr;
  };
  explicit CallContext(Options options);
  ~CallContext();
  CallContext(const CallContext&) = delete;
  CallContext& operator=(const CallContext&) = delete;

  // One nested run of an entry point, for as long as it lives.
  class Level {
   public:
    explicit Level(CallContext& call);
    ~Level() { --m_call.m_nLevel; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    // The run would nest deeper than kMaxNestingDepth or than the stack allows.
    bool TooDeep() const { return m_bTooDeep; }
    // How many runs enclose this one: 0 for the call itself.
    int Depth() const { return m_depth; }

   private:
    friend class CallContext;
    CallContext& m_call;
    int m_depth;
    DepthStack* m_pStack;
    bool m_bTooDeep = false;
  };

  // `text` as NormalizeExpression makes it, living as long as the call. A part of a normalised
  // text without a sign pair is normal already and comes back uncopied.
  std::string_view Normalize(std::string_view text);
  // ParseExpression of a text Normalize gave, into the level's stack; long texts are indexed
  // once so nested runs find operators without scanning. A run that parses the same text as the
  // run before it at its depth gets that parse back (a function's argument, evaluated then
  // worked out).
  ExpressionStack& Parse(const Level& level, std::string_view text);

  // The values EvaluateAt gave for texts of this call, when remembering is on.
  struct RememberedValue {
    int code;
    double value;
  };
  bool RemembersValues() const { return m_options.rememberValues; }
  const RememberedValue* Recall(std::string_view text) const;
  void Remember(std::string_view text, RememberedValue value);

  // Listings: each driver run writes its lines into a block of its own; a node's note is
  // the block of the nested run that worked out its inside. Written out once at the end,
  // each line one tab further in per level, so nesting costs no copies.
  bool Listings() const { return m_options.listings; }
  // The parameter that a leaf names, or null.
  const Parameter* ParameterNamed(std::string_view leaf) const {
    return m_options.parameters != nullptr ? m_options.parameters->Named(leaf) : nullptr;
  }
  // False once the listing has grown past kMaxListingLength; lines are then dropped.
  bool ListingHasRoom() const { return !m_bListingFull; }
  // The lines of one run at nesting `depth`, in stack order, as a new block: an operator
  // node's line is its operator, a leaf's `open` text `close` result (its m_strResult,
  // which the block takes over). Returns the block's number.
  std::int32_t ListStack(ExpressionStack& stack, int depth, std::string_view open,
                         std::string_view close);
  // Appends the block, its notes in place, to `listing`.
  void WriteListing(std::int32_t block, std::string& listing) const;

  // Where the walks of the call keep the operator nodes they work on.
  PendingNodes& PendingRoom() { return m_buffers.pending; }
  // Where the call's derivatives are formed.
  Derivatives::Buffers& DerivativeRoom() { return m_buffers.derivatives; }

  // The stack that runs may use: from the frame of the call's outermost function down to
  // `limit`; none is set for calls that cannot nest deeply.
  void SetStackLimit(const char* limit) { m_pStackLimit = limit; }

 private:
  const TextIndex* IndexHolding(std::string_view text) const;

  struct ListingLine {
    Operator op;
    std::string_view expression;
    std::string result;
    std::int32_t note;
  };
  struct ListingBlock {
    int depth;
    std::string_view open;
    std::string_view close;
    std::vector<ListingLine> lines;
  };
  struct TextKey {
    const char* data;
    std::size_t size;
    bool operator==(const TextKey&) const = default;
  };
  struct TextKeyHash {
    std::size_t operator()(const TextKey& key) const {
      return std::hash<const void*>()(key.data) ^ (key.size * 0x9E3779B97F4A7C15ull);
    }
  };

 public:
  // The containers a call fills: emptied when it starts but keeping their room, so calls one
  // after another on one workspace allocate little.
  struct Buffers {
    // Normalised copies, each of its own, so that no copy moves when another comes.
    TextPool texts;
    // The texts Normalize gave whole, the latest last, each with whether it holds a "--"
    // or a "+-" anywhere: a part of a text that holds none holds none either.
    struct NormalText {
      std::string_view text;
      bool signPairs;
    };
    std::vector<NormalText> normalTexts;
    std::vector<std::unique_ptr<TextIndex>> indexes;
    // Keyed by where the text stands: every text of a call lies in a text the call keeps. A list
    // holds the usual few values more cheaply than a map, which takes over when there are many.
    std::vector<std::pair<TextKey, RememberedValue>> fewRemembered;
    std::unordered_map<TextKey, RememberedValue, TextKeyHash> remembered;
    // One per depth, shared in turn by every run at that depth, so a call allocates a stack per
    // depth, not per run; each keeps its own room when another depth is added.
    std::vector<std::unique_ptr<DepthStack>> stacks;
    // Which call the buffers serve: a stack parsed for an earlier call, whose texts may
    // have given their room to others since, is never taken for the parse of this one.
    std::uint64_t call = 1;
    std::vector<std::string_view> parsing;  // the parser's work list
    PendingNodes pending;                   // the walks' operator nodes
    Derivatives::Buffers derivatives;
    std::vector<ListingBlock> blocks;

    Buffers();
    ~Buffers();
    // Empty for a new call.
    void Clear();
  };

 private:
  Options m_options;
  int m_nLevel = 0;
  const char* m_pStackLimit = nullptr;
  std::optional<Buffers> m_own;  // when no workspace was handed in
  Buffers& m_buffers;
  std::size_t m_nListingLength = 0;
  bool m_bListingFull = false;
};

// The calls' containers that a workspace keeps from one call to the next.
struct Workspace::Calls {
  CallContext::Buffers buffers;
};

// `work(call)` with a context of its own: on this thread for a text that cannot nest
// deeply, on a large stack otherwise.
template <class Work>
auto RunCall(std::string_view text, CallContext::Options options, Work&& work) {
  CallContext call(options);
  if (!MayNestDeeply(text)) {
    return work(call);
  }
  using Result = decltype(work(call));
  struct Job {
    CallContext& call;
    Work& work;
    std::optional<Result> result;
  } job{call, work, std::nullopt};
  RunOnLargeStack(
      [](void* argument, const char* limit) {
        Job& running = *static_cast<Job*>(argument);
        running.call.SetStackLimit(limit);
        running.result.emplace(running.work(running.call));
      },
      &job);
  return std::move(*job.result);
}

}  // namespace dervala
