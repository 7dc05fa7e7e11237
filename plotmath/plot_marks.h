#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "modern_layout.h"

// Where the marks of the points that the analysis of f finds stand in a frame, where their
// labels go, and which mark a pointer means.
namespace dervala {

// The marks at one place of the window: the points found there and their names.
struct MarkGroup {
  std::vector<MarkedPoint> points;
  std::string label;         // "root", "maximum", "root, inflection", "pole"
  PixelPoint at;             // the pixel
  std::size_t function = 0;  // the plot's function whose points these are
  // Where two functions meet, their names ("f and g"), `function` the first of them: the
  // points are roots of f - g, each with y = f(x) for its value.
  std::string meeting;
};
// The points that the frame shows, those on one pixel together, in the order of x. A
// root, an extremum, an inflection point and a hole stand at (x, f(x)); a jump at its
// value, or half-way between its sides where it has none; a pole, which has no value, on
// the x axis, or on the window's middle row when the axis is out of sight.
std::vector<MarkGroup> GroupMarks(const std::vector<MarkedPoint>& points, const PlotFrame& frame);

// Where the marks' labels go, measured by `metrics` (the marks' font): beside each group
// unless that would cross the window's edge, one of `reserved` or an earlier label (then
// the group has none). A minimum's label goes below it, every other one above; then the
// other side, then left.
std::vector<LabelBox> LayoutMarkLabels(const PlotFrame& frame, const std::vector<MarkGroup>& groups,
                                       std::span<const PixelRect> reserved,
                                       const TextMetrics& metrics);

// The marks as the modern drawing draws them: a root, an extremum or an inflection point is
// a dot; a pole a dashed vertical line, the asymptote, across the window; a jump a dot at
// the side that holds f's value and a ring at each side that does not; a hole a ring on the
// curve; where two functions meet, a diamond.
inline constexpr double kMarkDiameter = 6;
inline constexpr double kDiamondDiagonal = 10;
struct MarkShape {
  enum class Kind { kDot, kRing, kAsymptote, kDiamond };
  Kind kind = Kind::kDot;
  // The centre in fractional pixels; an asymptote's column in x.
  double x = 0;
  double y = 0;
  PixelRect area;  // the pixels near it, which a repaint of part of the window asks of it
};
std::vector<MarkShape> MarkShapesOf(const PlotFrame& frame, const std::vector<MarkGroup>& groups);

// What a click on a mark shows: each point as `dervala points` lists it, "maximum x = -1,
// f(x) = 2", joined by "; "; where two functions meet, "f and g meet at x = 1, y = 2" (or
// "touch" where f - g touches 0 without changing sign).
std::string MarkCoordinates(const MarkGroup& group);
// "touch" for a root of f - g found as a touch, else "meet".
std::string_view MeetingVerb(const MarkedPoint& point);

// How near the pointer a mark must be, in pixels, for the trace to go to it.
inline constexpr int kSnapDistance = 8;
// The mark nearest `point` within kSnapDistance, or with `columnOnly` the nearest in its
// column, if any.
std::optional<MarkGroup> NearestMark(std::span<const MarkGroup> groups, PixelPoint point,
                                     bool columnOnly);
// The mark that a click at `point` means: one within kSnapDistance, or a pole whose
// asymptote passes within half that many columns.
std::optional<MarkGroup> ClickedMark(std::span<const MarkGroup> groups, PixelPoint point);

}  // namespace dervala
