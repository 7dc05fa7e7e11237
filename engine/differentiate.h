#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "expression_stack.h"

namespace dervala {

// The derivative of `text` with respect to x, with its step listing appended to
// `listing`. Only texts that are too long or nested too deeply fail: the result is then
// the message and, when `failure` is given, the code is stored there (0 on success).
std::string Differentiate(std::string_view text, std::string& listing, bool simplify,
                          int* failure = nullptr);

// The derivative of the sub-expression at `cursor`; advances the cursor past it.
// Returns 0 or a negative code; the derivative goes to `derivative`.
int DifferentiateStack(ExpressionStack& stack, std::size_t& cursor, std::string& derivative);

}  // namespace dervala
