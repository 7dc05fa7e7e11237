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
// its listing block in `note` when the call writes listings, and returns 0 or a code.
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
