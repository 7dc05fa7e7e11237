#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dervala {

// The window and `dervala plot` live in a program of their own, so that the commands that
// need no window load no window system. Returns 2 with a message when it cannot be started.

// Starts the window: on POSIX the process becomes the window program; elsewhere it waits
// for it and returns its exit status.
int RunWindowProgram();

// Runs the window program with `arguments` after its name and `input` on its standard
// input, waits for it and returns its exit status (128 and the signal's number when a
// signal ended it).
int RunWindowProgram(const std::vector<std::string>& arguments, std::string_view input);

}  // namespace dervala
