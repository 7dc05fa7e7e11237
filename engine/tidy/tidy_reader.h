#pragma once

#include <string_view>
#include <vector>

#include "tidy_algebra.h"
#include "tidy_check.h"
#include "tidy_domain.h"

namespace dervala::tidy {

// The node of a result text, read as the engine reads it: normalised, split by the
// engine's own parser, each call's inside read again the way a nested run reads it.
// Appends to `restrictions` what the text asks of x to have a value (each divisor is not
// 0, each square root's inside is above 0, ...), before any rewrite could hide it.
// Returns -1 for a text the algebra has no node for: a leaf that is no number, name or
// call, such as "2x", or a call with text after its closing bracket.
// The text's operations are recorded in `magnitudes` as they are read.
NodeId ReadText(Algebra& algebra, std::string_view text, std::vector<Restriction>& restrictions,
                Magnitudes& magnitudes);

}  // namespace dervala::tidy
