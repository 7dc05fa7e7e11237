#pragma once

#include <string>

namespace dervala {

// Tidies a result text for display: folds signs, drops doubled and needless brackets,
// factors of one and powers of one, in passes until a pass changes nothing. It never
// changes what the text means.
void SimplifyResult(std::string& text);

}  // namespace dervala
