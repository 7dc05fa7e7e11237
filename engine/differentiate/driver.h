#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "calculate.h"
#include "call_context.h"
#include "language/language.h"

namespace dervala {

// What the calculation and differentiation drivers share: the length check, the call's
// context, the listing, the failure's message and the clean-up. A result longer than the limit
// fails, so every result is accepted as input again. `run(call, out, note)` appends to `out`,
// numbers its listing block in `note`, and returns 0 or a code.
template <class Run>
FormedText RunDriver(std::string_view text, bool simplify, CallContext::Options options,
                     Run&& run) {
  FormedText formed;
  int& code = formed.failure;
  if (text.size() > kMaxExpressionLength) {
    code = kTooLong;
  } else {
    formed.text = RunCall(text, options, [&](CallContext& call) {
      std::string out;
      std::int32_t block = -1;
      code = run(call, out, options.listings ? &block : nullptr);
      if (block >= 0) {
        call.WriteListing(block, formed.listing);
      }
      return out;
    });
  }
  if (code == 0 && simplify) {
    if (options.workspace != nullptr) {
      SimplifyResult(formed.text, options.workspace->Simplify());
    } else {
      SimplifyResult(formed.text);
    }
  }
  if (code == 0 && formed.text.size() > kMaxExpressionLength) {
    code = kTooLong;
  }
  if (code < 0) {
    formed.text = ErrorText(code);
  }
  return formed;
}

}  // namespace dervala
