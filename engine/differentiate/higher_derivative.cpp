/*
 * Repeats differentiation by feeding each order's result back in as the text of the next, with or
 * without a calculation before each pass. Both loops stop at the first failing order and return
 * what that order gave.
 */
#include "differentiate.h"

#include <utility>

namespace dervala {

CalculatedDerivative CalculateAndDifferentiateTimes(std::string_view text, int order, bool simplify,
                                                    bool listings, ExplainedDerivation* explanation,
                                                    std::vector<std::string>* earlier,
                                                    Workspace* workspace,
                                                    const Parameters* parameters) {
  // Listings and explanations are formed for the last order only.
  const auto last = [&](int k) { return k == order; };
  // Order 1 runs outside the loop, so an order below 1 still gives the first derivative, without
  // listings or explanation.
  CalculatedDerivative formed = CalculateAndDifferentiate(
      text, simplify, listings && last(1), last(1) ? explanation : nullptr, workspace, parameters);
  for (int k = 2; k <= order && formed.failure == 0; ++k) {
    std::string previous = std::move(formed.derivative);
    formed = CalculateAndDifferentiate(previous, simplify, listings && last(k),
                                       last(k) ? explanation : nullptr, workspace, parameters);
    // Moved only after the call that reads it, even if that call failed: when order 2 of 3 fails,
    // f′ is still appended.
    if (earlier != nullptr) {
      earlier->push_back(std::move(previous));
    }
  }
  // An order that fails before the last was never handed the explanation, so the caller's old
  // steps would otherwise remain.
  if (formed.failure != 0 && explanation != nullptr) {
    *explanation = {};
  }
  return formed;
}

std::string DifferentiateTimes(std::string_view text, int order, std::string* listing,
                               bool simplify, int* failure, ExplainedDerivation* explanation,
                               Workspace* workspace, const Parameters* parameters) {
  int code = 0;
  std::string derivative(text);
  // With order 0 the loop is skipped and the text comes back unchanged.
  for (int k = 1; k <= order && code == 0; ++k) {
    const bool last = k == order;
    derivative = Differentiate(derivative, last ? listing : nullptr, simplify, &code,
                               last ? explanation : nullptr, workspace, parameters);
  }
  if (code != 0 && explanation != nullptr) {
    *explanation = {};
  }
  if (failure != nullptr) {
    *failure = code;
  }
  return derivative;
}

}  // namespace dervala
