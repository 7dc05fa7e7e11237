#include "command_line.h"

#include <cstdio>

namespace dervala {

int RunCommandLine(int, char*[]) {
  std::puts("usage: dervala calc|diff|eval|simplify|plot EXPR...");
  return 2;
}

}  // namespace dervala
