#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "portable_numbers.h"

// What every engine call is held to, in any room: input limits, failure codes, the guard that
// keeps deep nesting off the machine stack, and portable number conversions. Uses no other room.
namespace dervala {

// Limits that keep any input from exhausting time or memory. Each call or bracketed group is a
// nested run on the machine stack, and a text of the longest length nests at most half as deep
// as it is long, so only the measured stack, never the depth limit, can stop it.
inline constexpr std::size_t kMaxExpressionLength = 100'000;
inline constexpr int kMaxNestingDepth = 50'000;
// The deepest nesting that runs here. WebAssembly uses the browser's stack, about a megabyte
// no page can enlarge or measure; at some 500 bytes a run, 2,000 levels fit: half of that.
#ifdef __EMSCRIPTEN__
inline constexpr int kNestingDepthHere = 1'000;
#else
inline constexpr int kNestingDepthHere = kMaxNestingDepth;
#endif
// A listing that would be longer than this is replaced by a line that says so.
inline constexpr std::size_t kMaxListingLength = 10'000'000;
// The functions that one plot draws side by side, in the window and in `dervala plot`.
inline constexpr std::size_t kMaxPlotFunctions = 16;

// Calculation codes: 0 is success, failures are negative.
inline constexpr int kInvalidArgument = -1;
inline constexpr int kDivideByZero = -2;
inline constexpr int kNotNumeric = -3;
inline constexpr int kTooLong = -4;
inline constexpr int kTooDeep = -5;
// A value too large for a double, or one that is not a number, where a calculation would
// write it as text.
inline constexpr int kOverflow = -6;

// The message shown for a calculation code.
std::string ErrorText(int code);

// What the programs return, the command line and the window program alike.
inline constexpr int kSuccess = 0;
inline constexpr int kSomeInputFailed = 1;  // a calculation failed, or a file was not written
inline constexpr int kUsageError = 2;

// Where the caller's frame stands on the machine stack, which grows down: a nested run
// whose frame stands below its call's limit would risk overflowing it.
inline const char* FrameAddress() {
#if defined(_MSC_VER)
  return static_cast<const char*>(_AddressOfReturnAddress());
#else
  return static_cast<const char*>(__builtin_frame_address(0));
#endif
}

// Whether a call on `text` may nest deeper than a thread's ordinary stack allows: every
// nested run strips at least one "(" from its text.
bool MayNestDeeply(std::string_view text);

// Runs `work(argument, limit)` on a thread whose stack holds kMaxNestingDepth nested runs,
// `limit` being the lowest frame address they may reach; returns once it has finished.
void RunOnLargeStack(void (*work)(void* argument, const char* limit), void* argument);

}  // namespace dervala
