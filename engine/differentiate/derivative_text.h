#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "language/language.h"
#include "text_pool.h"

namespace dervala {

// Derivatives as pieces of text joined without copying and written out once at the end:
// copying at every level of a nested text would cost the square of the depth. Every piece
// views a text that lives as long as the call.
class Derivatives {
 public:
  using Id = std::uint32_t;

  // One part of a join: a derivative or a text.
  struct Part {
    Part() : id(kText) {}
    Part(Id derivative) : id(derivative) {}                   // NOLINT: parts are written as either
    Part(std::string_view piece) : id(kText), text(piece) {}  // NOLINT
    Part(const char* piece) : id(kText), text(piece) {}       // NOLINT
    Id id;
    std::string_view text;
  };

  // A text, or a join of other nodes.
  struct Node {
    std::string_view text;  // a piece, when count is 0
    std::uint32_t first;    // the parts, in the store's list of parts
    std::uint32_t count;
    std::uint32_t size;
    char firstCharacter;  // of the text, or 0 when it is empty
    char lastCharacter;
  };
  // What a store fills: a caller that forms derivative after derivative keeps them, and
  // their room, from one store to the next.
  struct Buffers {
    std::vector<Node> nodes;
    std::vector<Id> parts;
    TextPool kept;
    // Write's joins on the way down: for each, the next of its parts and the end of them.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> writing;
  };

  // A store over `buffers`, which it empties.
  explicit Derivatives(Buffers& buffers) : m_buffers(buffers) {
    m_buffers.nodes.clear();
    m_buffers.parts.clear();
    m_buffers.kept.Clear();
  }
  Derivatives(const Derivatives&) = delete;
  Derivatives& operator=(const Derivatives&) = delete;

  Id Text(std::string_view text) {
    const char first = text.empty() ? '\0' : text.front();
    const char last = text.empty() ? '\0' : text.back();
    m_buffers.nodes.push_back({text, 0, 0, static_cast<std::uint32_t>(text.size()), first, last});
    return static_cast<Id>(m_buffers.nodes.size() - 1);
  }
  // A text the store keeps for as long as it lives.
  Id Keep(std::string_view text) {
    std::string& kept = m_buffers.kept.Next();
    kept = text;
    return Text(kept);
  }
  Id Join(std::initializer_list<Part> parts) { return Join(parts.begin(), parts.size()); }
  // A join of pieces collected one by one.
  Id Join(const Part* parts, std::size_t count) {
    std::array<Id, kMostParts> ids;  // each written before it is read
    std::uint32_t size = 0;
    char first = '\0';
    char last = '\0';
    for (std::size_t k = 0; k < count; ++k) {
      Id id = parts[k].id == kText ? Text(parts[k].text) : parts[k].id;
      // A "+" right after a glued operator or sign would read as an empty operand ("-+2" is -0+2):
      // it goes, as normalisation folds signs, so "-" and "+2" make "-2".
      if (m_buffers.nodes[id].size > 0 && m_buffers.nodes[id].firstCharacter == '+' &&
          OperatorGroup(last) >= 0) {
        id = WithoutFirstCharacter(id);
      }
      const Node& part = m_buffers.nodes[id];
      if (part.size > 0) {
        first = size == 0 ? part.firstCharacter : first;
        last = part.lastCharacter;
        size += part.size;
      }
      ids[k] = id;
    }
    return Add(ids.data(), count, size, first, last);
  }
  // The most parts a join has: a template's pieces, "D", "U" and a sign.
  static constexpr std::size_t kMostParts = 32;

  std::size_t Size(Id id) const { return m_buffers.nodes[id].size; }
  bool IsZero(Id id) const { return Size(id) == 1 && m_buffers.nodes[id].firstCharacter == '0'; }

  std::string Write(Id id) const;

 private:
  static constexpr Id kText = ~Id{0};

  // The join of parts that are final, whose size and edge characters are known.
  Id Add(const Id* ids, std::size_t count, std::uint32_t size, char first, char last) {
    const auto start = static_cast<std::uint32_t>(m_buffers.parts.size());
    m_buffers.parts.insert(m_buffers.parts.end(), ids, ids + count);
    m_buffers.nodes.push_back({{}, start, static_cast<std::uint32_t>(count), size, first, last});
    return static_cast<Id>(m_buffers.nodes.size() - 1);
  }

  // The derivative without its first character.
  Id WithoutFirstCharacter(Id id);

  Buffers& m_buffers;
};

}  // namespace dervala
