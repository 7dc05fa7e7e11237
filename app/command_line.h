#pragma once

namespace dervala {

// The command-line mode: dervala calc|diff|eval|simplify|plot ... ; returns the exit status
// (0 every input succeeded, 1 some calculation failed, 2 usage error).
int RunCommandLine(int argc, char* argv[]);

}  // namespace dervala
