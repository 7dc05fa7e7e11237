/*
 * Turns an expression's node array into drawing pieces with absolute coordinates, in three passes
 * over one Builder. The constructor caches the font metrics and walks the nodes from last to
 * first, so that each parent hands a style to its children. Build then walks from first to last
 * and makes boxes, each sized from boxes already made and holding offsets relative to its parent.
 * Place splits a long top-level chain into rows, turns the offsets into positions and collects the
 * ink. The passes must run in that order, and they rely on children standing before their parents,
 * both among the nodes and among the boxes.
 */
#include "math_layout.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "language/language.h"

namespace dervala {

namespace {

// TeX's four styles: a displayed formula, one in a line, and two sizes of scripts.
enum class Style { kDisplay, kText, kScript, kScriptScript };

// kDisplay and kText share level 0: they differ in how fractions, scripts and radicals are spaced,
// not in the size of the font.
int LevelOf(Style style) {
  switch (style) {
    case Style::kDisplay:
    case Style::kText:
      return 0;
    case Style::kScript:
      return 1;
    case Style::kScriptScript:
      return 2;
  }
  return 0;
}

// The style of both numerator and denominator. In a displayed x/(y/z), the inner quotient is kText
// and still level 0, while y and z become kScript, level 1. kScriptScript is the floor, so deeper
// nesting shrinks no further.
Style FractionPartOf(Style style) {
  switch (style) {
    case Style::kDisplay:
      return Style::kText;
    case Style::kText:
      return Style::kScript;
    case Style::kScript:
    case Style::kScriptScript:
      return Style::kScriptScript;
  }
  return Style::kScriptScript;
}

// An exponent in a displayed formula or in a line drops to level 1, an exponent on that exponent
// to level 2, and later ones stay there.
Style ScriptOf(Style style) {
  return style == Style::kDisplay || style == Style::kText ? Style::kScript : Style::kScriptScript;
}

// The sums and the products whose rows a long line may break.
enum class Chain { kNone, kSum, kProduct };

// A measured part of the formula. Ascent and descent are distances from the baseline, while dy and
// the ink's y grow downward, so something raised has a negative dy.
struct Box {
  double width = 0;
  double ascent = 0;
  double descent = 0;
  // The origin (the left end of the baseline) in the box that holds it.
  double dx = 0;
  double dy = 0;
  // An index into the builder's boxes; it stays -1 until Adopt sets it, and for the root for good.
  int parent = -1;
  Chain chain = Chain::kNone;  // a row of a left operand, an operator and a right operand
  bool breakBefore = false;    // an operator that a broken line may start with
  // Set only for boxes made by Glyph, which hold exactly one text piece; Script relies on that
  // when it reads the front of `ink`.
  bool glyph = false;
  // In the order of adoption. In a chain's row the left operand must come first, because RowItems
  // follows the front child.
  std::vector<int> children;
  std::vector<DrawnPiece> ink;  // relative to the origin
};

// How a function's call is drawn: its name before its bracketed argument (with the
// subscript of log10), a radical, or bars.
struct FunctionLook {
  enum class Form { kNamed, kRoot, kBars } form = Form::kNamed;
  // Both views look into the function table's text; FunctionName copies them when it makes the
  // glyphs.
  std::string_view name;
  std::string_view subscript;
};

// The function table's LaTeX name as a reader sees it: \sin is "sin", \operatorname{sech}
// "sech", \log_{10} "log" with the subscript "10".
FunctionLook LookOf(int function) {
  // Precondition: `function` is a valid index into the table; it is used as it comes.
  const FunctionEntry& entry = kFunctionTable[static_cast<std::size_t>(function)];
  switch (entry.latexForm) {
    case LatexForm::kRoot:
      return {FunctionLook::Form::kRoot, {}, {}};
    case LatexForm::kBars:
      return {FunctionLook::Form::kBars, {}, {}};
    case LatexForm::kNamed:
    case LatexForm::kGroup:
      break;
  }
  constexpr std::string_view kOperatorName = "\\operatorname{";
  std::string_view name = entry.latex;
  if (name.starts_with(kOperatorName)) {
    // Drops the prefix and the closing brace. "\operatorname{sech}" has 19 characters and the
    // prefix 14, so 19 - 14 - 1 = 4 remain: "sech".
    name = name.substr(kOperatorName.size(), name.size() - kOperatorName.size() - 1);
  } else if (name.starts_with('\\')) {
    name.remove_prefix(1);
  }
  std::string_view subscript;
  // For "log_{10}", `under` is 3 and the subscript takes 8 - 3 - 3 = 2 characters from position 5.
  // It has to be cut out before the name is shortened.
  if (const std::size_t under = name.find("_{"); under != std::string_view::npos) {
    subscript = name.substr(under + 2, name.size() - under - 3);
    name = name.substr(0, under);
  }
  return {FunctionLook::Form::kNamed, name, subscript};
}

// Serves one layout: Build appends to the boxes without clearing them. The tree and the measure
// are held by reference and must outlive the builder.
class Builder {
 public:
  Builder(const MathTree& tree, const TextMeasure& measure) : m_tree(tree), m_measure(measure) {
    for (int level = 0; level < 3; ++level) {
      m_metrics[static_cast<std::size_t>(level)] = measure.Metrics(level);
    }
    // Styles have to be known before any box is made, since each glyph is measured at the level
    // its style gives.
    AssignStyles(Style::kDisplay);
  }

