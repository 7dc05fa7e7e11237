#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "binding.h"

namespace dervala {

// What the parser asks of a long text, worked out once: nested groups parse spans of one
// text, and without it a text nested ten thousand deep costs ten thousand scans of itself.
// A character is outside brackets of a span when its depth equals the depth at the span's
// end, so the rightmost operator per group at each boundary's depth answers any span.
class TextIndex {
 public:
  explicit TextIndex(std::string_view text);

  // Whether `part` lies inside the indexed text (as a view into the same characters).
  bool Holds(std::string_view part) const;
  // FindOperator(part) for a part that the index holds.
  int FindOperator(std::string_view part) const;
  // Where the ")" that closes the "(" at `open` stands, or nullptr when none does.
  const char* Closing(const char* open) const;
  // Whether `part` holds a "--" or a "+-": a part of a normal text with neither is normal.
  bool HasSignPair(std::string_view part) const;

 private:
  std::size_t Offset(const char* at) const { return static_cast<std::size_t>(at - m_text.data()); }

  static constexpr std::int32_t kNone = -1;
  std::string_view m_text;
  std::vector<std::int32_t> m_closing;                               // per position, for "(" only
  std::array<std::vector<std::int32_t>, kOperatorGroups> m_nearest;  // per boundary and group
  std::vector<std::int32_t> m_signPairs;  // pairs starting before a position
};

}  // namespace dervala
