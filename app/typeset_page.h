#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "math_layout.h"

// A page's text typeset line by line: after its indent each line is an expression, or words
// ("product rule:") and expressions joined by " = ". What reads as an expression is laid out
// as mathematics, the rest as it stands. Each piece remembers the bytes of the text it shows,
// so that a selection on the typeset page is one of the text.
namespace dervala {

struct PageStyle {
  // An explanation: its forms may hold "d(E)", and a line never breaks. Otherwise a line
  // that is one expression breaks at `width`.
  bool explanation = false;
  double width = 0;
};

struct PagePiece {
  DrawnPiece drawn;
  int line = 0;
  int segment = 0;
  // The bytes of the page's text it shows: an expression's node, or a run of words.
  std::size_t begin = 0;
  std::size_t end = 0;
};

struct PageLine {
  double top = 0;
  double height = 0;
  std::size_t begin = 0;  // of its text, without the line end
  std::size_t end = 0;
};

// A run of words, an expression or the " = " between them.
struct PageSegment {
  int line = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
  // Of an expression, for each node: where its subtree starts and the bytes it shows.
  std::vector<int> firsts;
  std::vector<std::pair<std::size_t, std::size_t>> spans;
};

struct TypesetPage {
  // False for a text too long or nested too deeply to lay out: it is shown as plain text.
  bool typeset = false;
  double width = 0;
  double height = 0;
  std::vector<PageLine> lines;
  std::vector<PageSegment> segments;
  std::vector<PagePiece> pieces;
};

// `text` in UTF-8, lines ending in "\n" or "\r\n".
TypesetPage TypesetText(std::string_view text, const TextMeasure& measure, const PageStyle& style);

// The piece nearest to (x, y) on the line there, or -1 below or above every line.
int PieceAt(const TypesetPage& page, double x, double y);

// The bytes that a selection from one piece to another covers: within one expression the
// smallest part that holds both, so that a selection is always an expression; within a
// run of words the run; else the whole lines from the first to the last.
std::pair<std::size_t, std::size_t> SelectionBetween(const TypesetPage& page, int from, int to);

}  // namespace dervala