  // The boxes of every node, children first; the root's box is the last.
  void Build() {
    const std::size_t count = m_tree.nodes.size();
    m_boxOf.assign(count, -1);
    m_startsWithWord.assign(count, false);
    // Index order matters: BuildNode reads the box and the starts-with-a-word flag of its
    // children, which are set only once they have been built.
    for (std::size_t index = 0; index < count; ++index) {
      m_boxOf[index] = BuildNode(static_cast<int>(index));
    }
  }

  // Works from the boxes Build made; a `wrapWidth` of 0 or less keeps everything on one row.
  MathLayout Place(double wrapWidth) {
    MathLayout layout;
    // An empty tree gives an empty layout. Returning here also keeps m_styles.back() below from
    // reading an empty vector.
    if (m_boxes.empty()) {
      return layout;
    }
    const int root = static_cast<int>(m_boxes.size()) - 1;
    std::vector<int> items = RowItems(root, wrapWidth);
    std::vector<double> x(m_boxes.size(), 0);
    std::vector<double> y(m_boxes.size(), 0);
    std::vector<int> rowOf(m_boxes.size(), 0);
    std::vector<bool> placed(m_boxes.size(), false);

    // Rows: a run of items that starts with a breaking operator goes to the next row when
    // it would pass the width; the items after a juxtaposition stay with the one before.
    const SizeMetrics& rootMetrics = Metrics(m_styles.back());
    // Indent and row gap follow the root's font size: with an em of 20 they are 30 and 7.
    const double indent = 1.5 * rootMetrics.em;
    struct RowExtent {
      double ascent = 0;
      double descent = 0;
    };
    // One row exists from the start, so the front and back of `rows` and `baselines` can be read
    // below.
    std::vector<RowExtent> rows(1);
    std::vector<std::pair<int, double>> itemAt;  // row and x of each item
    double at = 0;
    for (std::size_t index = 0; index < items.size();) {
      std::size_t end = index + 1;
      double runWidth = m_boxes[static_cast<std::size_t>(items[index])].width;
      // A run is one item and what follows it up to the next operator that may start a row. The
      // items a, +, b, +, c give the runs [a], [+ b] and [+ c], so an operator stays with its
      // right operand.
      while (end < items.size() && !Item(items, end).breakBefore) {
        runWidth += Item(items, end).width;
        ++end;
      }
      // The first run stays on the first row however wide it is, and a run too wide for a new row
      // simply sticks out of it. With width 100, indent 30 and runs of 60, 30 and 40, the second
      // ends at 90; the third would end at 130, so it starts a row and ends at 70.
      if (index > 0 && wrapWidth > 0 && at + runWidth > wrapWidth) {
        rows.emplace_back();
        at = indent;
      }
      for (; index < end; ++index) {
        const Box& box = Item(items, index);
        // Items are visited in order, so itemAt[i] belongs to items[i]; the placing loop below
        // depends on it.
        itemAt.emplace_back(static_cast<int>(rows.size() - 1), at);
        at += box.width;
        rows.back().ascent = std::max(rows.back().ascent, box.ascent);
        rows.back().descent = std::max(rows.back().descent, box.descent);
      }
    }
    std::vector<double> baselines(rows.size());
    const double rowGap = 0.35 * rootMetrics.em;
    for (std::size_t row = 0; row < rows.size(); ++row) {
      // Measured from the top of the layout downward: the first baseline lies one ascent below the
      // top, later ones below the previous row's descent and the gap.
      baselines[row] = row == 0
                           ? rows[0].ascent
                           : baselines[row - 1] + rows[row - 1].descent + rowGap + rows[row].ascent;
    }
    for (std::size_t index = 0; index < items.size(); ++index) {
      const auto item = static_cast<std::size_t>(items[index]);
      const auto [row, left] = itemAt[index];
      x[item] = left;
      y[item] = baselines[static_cast<std::size_t>(row)];
      rowOf[item] = row;
      placed[item] = true;
      // The width comes from the items' right edges, not from the root box, whose width is that of
      // the unbroken line.
      layout.width = std::max(layout.width, left + m_boxes[item].width);
    }
    // Every other box hangs from the one that holds it, which comes after it.
    for (std::size_t index = m_boxes.size(); index-- > 0;) {
      const Box& box = m_boxes[index];
      // Items keep the place their row gave them. When a chain is broken, its root and inner rows
      // are not items; they have no ink of their own, so their computed positions draw nothing.
      if (placed[index] || box.parent < 0) {
        continue;
      }
      const auto parent = static_cast<std::size_t>(box.parent);
      x[index] = x[parent] + box.dx;
      y[index] = y[parent] + box.dy;
      rowOf[index] = rowOf[parent];
    }
    for (std::size_t index = 0; index < m_boxes.size(); ++index) {
      // A copy, so that it can be shifted and moved into the layout. Baselines start at 0 in the
      // ink and therefore end up at the y of their box's origin.
      for (DrawnPiece piece : m_boxes[index].ink) {
        piece.x += x[index];
        piece.y += y[index];
        piece.baseline += y[index];
        piece.row = rowOf[index];
        layout.pieces.push_back(std::move(piece));
      }
    }
    layout.rows = static_cast<int>(rows.size());
    layout.baseline = baselines.front();
    // The last row's descent closes the layout, while `baseline` is that of the first row.
    layout.height = baselines.back() + rows.back().descent;
    return layout;
  }

