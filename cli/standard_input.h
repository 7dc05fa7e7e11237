#pragma once

#include <cstddef>
#include <string>

namespace dervala {

// The lines of standard input, without their "\n" or "\r\n"; a last line without a line
// break counts too. Before it waits for more input, the output written so far is flushed,
// so a program that feeds one line at a time gets each answer at once, while a file is
// answered in large writes.
class StandardInputLines {
 public:
  bool Next(std::string& line);

 private:
  std::string m_strBuffer;
  std::size_t m_nStart = 0;
  bool m_bEnded = false;
};

}  // namespace dervala
