#pragma once

#include <string_view>

// Internal to the engine: the checks every entry point makes before it parses a text.
namespace dervala {

// 0, or kTooLong / kTooDeep for a text that would take too long or nest the engine's
// recursion too deeply. Every function call and bracketed group costs one nested run of
// an entry point, so the bracket depth bounds the recursion.
int CheckInput(std::string_view text);
// The same check, telling in the same scan whether NormalizeExpression would leave the
// text as it is (no blank, no upper-case letter, no "--", no "+-"): the arguments that a
// point evaluation meets are parts of a normalised text and need no copy.
int CheckInput(std::string_view text, bool& normalized);

// Counts the nested runs of the entry points on this thread. The bracket check above
// bounds them for every text the parser splits as usual; the counter makes the bound
// hold for any text.
class NestingGuard {
 public:
  NestingGuard();
  ~NestingGuard();
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
  bool Exceeded() const;
};

}  // namespace dervala
