/*
 * Finds where each two of the shown functions meet, within a time limit, and turns the results
 * into plot marks and note texts. Find rebuilds the list of pairs on every call, moving over those
 * whose two texts are unchanged together with their finders and points, then searches the pairs
 * that have no result for the requested range. AddMarks reads only that list, so it shows what has
 * been found so far, even after a Find that returned false.
 */
#include "intersection_marks.h"

#include <algorithm>
#include <utility>

#include "language/language.h"
#include "readout.h"

namespace dervala {

bool IntersectionMarks::Find(const std::vector<Shown>& shown, double from, double to, int columns,
                             std::chrono::steady_clock::time_point until) {
  std::vector<Pair> pairs;
  for (std::size_t a = 0; a < shown.size(); ++a) {
    for (std::size_t b = a + 1; b < shown.size(); ++b) {
      const std::string& f = shown[a].derivatives->Function();
      const std::string& g = shown[b].derivatives->Function();
      // An entry moved out below may be left with an empty f, so the last test keeps it from
      // matching a function whose text is empty.
      const auto kept = std::find_if(m_pairs.begin(), m_pairs.end(), [&](const Pair& pair) {
        return pair.f == f && pair.g == g && !pair.f.empty();
      });
      Pair& pair = pairs.emplace_back();
      if (kept != m_pairs.end()) {
        pair = std::move(*kept);
      } else {
        pair.f = f;
        pair.g = g;
        // A slider's next value costs about what the last one did.
        for (const Pair& old : m_pairs) {
          if (old.fIndex == shown[a].index && old.gIndex == shown[b].index) {
            pair.cost = old.cost;
          }
        }
      }
      // Set for kept pairs too: the same texts may now stand at other indices, and the pointers
      // are those of this call.
      pair.fIndex = shown[a].index;
      pair.gIndex = shown[b].index;
      pair.first = shown[a].derivatives;
      pair.second = shown[b].derivatives;
    }
  }
  m_pairs = std::move(pairs);
  bool started = false;
  for (Pair& pair : m_pairs) {
    if (pair.refused ||
        (pair.found && pair.from == from && pair.to == to && pair.columns == columns)) {
      continue;
    }
    // A pair goes ahead where it is likely to end in time; one that needs more time than
    // frames have goes first after waiting two, so that each is found in the end.
    const auto now = std::chrono::steady_clock::now();
    // With 10 ms left and a last cost of 30 ms, a pair gives up at waited 0 and 1, and on the
    // third call runs if no other search started before it.
    if (now >= until || (until - now < pair.cost && (started || pair.waited < 2))) {
      ++pair.waited;
      return false;
    }
    started = true;
    if (!pair.finder) {
      const FunctionAnalyser* first = pair.first->Analyser();
      const FunctionAnalyser* second = pair.second->Analyser();
      if (first != nullptr && second != nullptr) {
        pair.finder = std::make_unique<IntersectionFinder>(*first, *second);
      }
      // A refusal is remembered and counts as settled, so later calls skip the pair and Find can
      // still return true.
      pair.refused = pair.finder == nullptr || pair.finder->MayBeTooLong();
      if (pair.refused) {
        pair.finder.reset();
        continue;
      }
    }
    pair.points = pair.finder->Find(from, to, columns);
    pair.found = true;
    pair.from = from;
    pair.to = to;
    pair.columns = columns;
    pair.cost = std::chrono::steady_clock::now() - now;
  }
  return true;
}

void IntersectionMarks::AddMarks(const PlotFrame& frame, std::vector<MarkGroup>& groups,
                                 std::string& note) const {
  for (const Pair& pair : m_pairs) {
    if (!pair.found) {
      continue;
    }
    const std::string names = FunctionName(pair.fIndex) + " and " + FunctionName(pair.gIndex);
    std::vector<MarkedPoint> roots;
    for (const Intersection& meeting : pair.points.points) {
      if (meeting.kind == IntersectionKind::kCoincidence) {
        note += (note.empty() ? "" : "; ") + names +
                " coincide from x = " + SignificantNumber(meeting.x, kReadoutDigits) +
                " to x = " + SignificantNumber(meeting.endX, kReadoutDigits);
        continue;
      }
      // The root is one of f - g, so the mark takes its height from the y of the meeting instead.
      MarkedPoint root = meeting.root;
      root.value = meeting.y;
      roots.push_back(root);
    }
    for (MarkGroup& group : GroupMarks(roots, frame)) {
      const bool crossing =
          std::any_of(group.points.begin(), group.points.end(),
                      [](const MarkedPoint& p) { return MeetingVerb(p) != "touch"; });
      group.label = names + (crossing ? " meet" : " touch");
      group.meeting = names;
      group.function = pair.fIndex;
      groups.push_back(std::move(group));
    }
    // The count covers single meetings only; coincidences were skipped above.
    if (!pair.points.complete) {
      note += (note.empty() ? "" : "; ") + names + ": " + IncompleteNote(roots.size());
    }
  }
}

}  // namespace dervala
