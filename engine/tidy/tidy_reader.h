#pragma once

#include <string_view>
#include <vector>

#include "tidy_algebra.h"
#include "tidy_check.h"
#include "tidy_domain.h"

namespace dervala::tidy {

// The node of a result text, read by the engine's own parser. Appends to `restrictions` what
// it asks of x to have a value, before a rewrite can hide it, and records its operations in
// `magnitudes`. -1 for a text with no node ("2x", or text after a call's bracket).
NodeId ReadText(Algebra& algebra, std::string_view text, std::vector<Restriction>& restrictions,
                Magnitudes& magnitudes);

}  // namespace dervala::tidy
