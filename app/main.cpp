#include "command_line.h"
#include "dervala_app.h"

// With a command the program works on the command line and needs no display; without
// one it opens the window.
int main(int argc, char* argv[]) {
  if (argc > 1) {
    return dervala::RunCommandLine(argc, argv);
  }
  return dervala::RunApplication(argc, argv);
}