 private:
  const Box& Item(const std::vector<int>& items, std::size_t index) const {
    return m_boxes[static_cast<std::size_t>(items[index])];
  }

  // What a row may break between: the operands and operators of a sum or a product at
  // the top, however long its chain of left operands; else the root alone.
  std::vector<int> RowItems(int root, double wrapWidth) const {
    const Box& top = m_boxes[static_cast<std::size_t>(root)];
    // The root stays whole when wrapping is off, when it fits, or when it is neither a sum nor a
    // product.
    if (wrapWidth <= 0 || top.width <= wrapWidth || top.chain == Chain::kNone) {
      return {root};
    }
    std::vector<int> spine;
    int box = root;
    // Chains nest to the left: a + b - c is a row of (a + b), the minus and c. The walk collects
    // such rows, outermost first, and stops at the first left operand of another kind, such as a
    // product within a sum or a bracketed operand, which stays one item.
    while (m_boxes[static_cast<std::size_t>(box)].chain == top.chain) {
      spine.push_back(box);
      box = m_boxes[static_cast<std::size_t>(box)].children.front();
    }
    std::vector<int> items{box};
    // From the innermost row outward, so that items read left to right. Each row's first child is
    // skipped, as the items before already stand for it: a, then + and b, then - and c.
    for (auto row = spine.rbegin(); row != spine.rend(); ++row) {
      const std::vector<int>& children = m_boxes[static_cast<std::size_t>(*row)].children;
      items.insert(items.end(), children.begin() + 1, children.end());
    }
    return items;
  }

  // Styles go from the root down: a parent comes after its children.
  void AssignStyles(Style rootStyle) {
    m_styles.assign(m_tree.nodes.size(), rootStyle);
    // Going backward, a node's style is final when it is read, because its parent has already set
    // it.
    for (std::size_t index = m_tree.nodes.size(); index-- > 0;) {
      const MathNode& node = m_tree.nodes[index];
      const Style style = m_styles[index];
      const auto set = [&](int child, Style childStyle) {
        // A negative index means that the node has no such child.
        if (child >= 0) {
          m_styles[static_cast<std::size_t>(child)] = childStyle;
        }
      };
      switch (node.kind) {
        case MathKind::kQuotient:
          set(node.left, FractionPartOf(style));
          set(node.right, FractionPartOf(style));
          break;
        case MathKind::kPower:
          set(node.left, style);
          set(node.right, ScriptOf(style));
          break;
        default:
          set(node.left, style);
          set(node.right, style);
          break;
      }
    }
  }

  // Styles that share a level share metrics, so kDisplay and kText give the same result.
  const SizeMetrics& Metrics(Style style) const {
    return m_metrics[static_cast<std::size_t>(LevelOf(style))];
  }
  // A length as a fraction of the em at the style's own level, so spacing shrinks along with the
  // script sizes.
  double Em(Style style, double factor) const { return factor * Metrics(style).em; }

