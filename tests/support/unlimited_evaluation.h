#pragma once

#include <string_view>

#include "calculate.h"
#include "call_context.h"

namespace dervala {

// EvaluateAt's value of a text without its length limit: what the substituted text of a
// long expression stands for, which the prepared evaluator gives without writing it.
inline int EvaluateAtAnyLength(std::string_view text, double& value) {
  return RunCall(text, {},
                 [&](CallContext& call) { return calculation::Evaluate(call, text, value); });
}

}  // namespace dervala
