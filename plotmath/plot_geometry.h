#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Mapping between pixels and values of the plot window, and the label formats. Pure
// functions, so that the tests check them without a window.
namespace dervala {

// x of pixel column j of a client area `width` wide.
double XOfColumn(double minX, double maxX, int column, int width);
// x of the columns first to last.
std::vector<double> ColumnXs(double minX, double maxX, int first, int last, int width);
// The column of an x value, or none when it is not a finite 32-bit number.
std::optional<int> ColumnOfX(double x, double minX, double maxX, int width);
// The row of a value, or none when it is not a finite 32-bit number (a zero `maxY`).
std::optional<int> RowOfValue(double value, double maxY, int height);
// The value shown at a row.
double ValueOfRow(int row, double maxY, int height);

// The printf format for labels `step` apart: "%.0f" for whole steps, otherwise as many
// decimals as reach the first nonzero digit of the fraction ("%.<n>f", n at most 32).
std::string LabelFormat(double step);
// `value` written with a format made by LabelFormat, with a decimal point whatever the
// locale; an empty format writes nothing.
std::string FormatLabel(std::string_view format, double value);

}  // namespace dervala
