#include "typeset_page.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>

namespace dervala {

namespace {

// Beyond these a page is shown as plain text: laying out thousands of levels or a
// formula of pages helps no reader, and would hold up the window.
constexpr std::size_t kMaxPageLength = 1'000'000;
constexpr std::size_t kMaxLines = 5'000;
constexpr std::size_t kMaxExpressionLength = 10'000;
constexpr int kMaxNesting = 40;

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
}

// `text` without the blanks that stand beside its operators and brackets (the forms of an
// explanation write " + "), with the place in `text` of each character kept and one past
// the last. False where a blank stands between two words: that is no expression.
bool StripBlanks(std::string_view text, std::string& stripped, std::vector<std::size_t>& at) {
  stripped.clear();
  at.clear();
  char before = 0;
  bool blank = false;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const char c = text[index];
    if (c == ' ') {
      blank = true;
      continue;
    }
    if (blank && IsWordCharacter(before) && IsWordCharacter(c)) {
      return false;
    }
    blank = false;
    stripped.push_back(c);
    at.push_back(index);
    before = c;
  }
  at.push_back(at.empty() ? text.size() : at.back() + 1);
  return !stripped.empty();
}

// How many boxes stand inside one another when the tree is laid out: a sum's left
// operand that is a sum, or a product's that is a product, stands in the same row.
int NestingOf(const MathTree& tree) {
  const auto family = [](MathKind kind) {
    return kind == MathKind::kDifference ? MathKind::kSum : kind;
  };
  std::vector<int> depth(tree.nodes.size(), 1);
  int deepest = 0;
  for (std::size_t index = 0; index < tree.nodes.size(); ++index) {
    const MathNode& node = tree.nodes[index];
    int inner = 0;
    for (const int child : {node.left, node.right}) {
      if (child < 0) {
        continue;
      }
      const MathNode& operand = tree.nodes[static_cast<std::size_t>(child)];
      const bool sameRow =
          child == node.left && !node.bracketLeft &&
          (family(node.kind) == MathKind::kSum || node.kind == MathKind::kProduct) &&
          family(operand.kind) == family(node.kind);
      inner = std::max(inner, depth[static_cast<std::size_t>(child)] + (sameRow ? 0 : 1));
    }
    depth[index] = std::max(1, inner);
    deepest = std::max(deepest, depth[index]);
  }
  return deepest;
}

// Where `what` stands in `text` at or after `from`, outside brackets; npos when nowhere.
std::size_t FindOutsideBrackets(std::string_view text, std::string_view what, std::size_t from) {
  int depth = 0;
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (depth == 0 && index >= from && text.substr(index).starts_with(what)) {
      return index;
    }
    depth += text[index] == '(' ? 1 : text[index] == ')' ? -1 : 0;
  }
  return std::string_view::npos;
}

enum class Reading { kWords, kExpression, kTooLarge };

enum class SegmentKind { kWords, kExpression, kRelation };

struct Candidate {
  SegmentKind kind = SegmentKind::kWords;
  std::size_t begin = 0;  // in the page
  std::size_t end = 0;
  MathTree tree;
  std::vector<std::size_t> at;  // of each character of the tree's text, in the page
  bool exact = false;           // the tree's text is the page's with its blanks removed
};

class PageBuilder {
 public:
  PageBuilder(std::string_view text, const TextMeasure& measure, const PageStyle& style)
      : m_text(text), m_measure(measure), m_style(style), m_metrics(measure.Metrics(0)) {
    m_blank = measure.Measure(" ", TextStyle::kWords, 0).width;
  }

  TypesetPage Build() {
    if (m_text.size() > kMaxPageLength) {
      return m_page;
    }
    double top = 0;
    std::size_t begin = 0;
    while (begin <= m_text.size()) {
      std::size_t end = m_text.find('\n', begin);
      const std::size_t next = end == std::string_view::npos ? m_text.size() + 1 : end + 1;
      if (end == std::string_view::npos) {
        end = m_text.size();
      }
      const std::size_t visibleEnd = end > begin && m_text[end - 1] == '\r' ? end - 1 : end;
      if (next > m_text.size() && begin == visibleEnd && !m_page.lines.empty()) {
        break;  // the text ends with a line end: no empty line after it
      }
      if (m_page.lines.size() == kMaxLines || !AddLine(begin, visibleEnd, top)) {
        m_page = TypesetPage();
        return m_page;
      }
      begin = next;
    }
    m_page.height = top;
    m_page.typeset = true;
    return m_page;
  }

