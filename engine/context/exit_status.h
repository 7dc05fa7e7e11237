#pragma once

// What the programs return, the command line and the window program alike.
namespace dervala {

inline constexpr int kSuccess = 0;
inline constexpr int kSomeInputFailed = 1;  // a calculation failed, or a file was not written
inline constexpr int kUsageError = 2;

}  // namespace dervala
