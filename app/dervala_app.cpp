#include "dervala_app.h"

#include "command_line.h"

namespace dervala {

int RunApplication(int, char*[]) {
  char program[] = "dervala";
  char help[] = "--help";
  char* arguments[] = {program, help, nullptr};
  return RunCommandLine(2, arguments);
}

}  // namespace dervala
