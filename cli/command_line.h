#pragma once

namespace dervala {

// dervala calc|diff|eval|simplify ... ; returns the exit status (0 every input succeeded,
// 1 some calculation failed, 2 usage error).
int RunCommandLine(int argc, char* argv[]);

}  // namespace dervala