 private:
  Reading Read(std::size_t begin, std::size_t end, Candidate& candidate) const {
    std::string stripped;
    std::vector<std::size_t> at;
    if (!StripBlanks(m_text.substr(begin, end - begin), stripped, at)) {
      return Reading::kWords;
    }
    const MathReading reading =
        m_style.explanation ? MathReading::kDerivatives : MathReading::kResult;
    if (!ReadMathTree(stripped, candidate.tree, reading)) {
      return Reading::kWords;
    }
    if (stripped.size() > kMaxExpressionLength || NestingOf(candidate.tree) > kMaxNesting) {
      return Reading::kTooLarge;
    }
    candidate.kind = SegmentKind::kExpression;
    candidate.exact = candidate.tree.text == stripped;
    for (std::size_t& place : at) {
      place += begin;
    }
    candidate.at = std::move(at);
    return Reading::kExpression;
  }

  // The segments of one line's text after its indent; false when an expression in it is
  // too large to lay out.
  bool Split(std::size_t begin, std::size_t end, std::vector<Candidate>& segments) const {
    const auto add = [&](SegmentKind kind, std::size_t from, std::size_t to) {
      Candidate candidate;
      candidate.kind = kind;
      candidate.begin = from;
      candidate.end = to;
      segments.push_back(std::move(candidate));
    };
    // Words or an expression.
    const auto part = [&](std::size_t from, std::size_t to) {
      if (from >= to) {
        return true;
      }
      Candidate candidate;
      const Reading reading = Read(from, to, candidate);
      if (reading == Reading::kTooLarge) {
        return false;
      }
      candidate.begin = from;
      candidate.end = to;
      segments.push_back(std::move(candidate));
      return true;
    };
    if (begin == end) {
      return true;
    }
    const std::string_view line = m_text.substr(begin, end - begin);
    std::size_t rest = 0;
    if (const std::size_t label = FindOutsideBrackets(line, ": ", 0);
        label != std::string_view::npos) {
      Candidate whole;
      if (Read(begin, end, whole) == Reading::kWords) {
        rest = label + 2;
        AddWords(begin, begin + label, segments);
        add(SegmentKind::kWords, begin + label, begin + rest);
      }
    }
    if (line.substr(rest).starts_with("= ")) {
      add(SegmentKind::kRelation, begin + rest, begin + rest + 2);
      rest += 2;
    }
    for (;;) {
      const std::size_t equals = FindOutsideBrackets(line, " = ", rest);
      if (equals == std::string_view::npos) {
        return part(begin + rest, end);
      }
      if (!part(begin + rest, begin + equals)) {
        return false;
      }
      add(SegmentKind::kRelation, begin + equals, begin + equals + 3);
      rest = equals + 3;
    }
  }

  // Words that may say what a name stands for: in "chain rule with u = x^2, u′ = 2*x" the
  // clauses u = x^2 and u′ = 2*x are mathematics, the words before them words.
  void AddWords(std::size_t begin, std::size_t end, std::vector<Candidate>& segments) const {
    const std::string_view words = m_text.substr(begin, end - begin);
    std::size_t pending = 0;  // where the words not yet added start
    for (std::size_t clause = 0; clause < words.size();) {
      std::size_t next = words.find(", ", clause);
      next = next == std::string_view::npos ? words.size() : next;
      const std::size_t equals = words.substr(0, next).find(" = ", clause);
      if (equals != std::string_view::npos) {
        const std::size_t blank = words.substr(0, equals).rfind(' ');
        const std::size_t name =
            blank == std::string_view::npos || blank < clause ? clause : blank + 1;
        Candidate left;
        Candidate right;
        if (name < equals && Read(begin + name, begin + equals, left) == Reading::kExpression &&
            Read(begin + equals + 3, begin + next, right) == Reading::kExpression) {
          if (pending < name) {
            segments.push_back(WordsOf(begin + pending, begin + name));
          }
          left.begin = begin + name;
          left.end = begin + equals;
          right.begin = begin + equals + 3;
          right.end = begin + next;
          segments.push_back(std::move(left));
          Candidate relation = WordsOf(begin + equals, begin + equals + 3);
          relation.kind = SegmentKind::kRelation;
          segments.push_back(std::move(relation));
          segments.push_back(std::move(right));
          pending = next;
        }
      }
      clause = next + 2;
    }
    if (pending < words.size()) {
      segments.push_back(WordsOf(begin + pending, end));
    }
  }

