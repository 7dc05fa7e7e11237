#pragma once

#include <cstddef>

namespace dervala {

// `work(k)` at every point of a block that has not failed yet, 0 or the point's failure,
// which is written into `codes`; `failed` says whether any point of the block has failed,
// before and after. Before any point has failed, no point needs to be looked up.
template <class Work>
void AtLivePoints(int* codes, std::size_t count, bool& failed, Work work) {
  if (!failed) {
    bool now = false;
    for (std::size_t k = 0; k < count; ++k) {
      if (const int code = work(k); code < 0) {
        codes[k] = code;
        now = true;
      }
    }
    failed = now;
    return;
  }
  for (std::size_t k = 0; k < count; ++k) {
    if (codes[k] == 0) {
      if (const int code = work(k); code < 0) {
        codes[k] = code;
      }
    }
  }
}

}  // namespace dervala
