#include "standard_input.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace dervala {
namespace {

long ReadStandardInput(char* buffer, std::size_t size) {
#ifdef _WIN32
  return _read(0, buffer, static_cast<unsigned>(size));
#else
  ssize_t read = 0;
  // A signal can interrupt the read before any data arrives; that is not the end of the input.
  do {
    read = ::read(0, buffer, size);
  } while (read < 0 && errno == EINTR);
  return static_cast<long>(read);
#endif
}

}  // namespace

StandardInputLines::StandardInputLines() : m_source(ReadStandardInput) {}

bool StandardInputLines::Next(std::string& line) {
  line.clear();
  for (;;) {
    // What was read before holds no line break after the line's start: only what came
    // since is searched, so that a long line costs its length, not its square.
    const std::size_t end = m_strBuffer.find('\n', std::max(m_nStart, m_nSearched));
    if (end != std::string::npos) {
      line.assign(m_strBuffer, m_nStart, end - m_nStart);
      m_nStart = end + 1;
      m_nSearched = m_nStart;
      break;
    }
    m_nSearched = m_strBuffer.size();
    if (m_bEnded) {
      if (m_nStart >= m_strBuffer.size()) {
        return false;
      }
      line.assign(m_strBuffer, m_nStart);
      m_nStart = m_strBuffer.size();
      break;
    }
    m_strBuffer.erase(0, m_nStart);
    m_nSearched -= m_nStart;
    m_nStart = 0;
    std::fflush(stdout);
    std::array<char, 1 << 16> chunk;
    const long read = m_source(chunk.data(), chunk.size());
    if (read <= 0) {
      m_bEnded = true;
    } else {
      m_strBuffer.append(chunk.data(), static_cast<std::size_t>(read));
    }
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return true;
}

}  // namespace dervala