  // The reference is good only until the next Add, which may move the vector's storage. The
  // methods below finish with such references, or copy the numbers out, before they add a box.
  Box& At(int box) { return m_boxes[static_cast<std::size_t>(box)]; }

  int Add(Box box) {
    m_boxes.push_back(std::move(box));
    return static_cast<int>(m_boxes.size() - 1);
  }

  // Makes `child` a part of `parent` with its origin at (dx, dy).
  void Adopt(Box& parent, int parentIndex, int child, double dx, double dy) {
    Box& part = At(child);
    // The parent is still a local value here, so its future index is passed in; Add must then
    // store it at exactly that index.
    part.parent = parentIndex;
    part.dx = dx;
    part.dy = dy;
    parent.children.push_back(child);
  }

  // The index the next added box will get. Between this call and the parent's own Add no other box
  // may be added, or the children would point at the wrong parent.
  int NextIndex() const { return static_cast<int>(m_boxes.size()); }

  // A single text piece with its origin on the baseline. Its rectangle is as wide as the advance
  // but only as tall as the ink, and `text` is measured before it is moved away.
  int Glyph(std::string text, TextStyle textStyle, Style style, int node) {
    const TextExtent extent = m_measure.Measure(text, textStyle, LevelOf(style));
    Box box;
    box.width = extent.width;
    box.ascent = extent.ascent;
    box.descent = extent.descent;
    box.glyph = true;
    DrawnPiece piece;
    piece.kind = DrawnPiece::Kind::kText;
    piece.y = -extent.ascent;
    piece.width = extent.width;
    piece.height = extent.ascent + extent.descent;
    piece.text = std::move(text);
    piece.style = textStyle;
    piece.level = LevelOf(style);
    piece.node = node;
    box.ink.push_back(std::move(piece));
    return Add(std::move(box));
  }

  // Has no ink and no height, so it only widens the row it stands in.
  int Space(double width) {
    Box box;
    box.width = width;
    return Add(std::move(box));
  }

  // Sets parts side by side on one baseline, with the growing width as the pen position: widths
  // 10, 4 and 8 get offsets 0, 10 and 14, and the row is 22 wide. A caller that passes a chain
  // must put the left operand first.
  int Row(std::initializer_list<int> parts, Chain chain = Chain::kNone) {
    Box row;
    row.chain = chain;
    const int index = NextIndex();
    for (const int part : parts) {
      Adopt(row, index, part, row.width, 0);
      row.width += At(part).width;
      row.ascent = std::max(row.ascent, At(part).ascent);
      row.descent = std::max(row.descent, At(part).descent);
    }
    return Add(std::move(row));
  }

  // A binary operator with its space on both sides; a broken line may start with it.
  int Operator(std::string sign, Style style, int node) {
    // Operators stand closer in scripts: 0.22 em on each side at level 0, 0.12 em of the smaller
    // em below it.
    const double space = LevelOf(style) == 0 ? Em(style, 0.22) : Em(style, 0.12);
    const int glyph = Glyph(std::move(sign), TextStyle::kUpright, style, node);
    Box box;
    const int index = NextIndex();
    Adopt(box, index, glyph, space, 0);
    box.width = At(glyph).width + 2 * space;
    box.ascent = At(glyph).ascent;
    box.descent = At(glyph).descent;
    box.breakBefore = true;
    return Add(std::move(box));
  }

  // Round brackets around the axis, as TeX's \left and \right: the font's where they
  // cover nine tenths of the content's height or fall short of it by a little, else
  // drawn to its height.
  int Fence(int content, Style style, int node) {
    const SizeMetrics& metrics = Metrics(style);
    const TextExtent bracket = m_measure.Measure("(", TextStyle::kUpright, LevelOf(style));
    const Box& inside = At(content);
    // Brackets are centred on the axis, so the side that reaches farther from it counts twice.
    // Ascent 30, descent 10 and axis 5 give distances of 25 and 15, hence 50.
    const double needed = 2 * std::max(inside.ascent - metrics.axis, inside.descent + metrics.axis);
    const double font = bracket.ascent + bracket.descent;
    // With 50 needed, an em of 20 and a font bracket 24 high, both tests fail: 24 is below 45, and
    // the shortfall of 26 is above 6. The bracket is then drawn.
    if (font >= 0.9 * needed || needed - font <= Em(style, 0.3)) {
      const int open = Glyph("(", TextStyle::kUpright, style, node);
      const int close = Glyph(")", TextStyle::kUpright, style, node);
      return Row({open, content, close});
    }
    // Half the drawn height, with a little to spare: 25 + 1.6 = 26.6 in the same example. Taller
    // brackets also get wider, within the limits of the clamp.
    const double reach = needed / 2 + Em(style, 0.08);
    const double width =
        std::clamp(Em(style, 0.28) + 0.06 * 2 * reach, Em(style, 0.34), Em(style, 0.6));
    const double margin = Em(style, 0.05);
    Box box;
    const int index = NextIndex();
    const auto bracketPiece = [&](double left, char shape) {
      DrawnPiece piece;
      piece.kind = DrawnPiece::Kind::kBracket;
      piece.x = left;
      // The rectangle runs from `reach` above the axis to `reach` below it: with axis 5 and reach
      // 26.6, from -31.6 to 21.6.
      piece.y = -metrics.axis - reach;
      piece.width = width - 2 * margin;
      piece.height = 2 * reach;
      piece.thickness = std::max(metrics.rule * 1.4, Em(style, 0.06));
      piece.shape = shape;
      piece.node = node;
      return piece;
    };
    box.ink.push_back(bracketPiece(margin, '('));
    Adopt(box, index, content, width, 0);
    box.ink.push_back(bracketPiece(width + inside.width + margin, ')'));
    box.width = 2 * width + inside.width;
    box.ascent = std::max(inside.ascent, metrics.axis + reach);
    box.descent = std::max(inside.descent, reach - metrics.axis);
    return Add(std::move(box));
  }

