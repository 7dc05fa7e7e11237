/*
 * Keeps what one calculation works with while it walks nested texts: normalised copies, indexes of
 * long texts, parsed nodes per nesting depth, remembered values and listing blocks. All of it
 * lives in one set of buffers, either the context's own or a workspace's, which is cleared when a
 * new context takes it over. Views, nodes and block numbers handed out therefore hold only until
 * that clearing. A walk opens a level, normalises its text, parses it into that level's stack and
 * may list the stack as a block; the blocks are joined into one listing at the end.
 */
#include "call_context.h"

#include <algorithm>

#include "language/language.h"

namespace dervala {

namespace {

// Texts from this length on are indexed before they are parsed: below it a scan per node
// costs less than the index.
constexpr std::size_t kIndexFrom = 128;

// Only a minus after a sign counts as a pair here: "2+-3" is not normal, while "2-+3" is.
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

// Compares addresses, not characters: an equal text stored elsewhere is not held.
bool Holds(std::string_view outer, std::string_view part) {
  return part.data() >= outer.data() && part.data() + part.size() <= outer.data() + outer.size();
}

}  // namespace

CallContext::Buffers::Buffers() = default;
CallContext::Buffers::~Buffers() = default;

void CallContext::Buffers::Clear() {
  // The stacks stay allocated with their old nodes, so the new call number is what keeps Parse
  // from taking them for current when a later text has the same address and length.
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

Workspace::Workspace() : m_pCalls(std::make_unique<Calls>()) {}
Workspace::~Workspace() = default;

namespace {

// A workspace serves one live context at a time, since taking its buffers empties them for whoever
// used them before. Without a workspace the buffers are built in `own`, which must already be
// constructed at that point.
CallContext::Buffers& BuffersOf(Workspace* workspace, std::optional<CallContext::Buffers>& own) {
  if (workspace == nullptr) {
    return own.emplace();
  }
  CallContext::Buffers& buffers = workspace->CallRoom().buffers;
  buffers.Clear();
  return buffers;
}

}  // namespace

CallContext::CallContext(Options options)
    : m_options(options), m_buffers(BuffersOf(options.workspace, m_own)) {}
CallContext::~CallContext() = default;

// Levels nest strictly: the depth is the count before this one, so at most one stack is missing.
// Each stack is held by pointer, so adding one leaves the outer levels' stacks where they are.
CallContext::Level::Level(CallContext& call) : m_call(call), m_depth(call.m_nLevel) {
  ++m_call.m_nLevel;
  auto& stacks = m_call.m_buffers.stacks;
  if (stacks.size() <= static_cast<std::size_t>(m_depth)) {
    stacks.push_back(std::make_unique<DepthStack>());
  }
  m_pStack = stacks[static_cast<std::size_t>(m_depth)].get();
  // Only records the result; the caller has to ask for it. Depths 0 to kNestingDepthHere pass. The
  // address test takes the machine stack to grow downwards, and a null limit turns it off.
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

// Returns the given view itself when nothing has to change, so that addresses keep matching the
// indexes and remembered keys; otherwise a view of a copy kept in the buffers. The cheapest test
// comes first: an index, then the latest normalised text, then a full scan.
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

// The nodes belong to the level's depth, so the next different text parsed at that depth replaces
// them. Asking again for the same address and length within one call reuses them without parsing.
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
    // The index stays for the rest of the call, so the nested parts of this text find it through
    // IndexHolding instead of building their own.
    index = m_buffers.indexes.emplace_back(std::make_unique<TextIndex>(text)).get();
  }
  stack.clear();
  // At most one node per character; a nested run parses a span into a few nodes, and ten
  // thousand such runs may be alive at once, so room for a few is enough.
  stack.reserve(level.Depth() == 0 ? std::min<std::size_t>(text.size() / 2 + 1, 12) : 4);
  ParseExpression(text, stack, index, m_buffers.parsing);
  room.parsed = text;
  room.call = m_buffers.call;
  return stack;
}

namespace {
// Up to this many values are searched one by one; the next one moves them all to the map.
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

// For a text already known the first value stays in force: the short list is searched from its
// start, and the map's emplace does not overwrite.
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

// Moves the results out of the nodes, so read them before listing. The returned number is the
// block's index, which a line's note can name to have the block written beneath it.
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
    // An upper bound on what WriteListing appends. At depth 2, with one-character brackets, a
    // 5-character expression and a 4-character result, it counts 1+5+1+4+3+2 = 16, of which 15 are
    // written.
    m_nListingLength += open.size() + expression.size() + close.size() + item.m_strResult.size() +
                        3 + static_cast<std::size_t>(depth) * (1 + breaks);
    if (m_nListingLength > kMaxListingLength) {
      // Stays set for the whole context: later blocks are still numbered but get no lines, and
      // WriteListing gives only its message.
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
    // The position moves on before a noted block is added below, because growing `pending` can
    // invalidate `current` and `next`. The outer block later resumes at its following line.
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

}  // namespace dervala
