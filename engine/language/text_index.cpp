#include "text_index.h"

#include "expression_stack.h"

namespace dervala {

namespace {

bool IsSign(char c) { return c == '+' || c == '-'; }

// The operator group of the character at `k`, or -1: a "+" or "-" right after one of
// "*/^%" is a sign whatever the span; one at the start of a span is left to the lookup.
int GroupAt(std::string_view text, std::size_t k) {
  const int group = OperatorGroup(text[k]);
  return group == 0 && k > 0 && SignMayFollow(text[k - 1]) ? -1 : group;
}

}  // namespace

TextIndex::TextIndex(std::string_view text) : m_text(text), m_closing(text.size(), kNone) {
  const std::size_t size = text.size();
  // The depth before each position, and its range.
  std::vector<std::int32_t> depth(size + 1, 0);
  std::int32_t lowest = 0;
  std::int32_t highest = 0;
  std::vector<std::int32_t> open;
  for (std::size_t k = 0; k < size; ++k) {
    std::int32_t next = depth[k];
    if (text[k] == '(') {
      open.push_back(static_cast<std::int32_t>(k));
      ++next;
    } else if (text[k] == ')') {
      if (!open.empty()) {
        m_closing[static_cast<std::size_t>(open.back())] = static_cast<std::int32_t>(k);
        open.pop_back();
      }
      --next;
    }
    depth[k + 1] = next;
    lowest = next < lowest ? next : lowest;
    highest = next > highest ? next : highest;
  }
  // For each boundary, the last operator of each group so far at the boundary's depth.
  const auto levels = static_cast<std::size_t>(highest - lowest + 1);
  std::array<std::vector<std::int32_t>, kOperatorGroups> lastAtDepth;
  for (std::size_t group = 0; group < lastAtDepth.size(); ++group) {
    lastAtDepth[group].assign(levels, kNone);
    m_nearest[group].resize(size + 1);
  }
  m_signPairs.resize(size + 1, 0);
  for (std::size_t k = 0; k <= size; ++k) {
    const auto level = static_cast<std::size_t>(depth[k] - lowest);
    for (std::size_t group = 0; group < m_nearest.size(); ++group) {
      m_nearest[group][k] = lastAtDepth[group][level];
    }
    if (k == size) {
      break;
    }
    if (const int group = GroupAt(text, k); group >= 0) {
      lastAtDepth[static_cast<std::size_t>(group)][level] = static_cast<std::int32_t>(k);
    }
    const bool pair = k + 1 < size && text[k + 1] == '-' && IsSign(text[k]);
    m_signPairs[k + 1] = m_signPairs[k] + (pair ? 1 : 0);
  }
}

bool TextIndex::Holds(std::string_view part) const {
  return part.data() >= m_text.data() && part.data() + part.size() <= m_text.data() + m_text.size();
}

int TextIndex::FindOperator(std::string_view part) const {
  const auto start = static_cast<std::int32_t>(Offset(part.data()));
  const std::size_t end = Offset(part.data()) + part.size();
  // A sign as the part's first character is no operator, and nothing of its group lies
  // further left inside the part.
  if (const std::int32_t sum = m_nearest[0][end]; sum > start) {
    return sum - start;
  }
  for (std::size_t group = 1; group < m_nearest.size(); ++group) {
    if (const std::int32_t found = m_nearest[group][end]; found >= start) {
      return found - start;
    }
  }
  return -1;
}

const char* TextIndex::Closing(const char* open) const {
  const std::int32_t closing = m_closing[Offset(open)];
  return closing == kNone ? nullptr : m_text.data() + closing;
}

bool TextIndex::HasSignPair(std::string_view part) const {
  if (part.size() < 2) {
    return false;
  }
  const std::size_t start = Offset(part.data());
  // Pairs that start at start .. start + size - 2.
  return m_signPairs[start + part.size() - 1] - m_signPairs[start] > 0;
}

}  // namespace dervala