  // An absolute value: bars a little taller than what they hold, and never shorter than
  // a bar of the font.
  int Bars(int content, Style style, int node) {
    const SizeMetrics& metrics = Metrics(style);
    const Box& inside = At(content);
    // The two floors keep bars around a low letter as tall as ordinary ones. With an em of 20,
    // content of ascent 9 and descent 0 gets bars from 15 above the baseline to 4 below.
    const double top = std::max(inside.ascent + Em(style, 0.08), Em(style, 0.75));
    const double bottom = std::max(inside.descent + Em(style, 0.08), Em(style, 0.2));
    const double side = Em(style, 0.08);
    const double gap = Em(style, 0.1);
    const double thickness = metrics.rule;
    Box box;
    const int index = NextIndex();
    const auto bar = [&](double left) {
      DrawnPiece piece;
      piece.kind = DrawnPiece::Kind::kRule;
      piece.x = left;
      piece.y = -top;
      piece.width = thickness;
      piece.height = top + bottom;
      piece.node = node;
      return piece;
    };
    box.ink.push_back(bar(side));
    Adopt(box, index, content, side + thickness + gap, 0);
    // From left to right: side, bar, gap, content, gap, bar, side. With side 1.6, thickness 1 and
    // gap 2, the content starts at 4.6 and the second bar at 6.6 plus the content's width.
    box.ink.push_back(bar(side + thickness + 2 * gap + inside.width));
    box.width = 2 * (side + thickness + gap) + inside.width;
    box.ascent = top;
    box.descent = bottom;
    return Add(std::move(box));
  }

  int Fraction(int numerator, int denominator, Style style, int node) {
    const SizeMetrics& metrics = Metrics(style);
    const bool displayed = style == Style::kDisplay;
    const double rule = metrics.rule;
    const double gap = std::max(displayed ? 3 * rule : 1.5 * rule, Em(style, 0.08));
    const Box& top = At(numerator);
    const Box& bottom = At(denominator);
    // The numerator's baseline clears the bar's upper edge by `gap` plus its own descent, but is
    // never lower than the style's minimum. Displayed, with em 20, axis 5, rule 1 and gap 3, a
    // descent of 4 asks for 12.5 and the minimum 13.54 wins; a descent of 8 asks for 16.5 and
    // wins.
    const double up =
        std::max(metrics.axis + rule / 2 + gap + top.descent, Em(style, displayed ? 0.677 : 0.394));
    // The axis is subtracted here because the bar stands above the baseline, which already gives
    // the denominator that much room.
    const double down = std::max(bottom.ascent + gap + rule / 2 - metrics.axis,
                                 Em(style, displayed ? 0.686 : 0.345));
    const double bar = std::max(top.width, bottom.width) + Em(style, 0.2);
    const double side = Em(style, 0.08);
    Box box;
    const int index = NextIndex();
    const double topWidth = top.width;
    const double bottomWidth = bottom.width;
    const double topAscent = top.ascent;
    const double bottomDescent = bottom.descent;
    // Both parts are centred on the bar, which overhangs the wider one by 0.1 em at each end.
    Adopt(box, index, numerator, side + (bar - topWidth) / 2, -up);
    Adopt(box, index, denominator, side + (bar - bottomWidth) / 2, down);
    DrawnPiece line;
    line.kind = DrawnPiece::Kind::kRule;
    line.x = side;
    line.y = -metrics.axis - rule / 2;
    line.width = bar;
    line.height = rule;
    line.node = node;
    box.ink.push_back(line);
    box.width = bar + 2 * side;
    box.ascent = up + topAscent;
    box.descent = down + bottomDescent;
    return Add(std::move(box));
  }