  static Candidate WordsOf(std::size_t begin, std::size_t end) {
    Candidate candidate;
    candidate.begin = begin;
    candidate.end = end;
    return candidate;
  }

  bool AddLine(std::size_t begin, std::size_t end, double& top) {
    const int lineIndex = static_cast<int>(m_page.lines.size());
    std::size_t indent = 0;
    double x = 0;
    while (begin + indent < end &&
           (m_text[begin + indent] == ' ' || m_text[begin + indent] == '\t')) {
      x += m_blank * (m_text[begin + indent] == '\t' ? 4 : 1);
      ++indent;
    }
    std::vector<Candidate> segments;
    if (!Split(begin + indent, end, segments)) {
      return false;
    }
    // Each segment laid out on its own, then set on one baseline.
    struct Placed {
      MathLayout layout;
      double x;
    };
    std::vector<Placed> placed;
    double ascent = m_metrics.ascent;
    double descent = m_metrics.descent;
    for (const Candidate& segment : segments) {
      MathLayout layout;
      switch (segment.kind) {
        case SegmentKind::kExpression: {
          MathStyle style;
          const bool alone = segments.size() == 1;
          style.wrapWidth =
              !m_style.explanation && alone && m_style.width > x ? m_style.width - x : 0;
          layout = LayOutMath(segment.tree, m_measure, style);
          break;
        }
        case SegmentKind::kWords:
          layout = Words(m_text.substr(segment.begin, segment.end - segment.begin));
          break;
        case SegmentKind::kRelation:
          layout = Relation(segment.end - segment.begin == 3);
          break;
      }
      placed.push_back({std::move(layout), x});
      x += placed.back().layout.width;
      ascent = std::max(ascent, placed.back().layout.baseline);
      descent = std::max(descent, placed.back().layout.height - placed.back().layout.baseline);
    }
    const double gap = 0.3 * m_metrics.em;
    const double baseline = top + gap / 2 + ascent;
    for (std::size_t index = 0; index < segments.size(); ++index) {
      const Candidate& segment = segments[index];
      const int segmentIndex = static_cast<int>(m_page.segments.size());
      PageSegment kept;
      kept.line = lineIndex;
      kept.begin = segment.begin;
      kept.end = segment.end;
      if (segment.kind == SegmentKind::kExpression) {
        for (const MathNode& node : segment.tree.nodes) {
          kept.firsts.push_back(node.first);
          // A tree whose signs were folded has no characters of its own in the page: its
          // parts stand for the whole expression.
          kept.spans.emplace_back(segment.exact ? segment.at[node.begin] : segment.begin,
                                  segment.exact ? segment.at[node.end - 1] + 1 : segment.end);
        }
      }
      const Placed& part = placed[index];
      const double dy = baseline - part.layout.baseline;
      for (const DrawnPiece& drawn : part.layout.pieces) {
        PagePiece piece;
        piece.drawn = drawn;
        piece.drawn.x += part.x;
        piece.drawn.y += dy;
        piece.drawn.baseline += dy;
        piece.line = lineIndex;
        piece.segment = segmentIndex;
        if (drawn.node >= 0 && !kept.spans.empty()) {
          std::tie(piece.begin, piece.end) = kept.spans[static_cast<std::size_t>(drawn.node)];
        } else {
          piece.begin = segment.begin;
          piece.end = segment.end;
        }
        m_page.pieces.push_back(std::move(piece));
      }
      m_page.width = std::max(m_page.width, part.x + part.layout.width);
      m_page.segments.push_back(std::move(kept));
    }
    PageLine line;
    line.top = top;
    line.height = gap + ascent + descent;
    line.begin = begin;
    line.end = end;
    for (const Placed& part : placed) {
      // A broken expression is taller than its first row says.
      line.height = std::max(
          line.height, gap / 2 + ascent + part.layout.height - part.layout.baseline + gap / 2);
    }
    m_page.width = std::max(m_page.width, x);
    top += line.height;
    m_page.lines.push_back(line);
    return true;
  }

