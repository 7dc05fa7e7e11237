#include <string_view>

#include "command_line.h"
#include "window_program.h"

// The commands work here, with the engine alone; the window and `dervala plot`, which need
// Qt, are the window program's.
int main(int argc, char* argv[]) {
  if (argc == 1 || std::string_view(argv[1]) == "plot") {
    return dervala::RunWindowProgram(argc, argv);
  }
  return dervala::RunCommandLine(argc, argv);
}