  // A base with an exponent, a subscript or both, raised and lowered as TeX does: an
  // exponent stands at least a little above the baseline and clear of the base's top.
  int Script(int base, int superscript, int subscript, Style style) {
    const SizeMetrics& metrics = Metrics(style);
    const Style small = ScriptOf(style);
    const Box& nucleus = At(base);
    const double baseWidth = nucleus.width;
    // A slanted letter leans toward its exponent, so the exponent moves right by this much; a
    // subscript does not.
    const double correction =
        nucleus.glyph && nucleus.ink.front().style == TextStyle::kItalic ? Em(style, 0.06) : 0;
    Box box;
    box.width = baseWidth;
    box.ascent = nucleus.ascent;
    box.descent = nucleus.descent;
    const int index = NextIndex();
    const bool glyphBase = nucleus.glyph;
    const double baseAscent = nucleus.ascent;
    Adopt(box, index, base, 0, 0);
    double scriptWidth = 0;
    if (superscript >= 0) {
      const Box& raised = At(superscript);
      // The largest of four bounds. A single glyph does not count its own height, so exponents on
      // tall and low letters line up; a taller built base lifts the exponent to near its top. The
      // last bound keeps the exponent's ink a quarter of an x-height above the baseline.
      const double up = std::max({glyphBase ? 0 : baseAscent - Em(small, 0.386),
                                  Em(style, style == Style::kDisplay ? 0.413 : 0.363),
                                  0.75 * metrics.xHeight, raised.descent + 0.25 * metrics.xHeight});
      scriptWidth = correction + raised.width;
      box.ascent = std::max(box.ascent, up + raised.ascent);
      box.descent = std::max(box.descent, raised.descent - up);
      Adopt(box, index, superscript, baseWidth + correction, -up);
    }
    if (subscript >= 0) {
      const Box& lowered = At(subscript);
      // Lowers the subscript until its top is no higher than 0.8 of the x-height: ascent 10 and
      // x-height 9 ask for 2.8, so at an em of 20 the minimum of 3 applies.
      const double down = std::max(Em(style, 0.15), lowered.ascent - 0.8 * metrics.xHeight);
      // Both scripts start at the base's right edge, one above the other, so the wider one decides
      // the width.
      scriptWidth = std::max(scriptWidth, lowered.width);
      box.ascent = std::max(box.ascent, lowered.ascent - down);
      box.descent = std::max(box.descent, down + lowered.descent);
      Adopt(box, index, subscript, baseWidth, down);
    }
    box.width = baseWidth + scriptWidth + Em(style, 0.05);
    return Add(std::move(box));
  }

  // The radical sign reaches from below the radicand to a line over it; a short radicand
  // gets a sign of the font's height, its room shared above and below as TeX shares it.
  int Radical(int radicand, Style style, int node) {
    const SizeMetrics& metrics = Metrics(style);
    const double rule = metrics.rule;
    const Box& inside = At(radicand);
    // The free space under the line is larger in a displayed formula: with em 20, rule 1 and
    // x-height 9 it is 4.05, against 2.05 in the other styles.
    const double clearance =
        rule + (style == Style::kDisplay ? metrics.xHeight : rule) / 4 + Em(style, 0.04);
    const double above = inside.ascent + clearance + rule;
    const double below = inside.descent;
    // What a short radicand lacks to reach 0.95 of the font's height, and 0 for a tall one. With
    // 22.8 wanted, 14.05 above and 0 below, 8.75 is missing; shared equally, it gives a top of
    // 18.425 and a bottom of 4.375.
    const double extra = std::max(0.0, 0.95 * (metrics.ascent + metrics.descent) - above - below);
    const double top = above + extra / 2;
    const double bottom = below + extra / 2;
    const double sign =
        std::clamp(0.3 * (top + bottom) + Em(style, 0.25), Em(style, 0.65), Em(style, 1.0));
    const double insideWidth = inside.width;
    Box box;
    const int index = NextIndex();
    DrawnPiece mark;
    mark.kind = DrawnPiece::Kind::kRadical;
    mark.x = Em(style, 0.05);
    mark.y = -top;
    mark.width = sign - mark.x;
    mark.height = top + bottom;
    mark.thickness = rule;
    mark.node = node;
    box.ink.push_back(mark);
    const double start = sign + Em(style, 0.1);
    DrawnPiece line;
    line.kind = DrawnPiece::Kind::kRule;
    // Starts half a rule inside the sign and at the same top, so that the sign and the line join
    // without a gap.
    line.x = sign - rule / 2;
    line.y = -top;
    line.width = start + insideWidth + Em(style, 0.08) - line.x;
    line.height = rule;
    line.node = node;
    box.ink.push_back(line);
    Adopt(box, index, radicand, start, 0);
    box.width = start + insideWidth + Em(style, 0.14);
    box.ascent = top + Em(style, 0.06);
    box.descent = bottom;
    return Add(std::move(box));
  }

