#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dervala {

// What the clean-up reuses from one text to the next: a caller of many keeps one (the
// command line's batch does, in its Workspace).
struct SimplifyBuffers {
  std::vector<std::uint64_t> marks;
  std::vector<std::size_t> match;
  std::vector<std::size_t> open;
  std::vector<std::size_t> closingsAhead;
  std::string out;
};

// Tidies a result text for display: folds signs, drops doubled and needless brackets,
// factors of one and powers of one, in passes until a pass changes nothing. It never
// changes what the text means.
void SimplifyResult(std::string& text);
void SimplifyResult(std::string& text, SimplifyBuffers& buffers);

}  // namespace dervala
