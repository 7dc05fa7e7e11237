#pragma once

#include <string>

namespace dervala {

// The shortest text that reads back as the same double, whatever the process locale
// ("0.1", "1e+300", "-0"); "inf", "-inf" and "nan" for the values that are no number.
std::string RoundTripNumber(double value);

// `value` rounded to `digits` significant digits (1 to 17), in fixed or scientific
// notation as printf's "%g" chooses, whatever the process locale, and never "-0":
// "0.997495", "1.5e-05", "123457".
std::string SignificantNumber(double value, int digits);

}  // namespace dervala
