#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace dervala {

// Texts that stay put while more are added and keep their room between uses, so a refilled
// pool stops asking the allocator for memory.
class TextPool {
 public:
  // An empty text of the pool, for the caller to fill.
  std::string& Next() {
    if (m_nUsed == m_vTexts.size()) {
      m_vTexts.push_back(std::make_unique<std::string>());
    }
    std::string& text = *m_vTexts[m_nUsed++];
    text.clear();
    return text;
  }
  // Every text is free again; none gives its room back.
  void Clear() { m_nUsed = 0; }

 private:
  std::vector<std::unique_ptr<std::string>> m_vTexts;  // each text has a place of its own
  std::size_t m_nUsed = 0;
};

}  // namespace dervala
