#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Mapping between pixels and values of the plot window, and the label formats. Pure
// functions, so that the tests check them without a window.
namespace dervala {

// The decimals with which the plot writes x into a text that has no prepared program: the
// specified drawing fits y with kFitDecimals, and every drawing draws and traces its curves
// with kDrawingDecimals, which read back as x itself.
inline constexpr int kFitDecimals = 6;
inline constexpr int kDrawingDecimals = 32;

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

// One notch of the wheel, or "+" and "-", zoom by this factor: in to 4/5 of the width,
// out to 5/4 of it.
inline constexpr double kZoomStep = 1.25;
// These zooms go no narrower than kNarrowestZoom, nor than kNarrowestShare of the larger
// end's size, where the labels need ten digits and neighbouring columns still lie many
// doubles apart; and no wider than kWidestZoom, where labels still read as numbers. The
// band and the options dialog set any range.
inline constexpr double kNarrowestZoom = 1e-6;
inline constexpr double kNarrowestShare = 1e-9;
inline constexpr double kWidestZoom = 1e9;
// A width that these zooms may go to around these ends.
bool ZoomWidthAllowed(double minX, double maxX);

}  // namespace dervala
