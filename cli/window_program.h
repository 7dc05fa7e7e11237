#pragma once

namespace dervala {

// The window and `dervala plot` live in a program of their own, so that the commands that
// need no window load no window system. Runs that program with this program's arguments
// (argv[0] replaced) and returns its exit status; on POSIX the process becomes that
// program. Returns 2 with a message when it cannot be started.
int RunWindowProgram(int argc, char* argv[]);

}  // namespace dervala
