#include "derivative_text.h"

#include <cstring>

namespace dervala {

// The text's size is known before it is written: the pieces are copied into their
// places, short ones without a call.
std::string Derivatives::Write(Id id) const {
  std::string text(Size(id), '\0');
  std::size_t at = 0;
  // Depth first, with an explicit list: a derivative nests as deep as its text.
  std::vector<Id>& pending = m_buffers.writing;
  pending.assign(1, id);
  while (!pending.empty()) {
    const Node& node = m_buffers.nodes[pending.back()];
    pending.pop_back();
    if (node.count == 0) {
      const std::string_view piece = node.text;
      if (at + piece.size() > text.size()) {
        text.resize(at + piece.size());  // never, while every join adds up its parts
      }
      char* const out = text.data() + at;
      if (piece.size() <= 4) {
        for (std::size_t k = 0; k < piece.size(); ++k) {
          out[k] = piece[k];
        }
      } else {
        std::memcpy(out, piece.data(), piece.size());
      }
      at += piece.size();
      continue;
    }
    for (std::uint32_t k = node.count; k-- > 0;) {
      pending.push_back(m_buffers.parts[node.first + k]);
    }
  }
  text.resize(at);
  return text;
}

// The joins on the way down to the piece that holds the first character are made anew,
// from the bottom up.
Derivatives::Id Derivatives::WithoutFirstCharacter(Id id) {
  struct Step {
    Id join;
    std::uint32_t part;  // the part the first character lies in
  };
  std::vector<Step> path;
  while (m_buffers.nodes[id].count != 0) {
    const Node& node = m_buffers.nodes[id];
    std::uint32_t k = 0;
    while (k + 1 < node.count && m_buffers.nodes[m_buffers.parts[node.first + k]].size == 0) {
      ++k;
    }
    path.push_back({id, k});
    id = m_buffers.parts[node.first + k];
  }
  Id replaced = Text(m_buffers.nodes[id].text.substr(1));
  std::vector<Id> ids;
  for (auto step = path.rbegin(); step != path.rend(); ++step) {
    const Node node = m_buffers.nodes[step->join];
    ids.assign(m_buffers.parts.begin() + node.first,
               m_buffers.parts.begin() + node.first + node.count);
    ids[step->part] = replaced;
    // One character less; the first is that of the first part that is not empty now.
    char first = '\0';
    for (const Id part : ids) {
      if (m_buffers.nodes[part].size > 0) {
        first = m_buffers.nodes[part].firstCharacter;
        break;
      }
    }
    replaced = Add(ids.data(), ids.size(), node.size - 1, first,
                   node.size == 1 ? '\0' : node.lastCharacter);
  }
  return replaced;
}

}  // namespace dervala