  // An operand, in brackets where the tree puts them.
  int Operand(int child, bool bracketed) {
    const int box = m_boxOf[static_cast<std::size_t>(child)];
    // The brackets belong to the operand: they take its style and carry its node index, so hit
    // testing on them finds the child rather than the operator around it.
    return bracketed ? Fence(box, m_styles[static_cast<std::size_t>(child)], child) : box;
  }

  // A bracket hides the word behind it, so a bracketed operand never counts.
  bool StartsWithWord(int child, bool bracketed) const {
    return !bracketed && m_startsWithWord[static_cast<std::size_t>(child)];
  }

  // A function name, upright, with the subscript that log10 has.
  int FunctionName(const FunctionLook& look, Style style, int node) {
    const int name = Glyph(std::string(look.name), TextStyle::kUpright, style, node);
    if (look.subscript.empty()) {
      return name;
    }
    const int subscript =
        Glyph(std::string(look.subscript), TextStyle::kUpright, ScriptOf(style), node);
    // The -1 leaves out the exponent. Name and subscript both carry the call's own node index.
    return Script(name, -1, subscript, style);
  }

  // Returns the index of the node's outermost box, which is also the last one added; Place finds
  // the root by that. The flag stays false unless a case sets it.
  int BuildNode(int index) {
    const MathNode& node = m_tree.nodes[static_cast<std::size_t>(index)];
    const Style style = m_styles[static_cast<std::size_t>(index)];
    const auto flag = [&](bool value) {
      m_startsWithWord[static_cast<std::size_t>(index)] = value;
    };
    switch (node.kind) {
      case MathKind::kNumber:
        return Glyph(WrittenNumber(m_tree.TextOf(node)), TextStyle::kUpright, style, index);
      case MathKind::kVariable:
        return Glyph("x", TextStyle::kItalic, style, index);
      case MathKind::kConstant:
        return Glyph(m_tree.TextOf(node) == "pi" ? "\u03c0" : "e", TextStyle::kItalic, style,
                     index);
      case MathKind::kName: {
        const std::string_view name = m_tree.TextOf(node);
        // Names longer than one byte are words: upright, and kept apart from a neighbouring
        // factor. A single letter is slanted like a variable.
        flag(name.size() > 1);
        return Glyph(std::string(name), name.size() == 1 ? TextStyle::kItalic : TextStyle::kUpright,
                     style, index);
      }
      case MathKind::kCall: {
        const FunctionLook look = LookOf(node.function);
        const int argument = m_boxOf[static_cast<std::size_t>(node.left)];
        switch (look.form) {
          case FunctionLook::Form::kRoot:
            return Radical(argument, style, index);
          case FunctionLook::Form::kBars:
            return Bars(argument, style, index);
          case FunctionLook::Form::kNamed:
            // Only this form begins with letters; a radical and bars begin with a drawn mark and
            // need no extra space before them.
            flag(true);
            return Row({FunctionName(look, style, index), Fence(argument, style, index)});
        }
        return argument;
      }
      case MathKind::kPrime:
        // What stands at the left edge is the operand, so its answer is passed on; sums, products
        // and powers do the same.
        flag(StartsWithWord(node.left, node.bracketLeft));
        return Row({Operand(node.left, node.bracketLeft),
                    Glyph("\u2032", TextStyle::kUpright, style, index)});
      case MathKind::kNegation:
        // The row begins with a sign, so no flag is set, and it carries no chain, so a long
        // negation is never broken inside.
        return Row({Glyph("\u2212", TextStyle::kUpright, style, index),
                    Operand(node.left, node.bracketLeft)});
      case MathKind::kSum:
      case MathKind::kDifference: {
        flag(StartsWithWord(node.left, node.bracketLeft));
        const int left = Operand(node.left, node.bracketLeft);
        const int sign = Operator(node.kind == MathKind::kSum ? "+" : "\u2212", style, index);
        // Sums and differences share one chain, so a long mix of both breaks at each of its signs.
        return Row({left, sign, Operand(node.right, node.bracketRight)}, Chain::kSum);
      }
      case MathKind::kProduct: {
        flag(StartsWithWord(node.left, node.bracketLeft));
        // With `times` set a dot is drawn, and a row may start with it. Otherwise a space that
        // cannot start a row stands between the factors: in 2 sin(x) the right factor starts with
        // a word and gets 0.167 em, in 2x only 0.04 em.
        const int left = Operand(node.left, node.bracketLeft);
        // Side by side, a name needs a thin space to stand apart; other factors a hair.
        const int between = node.times
                                ? Operator("\u00b7", style, index)
                                : Space(Em(style, StartsWithWord(node.right, node.bracketRight) ||
                                                          EndsWithWord(node.left, node.bracketLeft)
                                                      ? 0.167
                                                      : 0.04));
        return Row({left, between, Operand(node.right, node.bracketRight)}, Chain::kProduct);
      }
      case MathKind::kQuotient:
        // C++ leaves open which operand is built first. Either order works, as each call returns
        // an index and Fraction adds its own box after both.
        return Fraction(Operand(node.left, node.bracketLeft),
                        Operand(node.right, node.bracketRight), style, index);
      case MathKind::kPower:
        flag(StartsWithWord(node.left, node.bracketLeft));
        return Script(Operand(node.left, node.bracketLeft), Operand(node.right, node.bracketRight),
                      -1, style);
      case MathKind::kRemainder: {
        // rem(trunc(a), trunc(b)): both operands truncated toward zero, the remainder with
        // the sign of the dividend.
        flag(true);
        const auto truncated = [&](int child) {
          const int operand = m_boxOf[static_cast<std::size_t>(child)];
          // An operand that is already whole is shown bare, since truncating it would change
          // nothing: 7 and x appear as rem(7, trunc(x)).
          if (IsWholeNumber(m_tree, child)) {
            return operand;
          }
          const int name = Glyph("trunc", TextStyle::kUpright, style, index);
          return Row({name, Fence(operand, style, index)});
        };
        const int dividend = truncated(node.left);
        const int comma = Glyph(",", TextStyle::kUpright, style, index);
        const int space = Space(Em(style, 0.167));
        const int divisor = truncated(node.right);
        const int name = Glyph("rem", TextStyle::kUpright, style, index);
        // The parts were added in another order than they are read; only their order in these
        // lists decides where they stand.
        return Row({name, Fence(Row({dividend, comma, space, divisor}), style, index)});
      }
      case MathKind::kDerivative: {
        // d/dx is an operator, not a quotient to read: set as in a line even in a
        // displayed formula, so that it stays small beside what it acts on.
        const Style compact = style == Style::kDisplay ? Style::kText : style;
        const Style part = FractionPartOf(compact);
        const int d = Glyph("d", TextStyle::kUpright, part, index);
        const int dx = Row({Glyph("d", TextStyle::kUpright, part, index),
                            Glyph("x", TextStyle::kItalic, part, index)});
        const int operator_ = Fraction(d, dx, compact, index);
        // Only the operator is compact. The argument keeps the full style, so in a displayed
        // formula d and dx are at level 1 beside an argument at level 0.
        return Row({operator_, Fence(m_boxOf[static_cast<std::size_t>(node.left)], style, index)});
      }
    }
    // Reached only for a kind outside the cases above; an empty box still gives the parent a valid
    // index.
    return Space(0);
  }

  // Asks the tree itself: only a bare name longer than one byte counts, and every other kind of
  // node answers false.
  bool EndsWithWord(int child, bool bracketed) const {
    if (bracketed) {
      return false;
    }
    const MathNode& node = m_tree.nodes[static_cast<std::size_t>(child)];
    return node.kind == MathKind::kName && node.end - node.begin > 1;
  }

  const MathTree& m_tree;
  const TextMeasure& m_measure;
  // Indexed by LevelOf, one entry for each size level.
  std::array<SizeMetrics, 3> m_metrics;
  // The styles, like m_boxOf and m_startsWithWord, have one entry for each tree node; m_boxes has
  // its own numbering, usually longer, as one node can make several boxes.
  std::vector<Style> m_styles;
  std::vector<int> m_boxOf;
  std::vector<bool> m_startsWithWord;
  std::vector<Box> m_boxes;
};

}  // namespace

// The tree and the measure need to live only for this call: the pieces own their text and refer to
// nodes by index.
MathLayout LayOutMath(const MathTree& tree, const TextMeasure& measure, const MathStyle& style) {
  Builder builder(tree, measure);
  builder.Build();
  return builder.Place(style.wrapWidth);
}

}  // namespace dervala