  MathLayout Words(std::string_view words) const {
    const TextExtent extent = m_measure.Measure(words, TextStyle::kWords, 0);
    MathLayout layout;
    layout.width = extent.width;
    layout.baseline = m_metrics.ascent;
    layout.height = m_metrics.ascent + m_metrics.descent;
    DrawnPiece piece;
    piece.width = extent.width;
    piece.height = layout.height;
    piece.baseline = layout.baseline;
    piece.text = std::string(words);
    piece.style = TextStyle::kWords;
    layout.pieces.push_back(std::move(piece));
    return layout;
  }

  // "=" with the room TeX gives a relation; at the start of a line, none before it.
  MathLayout Relation(bool between) const {
    const TextExtent extent = m_measure.Measure("=", TextStyle::kUpright, 0);
    const double space = 0.278 * m_metrics.em;
    MathLayout layout;
    layout.width = (between ? 2 : 1) * space + extent.width;
    layout.baseline = m_metrics.ascent;
    layout.height = m_metrics.ascent + m_metrics.descent;
    DrawnPiece piece;
    piece.x = between ? space : 0;
    piece.width = extent.width;
    piece.height = layout.height;
    piece.baseline = layout.baseline;
    piece.text = "=";
    layout.pieces.push_back(std::move(piece));
    return layout;
  }

  std::string_view m_text;
  const TextMeasure& m_measure;
  PageStyle m_style;
  SizeMetrics m_metrics;
  double m_blank = 0;
  TypesetPage m_page;
};

double DistanceTo(const DrawnPiece& piece, double x, double y) {
  const double dx = std::max({piece.x - x, 0.0, x - (piece.x + piece.width)});
  const double dy = std::max({piece.y - y, 0.0, y - (piece.y + piece.height)});
  return std::hypot(dx, dy);
}

}  // namespace

TypesetPage TypesetText(std::string_view text, const TextMeasure& measure, const PageStyle& style) {
  return PageBuilder(text, measure, style).Build();
}

int PieceAt(const TypesetPage& page, double x, double y) {
  const auto line = std::find_if(page.lines.begin(), page.lines.end(), [y](const PageLine& l) {
    return y >= l.top && y < l.top + l.height;
  });
  if (line == page.lines.end()) {
    return -1;
  }
  const int lineIndex = static_cast<int>(line - page.lines.begin());
  int nearest = -1;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t index = 0; index < page.pieces.size(); ++index) {
    const PagePiece& piece = page.pieces[index];
    if (piece.line != lineIndex) {
      continue;
    }
    // Of pieces at the same distance (inside both), the smaller: a fraction's bar
    // rather than the words beside it.
    const double distance = DistanceTo(piece.drawn, x, y);
    if (distance < best || (distance == best && nearest >= 0 &&
                            piece.drawn.width * piece.drawn.height <
                                page.pieces[static_cast<std::size_t>(nearest)].drawn.width *
                                    page.pieces[static_cast<std::size_t>(nearest)].drawn.height)) {
      best = distance;
      nearest = static_cast<int>(index);
    }
  }
  return nearest;
}

std::pair<std::size_t, std::size_t> SelectionBetween(const TypesetPage& page, int from, int to) {
  const PagePiece& a = page.pieces[static_cast<std::size_t>(from)];
  const PagePiece& b = page.pieces[static_cast<std::size_t>(to)];
  if (a.segment == b.segment) {
    const PageSegment& segment = page.segments[static_cast<std::size_t>(a.segment)];
    if (segment.spans.empty() || a.drawn.node < 0 || b.drawn.node < 0) {
      return {segment.begin, segment.end};
    }
    // The subtree of a node is a run of indexes that ends at it: the first node at or
    // after both whose run reaches back over both holds them.
    const int low = std::min(a.drawn.node, b.drawn.node);
    int node = std::max(a.drawn.node, b.drawn.node);
    while (segment.firsts[static_cast<std::size_t>(node)] > low) {
      ++node;
    }
    return segment.spans[static_cast<std::size_t>(node)];
  }
  const PageLine& first = page.lines[static_cast<std::size_t>(std::min(a.line, b.line))];
  const PageLine& last = page.lines[static_cast<std::size_t>(std::max(a.line, b.line))];
  return {first.begin, last.end};
}

}  // namespace dervala
