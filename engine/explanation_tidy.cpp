#include "explained_lines.h"

namespace dervala {

// The explanation in main steps ends here with the tidy form of the result and the
// tidying steps it took ("cancel 2", "x^1 = x"), once the engine forms tidy forms; until
// then nothing follows the last step.
std::vector<ExplainedLine> TidyEnding(std::string_view /*result*/) { return {}; }

}  // namespace dervala
