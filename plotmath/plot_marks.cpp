/*
 * Turns the points found by the analysis into marks on the window. GroupMarks gathers them by
 * pixel, and the resulting groups feed the label layout, the shapes to draw, the coordinate text
 * and the search for the mark under a pointer. GroupMarks leaves `function` and `meeting` at their
 * defaults, so a caller that needs them sets them afterwards; a group with a non-empty `meeting`
 * takes its own branch in the layout, the shapes and the text.
 */
#include "plot_marks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

#include "language/language.h"

namespace dervala {

namespace {

// From a mark's pixel to its label, and between labels.
constexpr int kMarkLabelGap = 4;
constexpr int kMarkLabelSpacing = 2;

// A position in fractional pixels; GroupMarks floors it to get the pixel.
struct Anchor {
  double column = 0;
  double row = 0;
};

// Where a point's mark stands, or none when the frame does not show it.
std::optional<Anchor> MarkAnchor(const MarkedPoint& point, const PlotFrame& frame) {
  const double column = frame.Column(point.x);
  // Negated so that a NaN column is turned away too; `inside` does the same for a NaN row.
  if (!(column >= 0 && column < frame.width)) {
    return std::nullopt;
  }
  const auto inside = [&frame](double row) { return row >= 0 && row < frame.height; };
  double row = frame.Row(point.value);
  switch (point.kind) {
    case PointKind::kPole:
      // The row computed from the point's value is replaced whatever it was, so a pole is shown
      // whenever its column is.
      row = inside(frame.Row(0)) ? frame.Row(0) : frame.height / 2.0;
      break;
    case PointKind::kJump:
      // A jump whose value is missing or out of sight moves half-way between its sides, held to
      // the window's rows. Each side is halved before the sum so that two huge ones do not
      // overflow. If a side is NaN the row stays NaN, and the test below drops the mark.
      if (!inside(row)) {
        row = std::clamp(frame.Row(point.left / 2 + point.right / 2), 0.0, frame.height - 1.0);
      }
      break;
    case PointKind::kRoot:
    case PointKind::kMinimum:
    case PointKind::kMaximum:
    case PointKind::kInflection:
    case PointKind::kHole:
      break;
  }
  if (!inside(row)) {
    return std::nullopt;
  }
  return Anchor{column, row};
}

bool HasPole(const MarkGroup& group) {
  return std::any_of(group.points.begin(), group.points.end(),
                     [](const MarkedPoint& p) { return p.kind == PointKind::kPole; });
}

}  // namespace

std::string_view MeetingVerb(const MarkedPoint& point) {
  return point.search.way == PointSearch::Way::kTouch ? "touch" : "meet";
}

std::vector<MarkGroup> GroupMarks(const std::vector<MarkedPoint>& points, const PlotFrame& frame) {
  std::vector<MarkGroup> groups;
  if (!frame.Drawable()) {
    return groups;
  }
  for (const MarkedPoint& point : points) {
    const std::optional<Anchor> anchor = MarkAnchor(point, frame);
    if (!anchor) {
      continue;
    }
    const PixelPoint at{static_cast<int>(std::floor(anchor->column)),
                        static_cast<int>(std::floor(anchor->row))};
    // Compares with the last group only, which is why the points must come in the order of x. Two
    // points on one pixel with another pixel's point between them make separate groups.
    if (groups.empty() || groups.back().at != at) {
      groups.emplace_back().at = at;
    }
    MarkGroup& group = groups.back();
    const std::string name(PointKindName(point.kind));
    // Names each kind once, though every point is kept: two roots on one pixel are labelled "root"
    // and still give two entries in `points`.
    if (std::none_of(group.points.begin(), group.points.end(),
                     [&](const MarkedPoint& other) { return other.kind == point.kind; })) {
      group.label += (group.label.empty() ? "" : ", ") + name;
    }
    group.points.push_back(point);
  }
  return groups;
}

std::vector<LabelBox> LayoutMarkLabels(const PlotFrame& frame, const std::vector<MarkGroup>& groups,
                                       std::span<const PixelRect> reserved,
                                       const TextMetrics& metrics) {
  std::vector<LabelBox> labels;
  if (groups.empty()) {
    return labels;
  }
  const PixelRect window{0, 0, frame.width, frame.height};
  std::vector<PixelRect> placed;
  for (const PixelRect& rect : reserved) {
    if (!rect.Empty()) {
      placed.push_back(rect);
    }
  }
  // No label covers a diamond where two curves meet, but for its own label beside it.
  std::vector<std::pair<const MarkGroup*, PixelRect>> meetings;
  // Collected before any label is placed, so that a label also avoids the diamonds of later
  // groups. The reach is 10 / 2 + 1 = 6 pixels, a box of 13 by 13. The pointers into `groups` also
  // serve to recognise a group's own diamond.
  for (const MarkGroup& group : groups) {
    if (!group.meeting.empty()) {
      const int reach = static_cast<int>(kDiamondDiagonal / 2) + 1;
      meetings.emplace_back(
          &group, PixelRect{group.at.x - reach, group.at.y - reach, 2 * reach + 1, 2 * reach + 1});
    }
  }
  // A range of sin(10*x) holds hundreds of marks, with a few labels among them.
  std::map<std::string, int> widths;
  // Earlier groups get the room first; a later one whose four corners are all taken goes without a
  // label.
  for (const MarkGroup& group : groups) {
    auto known = widths.find(group.label);
    if (known == widths.end()) {
      known = widths.emplace(group.label, metrics.width(group.label)).first;
    }
    const int width = known->second;
    const int height = metrics.height;
    const bool below =
        std::any_of(group.points.begin(), group.points.end(),
                    [](const MarkedPoint& p) { return p.kind == PointKind::kMinimum; });
    const int right = group.at.x + kMarkLabelGap;
    const int left = group.at.x - kMarkLabelGap - width;
    const int above = group.at.y - kMarkLabelGap - height;
    const int under = group.at.y + kMarkLabelGap;
    // The top left corners to try, best first. For a root at (50, 40) with a text of 30 by 12 they
    // are (54, 24), (54, 44), (16, 24) and (16, 44); a group with a minimum swaps above and below.
    const std::array<PixelPoint, 4> corners = {
        PixelPoint{right, below ? under : above}, PixelPoint{right, below ? above : under},
        PixelPoint{left, below ? under : above}, PixelPoint{left, below ? above : under}};
    for (const PixelPoint& corner : corners) {
      const PixelRect rect{corner.x, corner.y, width, height};
      const PixelRect spaced =
          rect.Grown(kMarkLabelSpacing, kMarkLabelSpacing, kMarkLabelSpacing, kMarkLabelSpacing);
      // Obstacles are tested against the grown rectangle, diamonds against the bare one. A group's
      // own diamond is exempt because labels start 4 pixels from the mark, inside the box that
      // reaches 6, and would otherwise be refused at every corner.
      if (window.Contains(rect) &&
          std::none_of(placed.begin(), placed.end(),
                       [&](const PixelRect& other) { return other.Intersects(spaced); }) &&
          std::none_of(meetings.begin(), meetings.end(), [&](const auto& meeting) {
            return meeting.first != &group && meeting.second.Intersects(rect);
          })) {
        placed.push_back(rect);
        labels.push_back(LabelBox{group.label, rect});
        break;
      }
    }
  }
  return labels;
}

std::vector<MarkShape> MarkShapesOf(const PlotFrame& frame, const std::vector<MarkGroup>& groups) {
  std::vector<MarkShape> shapes;
  if (!frame.Drawable()) {
    return shapes;
  }
  using Kind = MarkShape::Kind;
  for (const MarkGroup& group : groups) {
    // Moves from the pixel's left and top edges to its centre.
    const double x = group.at.x + 0.5;
    const double y = group.at.y + 0.5;
    const PixelRect near{group.at.x - 4, group.at.y - 4, 9, 9};
    // One diamond stands for the whole group, however many points it holds, and none of their own
    // shapes are added.
    if (!group.meeting.empty()) {
      shapes.push_back(
          MarkShape{Kind::kDiamond, x, y, PixelRect{group.at.x - 6, group.at.y - 6, 13, 13}});
      continue;
    }
    for (const MarkedPoint& point : group.points) {
      switch (point.kind) {
        case PointKind::kPole:
          // The area covers the full height, since a repaint anywhere along the line concerns it,
          // and one spare column on either side.
          shapes.push_back(MarkShape{Kind::kAsymptote, static_cast<double>(group.at.x), y,
                                     PixelRect{group.at.x - 1, 0, 3, frame.height}});
          break;
        case PointKind::kJump: {
          // Each side's row; the side that holds f's value gets the dot.
          const double value = frame.Row(point.value);
          // False when the value is out of sight as well, and then each finite side gets a ring.
          const bool held = std::isfinite(point.value) && value >= 0 && value < frame.height;
          if (held) {
            shapes.push_back(MarkShape{Kind::kDot, x, value, near});
          }
          for (const double side : {point.left, point.right}) {
            const double row = frame.Row(side);
            // Leaves out the ring of a side within 3 pixels of the dot, normally the side that
            // holds the value. With sides -1 and 1 and the value 1, the dot stands at 1 and a ring
            // at -1. The row is clamped before its cast because converting a double beyond the
            // range of int is undefined.
            if (std::isfinite(side) && !(held && std::fabs(row - value) < kMarkDiameter / 2)) {
              // A side far beyond the window is nowhere near it.
              const int top = static_cast<int>(std::clamp(row, -1e6, 1e6)) - 4;
              shapes.push_back(
                  MarkShape{Kind::kRing, x, row, PixelRect{group.at.x - 4, top, 9, 9}});
            }
          }
          break;
        }
        case PointKind::kHole:
          shapes.push_back(MarkShape{Kind::kRing, x, y, near});
          break;
        case PointKind::kRoot:
        case PointKind::kMinimum:
        case PointKind::kMaximum:
        case PointKind::kInflection:
          shapes.push_back(MarkShape{Kind::kDot, x, y, near});
          break;
      }
    }
  }
  return shapes;
}

std::string MarkCoordinates(const MarkGroup& group) {
  std::string text;
  for (const MarkedPoint& point : group.points) {
    // A group where functions meet is written from the two names and the point's own numbers;
    // other points go through PointLine.
    text += (text.empty() ? "" : "; ") +
            (group.meeting.empty() ? PointLine(point)
                                   : group.meeting + " " + std::string(MeetingVerb(point)) +
                                         " at x = " + RoundTripNumber(point.x) +
                                         ", y = " + RoundTripNumber(point.value));
  }
  return text;
}

std::optional<MarkGroup> NearestMark(std::span<const MarkGroup> groups, PixelPoint point,
                                     bool columnOnly) {
  std::optional<MarkGroup> nearest;
  // Starting `best` at the limit makes the one comparison below serve both as the reach and as the
  // search for the nearest. In a single column there is no limit.
  double best = columnOnly ? std::numeric_limits<double>::infinity() : kSnapDistance;
  for (const MarkGroup& group : groups) {
    if (columnOnly && group.at.x != point.x) {
      continue;
    }
    const double distance = std::hypot(group.at.x - point.x, group.at.y - point.y);
    // A mark exactly 8 pixels away still counts, and of two at the same distance the later one
    // wins.
    if (distance <= best) {
      best = distance;
      nearest = group;
    }
  }
  return nearest;
}

std::optional<MarkGroup> ClickedMark(std::span<const MarkGroup> groups, PixelPoint point) {
  if (std::optional<MarkGroup> near = NearestMark(groups, point, false)) {
    return near;
  }
  // Only reached when no mark is near. The row is ignored because the asymptote spans the window,
  // so a click at any height within 4 columns finds the pole; the first such group is taken, not
  // the nearest.
  for (const MarkGroup& group : groups) {
    if (HasPole(group) && std::abs(group.at.x - point.x) <= kSnapDistance / 2) {
      return group;
    }
  }
  return std::nullopt;
}

}  // namespace dervala
