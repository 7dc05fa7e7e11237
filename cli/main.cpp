#include "command_line.h"
#include "window_program.h"

// The commands work here, with the engine alone; the window, and the drawing of what
// `dervala plot` asks for, which need Qt, are the window program's.
int main(int argc, char* argv[]) {
  if (argc == 1) {
    return dervala::RunWindowProgram();
  }
  return dervala::RunCommandLine(argc, argv);
}
