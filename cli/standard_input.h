#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dervala {

// The lines of standard input, without "\n" or "\r\n"; a last line without a break counts.
// Output is flushed before waiting for more input, so a line-by-line feeder gets each answer
// at once while a file is answered in large writes.
class StandardInputLines {
 public:
  // Where the bytes come from: up to `size` of them into `buffer`; returns how many, 0 at
  // the end, negative for an error (which ends the input too).
  using Source = std::function<long(char* buffer, std::size_t size)>;

  StandardInputLines();  // standard input
  explicit StandardInputLines(Source source) : m_source(std::move(source)) {}

  bool Next(std::string& line);

 private:
  Source m_source;
  std::string m_strBuffer;
  std::size_t m_nStart = 0;
  std::size_t m_nSearched = 0;  // the buffer up to here holds no line break after m_nStart
  bool m_bEnded = false;
};

// `handle(expression)` for each expression of a command in turn, and for "-" each line of
// standard input.
template <class Handle>
void ForEachExpression(const std::vector<std::string>& expressions, Handle&& handle) {
  for (const std::string& word : expressions) {
    if (word != "-") {
      handle(word);
      continue;
    }
    StandardInputLines lines;
    std::string line;
    while (lines.Next(line)) {
      handle(line);
    }
  }
}

}  // namespace dervala
