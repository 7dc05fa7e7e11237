#include "derivative_text.h"

#include <cstring>

namespace dervala {

// The size is known before writing, so pieces are copied into place. The joins on the way down
// are kept on a list of their own, since a derivative nests as deep as its text.
std::string Derivatives::Write(Id id) const {
  std::string text(Size(id), '\0');
  std::size_t at = 0;
  const auto write = [&](std::string_view piece) {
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
  };
  const std::vector<Node>& nodes = m_buffers.nodes;
  const std::vector<Id>& parts = m_buffers.parts;
  auto& joins = m_buffers.writing;
  joins.clear();
  const Node& whole = nodes[id];
  if (whole.count == 0) {
    write(whole.text);
  } else {
    joins.emplace_back(whole.first, whole.first + whole.count);
  }
  while (!joins.empty()) {
    auto& [next, end] = joins.back();
    if (next == end) {
      joins.pop_back();
      continue;
    }
    const Node& node = nodes[parts[next++]];
    if (node.count == 0) {
      write(node.text);
    } else {
      joins.emplace_back(node.first, node.first + node.count);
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
