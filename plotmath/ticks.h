#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The round grid of the modern drawing: lines at multiples of 1, 2 or 5 times a power of
// ten, labels with as many decimals as their step needs. Pure functions.
namespace dervala {

// The step of 1, 2 or 5 times a power of ten nearest to span / count (nearest as a ratio),
// for a finite span other than 0 (its sign is ignored); 0 when there is none.
double RoundStep(double span, double count);

// The next round step above `step` that is a whole multiple of it (1 -> 2 -> 5 -> 10, but
// 2 -> 10, since 5 is no multiple of 2).
double CoarserRoundStep(double step);

// The decimals that labels `step` apart need: none for 1 and more, k for 10^-k, 2*10^-k
// and 5*10^-k.
int StepDecimals(double step);

// The multiples of `step` between `from` and `to` (in either order, ends included), from
// `from` on. Each is a whole number times the step, and the one at 0 is exactly 0. Empty
// when there would be more than `most` of them.
std::vector<double> TickValues(double from, double to, double step, int most = 200);

// `value` with `decimals` decimals and a decimal point; a value that rounds to zero is
// written without a sign ("0", never "-0").
std::string TickLabel(double value, int decimals);

// How the labels of one axis are written: with a point and `decimals` decimals, or, where
// that would be long, each in its own power of ten with the decimals that the step needs
// beside it (`stepExponent` is the step's power of ten): "5e25", "1.5e26", never "0.5e26".
struct TickFormat {
  int decimals = 0;
  bool scientific = false;
  int exponent = 0;  // of the largest label
  int stepExponent = 0;
};
// The format of labels `step` apart whose largest size is `largest`: fixed, with the
// decimals the step needs, for sizes from 0.0001 to below 10^9 (and for 0 alone); else
// scientific: "2.5e9", "8e27", "5e-13".
TickFormat TickFormatFor(double step, double largest);
// The same with one decimal more, for a position between the labels (the readout).
TickFormat FinerTickFormat(TickFormat format);
// A label of the grid: 0 is "0" in either notation, never "0.0".
std::string TickLabel(double value, const TickFormat& format);
// A position between the labels (the readout): as a label, but 0 keeps its decimals, which
// tell how finely it is known.
std::string ReadoutLabel(double value, const TickFormat& format);
// The format of the labels at the multiples of `step` between `from` and `to`.
TickFormat TickFormatOf(double from, double to, double step);

// The step of the labels among lines `step` apart, `pixelsPerStep` pixels from each other:
// the step itself or the first coarser round step at which the widest label (as `measure`
// gives it, in pixels, for a text) and `gap` pixels fit between neighbouring labels. The
// labels then stand at multiples of the returned step, in TickFormatOf its step.
double LabelStep(double from, double to, double step, double pixelsPerStep, int gap,
                 const std::function<int(std::string_view)>& measure);

}  // namespace dervala
