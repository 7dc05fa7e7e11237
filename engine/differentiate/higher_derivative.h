#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "differentiate.h"
#include "explanation.h"

namespace dervala {

// The highest order that the command line's --order takes.
inline constexpr int kMaxDerivativeOrder = 8;

// The derivative of order `order` (1 and up) as a user gets it who types each result back
// in and presses Differentiate again: order 1 is CalculateAndDifferentiate of `text`, each
// further order CalculateAndDifferentiate of the previous order's result. The calculation,
// the listings and the explanation are those of the last order. An order that fails ends
// the walk: its calculation, message and code are the result. With `earlier`, the results
// of the orders before the last one that was formed are appended there, lowest first.
// Every order is held to the engine's length limit, so any order ends in bounded time.
CalculatedDerivative CalculateAndDifferentiateTimes(std::string_view text, int order, bool simplify,
                                                    bool listings = true,
                                                    ExplainedDerivation* explanation = nullptr,
                                                    std::vector<std::string>* earlier = nullptr,
                                                    Workspace* workspace = nullptr);

// The same without the calculations: Differentiate applied `order` times.
std::string DifferentiateTimes(std::string_view text, int order, std::string* listing,
                               bool simplify, int* failure = nullptr,
                               ExplainedDerivation* explanation = nullptr,
                               Workspace* workspace = nullptr);

}  // namespace dervala
