#pragma once

namespace dervala {

// Starts the window and returns when it closes.
int RunApplication(int argc, char* argv[]);

}  // namespace dervala
