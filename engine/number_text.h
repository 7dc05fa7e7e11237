#pragma once

#include <string>

namespace dervala {

// The shortest text that reads back as the same double, whatever the process locale
// ("0.1", "1e+300", "-0"); "inf", "-inf" and "nan" for the values that are no number.
std::string RoundTripNumber(double value);

}  // namespace dervala
