#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "calculate.h"
#include "call_context.h"
#include "language/language.h"

namespace dervala {

// The start and the end that the calculation and the differentiation drivers share: the
// length check, a context for the call, the listing written out, the message of a
// failure, the clean-up of a result and its own length check: a result longer than the
// limit fails as a text that long does, so that every result is accepted as input again.
// `run(call, out, note)` is the driver's own run: it appends its result to `out`, numbers
// its listing block in `note` when one is given, and returns 0 or a code. The call's
// containers come from `workspace` when one is given; `parameters`, when given, are the
// names that the call's derivatives take as constants.
template <class Run>
std::string RunDriver(std::string_view text, std::string* listing, bool simplify,
                      bool rememberValues, int* failure, Workspace* workspace,
                      const Parameters* parameters, Run&& run) {
  int code = 0;
  std::string result;
  if (text.size() > kMaxExpressionLength) {
    code = kTooLong;
  } else {
    result = RunCall(text, {listing != nullptr, rememberValues, workspace, parameters},
                     [&](CallContext& call) {
                       std::string out;
                       std::int32_t block = -1;
                       code = run(call, out, listing != nullptr ? &block : nullptr);
                       if (block >= 0) {
                         call.WriteListing(block, *listing);
                       }
                       return out;
                     });
  }
  if (code == 0 && simplify) {
    if (workspace != nullptr) {
      SimplifyResult(result, workspace->Simplify());
    } else {
      SimplifyResult(result);
    }
  }
  if (code == 0 && result.size() > kMaxExpressionLength) {
    code = kTooLong;
  }
  if (code < 0) {
    result = ErrorText(code);
  }
  if (failure != nullptr) {
    *failure = code;
  }
  return result;
}

}  // namespace dervala
