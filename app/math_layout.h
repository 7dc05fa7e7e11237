#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "explain/explain.h"

// Two-dimensional mathematics from an expression's tree, in TeX's boxes (width, ascent,
// descent). The layout is a list of pieces to draw, so that painting, hit testing and tests
// read the same geometry. No Qt: the fonts come in through TextMeasure.
namespace dervala {

// How a text is set: variables and letters that name something slanted; numbers, function
// names and signs upright; the words beside the mathematics in the page's own font.
enum class TextStyle { kUpright, kItalic, kWords };

struct TextExtent {
  double width = 0;    // the advance
  double ascent = 0;   // of the ink above the baseline, at least 0
  double descent = 0;  // of the ink below the baseline, at least 0
};

// The sizes of one size level of the font: 0 is the text's, 1 that of an exponent or of
// a fraction inside a fraction, 2 one level smaller again.
struct SizeMetrics {
  double em = 0;       // the font's size
  double xHeight = 0;  // the height of an "x"
  double axis = 0;     // where fraction bars and the middle of "-" stand above the baseline
  double rule = 0;     // the thickness of bars and lines
  double ascent = 0;   // of the font
  double descent = 0;
};

class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  // `text` in UTF-8.
  virtual TextExtent Measure(std::string_view text, TextStyle style, int level) const = 0;
  virtual SizeMetrics Metrics(int level) const = 0;
};

// One thing to draw. Coordinates grow to the right and down, in the measure's units.
struct DrawnPiece {
  enum class Kind {
    kText,     // `text` with its baseline at `baseline`
    kRule,     // a filled rectangle: a fraction's bar, a radical's line, an absolute bar
    kRadical,  // the radical sign, filling its rectangle, its strokes `thickness` wide
    kBracket,  // a bracket `shape` ('(' or ')') taller than the font's, filling its rectangle
  };
  Kind kind = Kind::kText;
  double x = 0;  // the rectangle: for text, its advance and its ink's height
  double y = 0;
  double width = 0;
  double height = 0;
  double baseline = 0;
  std::string text;
  TextStyle style = TextStyle::kUpright;
  int level = 0;
  double thickness = 0;
  char shape = 0;
  int node = -1;  // the innermost tree node it shows, -1 for none
  int row = 0;    // the row it stands in when a long expression is broken
};

struct MathLayout {
  double width = 0;
  double height = 0;
  double baseline = 0;  // of the first row, from the top
  int rows = 1;
  std::vector<DrawnPiece> pieces;
};

// Set as a displayed formula, as TeX sets one apart from the text: a fraction keeps its
// numerator and denominator at the text's size, and one inside it goes a size smaller.
struct MathStyle {
  // Wider than this, a sum or product at the top breaks before its operators, each row
  // after the first indented; 0 never breaks.
  double wrapWidth = 0;
};

MathLayout LayOutMath(const MathTree& tree, const TextMeasure& measure, const MathStyle& style);

}  // namespace dervala
