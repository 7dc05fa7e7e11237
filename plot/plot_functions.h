#pragma once

#include <QColor>
#include <cstddef>
#include <string>

#include "context/context.h"
#include "readout.h"

// The functions that one plot shows side by side: how many it takes, what each is called
// and how its curves look.
namespace dervala {

// "Add to plot" takes functions up to this many, the first included.
inline constexpr std::size_t kMaxFunctions = kMaxPlotFunctions;

// What the list under the plot lets a user choose for each function.
struct FunctionChoices {
  bool shown = true;
  bool first = false;   // f′ drawn with it
  bool second = false;  // f″ drawn with it
  bool operator==(const FunctionChoices&) const = default;
};

// A curve of a function: the function itself, its f′ or its f″.
enum class CurveOrder { kFunction, kFirst, kSecond };

// The colour of a function's curves by its colour slot, which it keeps while it is listed:
// slot 0 is the single plot's, green f, red f′ and blue f″; each further slot takes the next
// colour of the Okabe–Ito palette (without its yellow, which white hides, and its black, which
// the axes use), for the function and its derivatives alike.
QColor FunctionColor(std::size_t slot, CurveOrder order);

// Dashes along the columns, `on` columns inked and `off` left out; 0 for a solid line.
struct ColumnDash {
  int on = 0;
  int off = 0;
  bool Inks(int column) const { return on <= 0 || column % (on + off) < on; }
  bool operator==(const ColumnDash&) const = default;
};
// The derivatives of a function in a further slot share its colour, so they are told by their
// line: f′ dashed, f″ dotted. Slot 0 draws every curve solid, as the single plot does.
ColumnDash FunctionDash(std::size_t slot, CurveOrder order);

}  // namespace dervala
