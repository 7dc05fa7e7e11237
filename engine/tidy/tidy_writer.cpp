/*
 * Writes algebra nodes as text, looking for the shortest form and adding the brackets the parser
 * needs. Text goes through Write, which keeps finished texts by node, to WriteNode, which hands
 * sums to WriteSum and products to WriteProduct. WriteProduct splits the factors into those above
 * and below the line and tries several spellings of the number; for each, Arrange tries rewrites
 * of the factors and Assemble joins the pieces. Each result carries its precedence level and
 * whether it starts with a minus, from which the enclosing text decides on brackets.
 */
#include "tidy_writer.h"

#include <algorithm>
#include <tuple>

#include "language/language.h"

namespace dervala::tidy {

namespace {

// The prefix includes the opening bracket, so callers add the argument and the closing one.
std::string_view CallPrefix(Function function) {
  // log and ln are both the natural logarithm; ln is the name a reader knows it by.
  if (function == Function::kLog) {
    return "ln(";
  }
  return EntryOf(function).prefix;
}

// A number is written over a decimal under it only with a numerator up to this.
constexpr std::int64_t kMaxNumberOverDecimal = 20;

}  // namespace

// Lists ways to write a number of 0 or more as a top and a bottom, where an empty part stands for
// 1. That lets a product put a factor in its place: 1/4 has the bottom "4" alone, so x/4 needs no
// "1*".
std::vector<NumberParts> NumberForms(Rational size) {
  std::vector<NumberParts> forms;
  forms.push_back({size.num != 1 ? std::to_string(size.num) : "",
                   size.den != 1 ? std::to_string(size.den) : ""});
  // Also takes 0 out here, before the division by size below.
  if (size.IsInteger()) {
    return forms;
  }
  if (std::string decimal = DecimalText(size); !decimal.empty()) {
    forms.push_back({std::move(decimal), ""});
  }
  // 3/1.037315 rather than 300000/207463: a folded decimal under a small number.
  for (std::int64_t n = 1; n <= kMaxNumberOverDecimal; ++n) {
    // Takes the first n that works: for 3000/1037, n = 1 and 2 leave a 3 in the denominator, and n
    // = 3 gives 1037/1000, so 3/1.037. A whole number under n is passed over, as the reduced
    // fraction already covers it.
    const std::optional<Rational> under = Divide(Rational{n, 1}, size);
    if (!under || under->IsInteger()) {
      continue;
    }
    if (std::string decimal = DecimalText(*under); !decimal.empty()) {
      forms.push_back({n != 1 ? std::to_string(n) : "", std::move(decimal)});
      break;
    }
  }
  return forms;
}

// The shortest form wins: -1/4 stays "-1/4" against "-0.25", while 1/2 ties with "0.5" at three
// characters and is written "0.5".
std::string NumberText(Rational value) {
  std::string best;
  for (const NumberParts& parts : NumberForms(Absolute(value))) {
    std::string text = (value.IsNegative() ? "-" : "") + (parts.top.empty() ? "1" : parts.top) +
                       (parts.bottom.empty() ? "" : "/" + parts.bottom);
    // Of two as short, the one without "/", which needs no brackets as an exponent.
    if (best.empty() || text.size() < best.size() ||
        (text.size() == best.size() && text.find('/') == std::string::npos)) {
      best = std::move(text);
    }
  }
  return best;
}

const std::string& Writer::Text(NodeId id) { return Write(id).text; }

const Writer::Written& Writer::Write(NodeId id) {
  if (const auto found = m_vWritten.find(id); found != m_vWritten.end()) {
    return found->second;
  }
  // Finished before it is inserted, since writing a node can write others through this same map.
  Written written = WriteNode(id);
  return m_vWritten.emplace(id, std::move(written)).first->second;
}

Writer::Written Writer::WriteNode(NodeId id) {
  // A copy: writing may make nodes, which can move the algebra's own.
  const Node node = m_algebra[id];
  switch (node.kind) {
    case Kind::kNumber: {
      std::string text = NumberText(node.number);
      // A "/" makes the number bind like a product, so 2/3 gets brackets where a product would
      // need them.
      const Precedence level =
          text.find('/') != std::string::npos ? Precedence::kProduct : Precedence::kAtom;
      return {std::move(text), level, node.number.IsNegative()};
    }
    case Kind::kLiteral:
      return {node.text, Precedence::kAtom, !node.text.empty() && node.text.front() == '-'};
    case Kind::kVariable:
      return {"x", Precedence::kAtom, false};
    case Kind::kPi:
      return {"pi", Precedence::kAtom, false};
    case Kind::kE:
      return {"e", Precedence::kAtom, false};
    case Kind::kName:
      return {node.text, Precedence::kAtom, false};
    case Kind::kCall:
      return {std::string(CallPrefix(node.function)) + Text(node.left) + ")", Precedence::kAtom,
              false};
    case Kind::kRemainder:
      return {Operand(node.left, Operator::kRemainder, Side::kLeft) + "%" +
                  Operand(node.right, Operator::kRemainder, Side::kRight),
              Precedence::kPower, false};
    case Kind::kSum:
      return WriteSum(node);
    case Kind::kProduct:
      return WriteProduct(node.number, node.factors);
  }
  return {};
}

std::string Writer::Operand(NodeId id, Operator op, Side side) {
  const Written& written = Write(id);
  if (NeedsBrackets(op, side, written.Shape(), Reader::kBoth)) {
    return "(" + written.text + ")";
  }
  return written.text;
}

Writer::Written Writer::WriteSum(const Node& node) {
  struct Item {
    Rational coefficient;
    NodeId node;  // -1 for the constant
    std::tuple<int, double, NodeId> key;
  };
  std::vector<Item> items;
  for (const Term& term : node.terms) {
    // Powers of x first, highest first; the rest in the order they came.
    int group = 1;
    double degree = 0;
    Rational coefficient;
    std::vector<Factor> factors;
    m_algebra.FactorsOf(term.node, coefficient, factors);
    for (const Factor& factor : factors) {
      Rational exponent;
      if (m_algebra[factor.base].kind == Kind::kVariable &&
          m_algebra.IsNumber(factor.exponent, exponent)) {
        // The degree is negated so that an ascending sort puts the highest power first: sin(x),
        // 3*x and x^2 get the keys (1, 0), (0, -1) and (0, -2) and come out as x^2, 3*x, sin(x).
        // The node id settles ties.
        group = 0;
        degree = -exponent.Value();
      }
    }
    items.push_back({term.coefficient, term.node, {group, degree, term.node}});
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.key < b.key; });
  if (!node.number.IsZero()) {
    items.push_back({node.number, -1, {}});
  }
  // A sum should not open with a minus if some item can go first without one: -x and 1 become
  // "1-x". The rotation moves that one item and keeps the order of the others. There must be at
  // least one item here, as front() is read.
  if (items.front().coefficient.IsNegative()) {
    const auto positive = std::find_if(items.begin(), items.end(), [](const Item& item) {
      return !item.coefficient.IsNegative();
    });
    if (positive != items.end()) {
      std::rotate(items.begin(), positive, positive + 1);
    }
  }
  std::string text;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const Item& item = items[k];
    const bool negative = item.coefficient.IsNegative();
    // The first item keeps its sign for WriteProduct to place; later ones have theirs written as
    // the joining "+" or "-".
    const Rational size = k == 0 ? item.coefficient : Absolute(item.coefficient);
    if (k > 0) {
      text += negative ? "-" : "+";
    }
    if (item.node < 0) {
      text += NumberText(size);
      continue;
    }
    Rational one;
    std::vector<Factor> factors;
    m_algebra.FactorsOf(item.node, one, factors);
    text += WriteProduct(size, factors).text;
  }
  // Looked up before text is moved from in the line below.
  const bool leadingMinus = text.front() == '-';
  return {std::move(text), Precedence::kSum, leadingMinus};
}

// Gives the order of factors: plain numbers, x, names, sums, numbers under a varying exponent,
// then calls and the rest. So sin(x)*2^x*x is written x*2^x*sin(x).
int Writer::FactorClass(NodeId base, NodeId exponent) const {
  const Kind kind = m_algebra[base].kind;
  const bool numeric = m_algebra[exponent].kind == Kind::kNumber;
  switch (kind) {
    case Kind::kNumber:
    case Kind::kLiteral:
    case Kind::kPi:
    case Kind::kE:
      return numeric ? 0 : 4;
    case Kind::kVariable:
      return 1;
    case Kind::kName:
      return 2;
    case Kind::kSum:
      return 3;
    case Kind::kCall:
    case Kind::kRemainder:
    case Kind::kProduct:
      return 5;
  }
  return 5;
}

bool Writer::Before(const Piece& a, const Piece& b) const {
  return std::make_pair(FactorClass(a.base, a.exponent), a.base) <
         std::make_pair(FactorClass(b.base, b.exponent), b.base);
}

// A piece is a factor of a product, wherever in it the piece comes to stand: the strictest
// place is after a "*".
std::string Writer::PieceText(const Piece& piece, Precedence& level) {
  std::string base;
  // A renamed piece keeps its original call as base, so the new function's prefix goes around that
  // call's argument.
  if (piece.renamed) {
    base = std::string(CallPrefix(*piece.renamed)) + Text(m_algebra[piece.base].left) + ")";
  }
  if (m_algebra.IsValue(piece.exponent, kOne)) {
    if (piece.renamed) {
      level = Precedence::kAtom;
      return base;
    }
    const Written& written = Write(piece.base);
    if (NeedsBrackets(Operator::kMultiply, Side::kRight, written.Shape(), Reader::kBoth)) {
      level = Precedence::kAtom;
      return "(" + written.text + ")";
    }
    level = written.level;
    return written.text;
  }
  if (!piece.renamed) {
    base = Operand(piece.base, Operator::kPower, Side::kLeft);
  }
  level = Precedence::kPower;
  return base + "^" + Operand(piece.exponent, Operator::kPower, Side::kRight);
}

Writer::Written Writer::WriteProduct(Rational coefficient, const std::vector<Factor>& factors) {
  std::vector<Piece> numerator;
  std::vector<Piece> denominator;
  for (const Factor& factor : factors) {
    Rational exponent;
    // x^-2 goes below the line as x^2. An exponent that is not a plain number, such as -x, stays
    // on top for Arrange to deal with.
    if (m_algebra.IsNumber(factor.exponent, exponent) && exponent.IsNegative()) {
      denominator.push_back({factor.base, m_algebra.Number(Absolute(exponent))});
    } else {
      numerator.push_back({factor.base, factor.exponent});
    }
  }
  const auto order = [&](const Piece& a, const Piece& b) { return Before(a, b); };
  std::stable_sort(numerator.begin(), numerator.end(), order);
  std::stable_sort(denominator.begin(), denominator.end(), order);
  const std::vector<NumberParts> forms = NumberForms(Absolute(coefficient));
  Written best;
  for (const NumberParts& form : forms) {
    Written written = Arrange(coefficient, form, numerator, denominator);
    // On a tie the earlier form stays, so the fraction is preferred to the decimal.
    if (best.text.empty() || written.text.size() < best.text.size()) {
      best = std::move(written);
    }
  }
  // 1.271540395876*x^2 as (1.127626*x)^2: the square that a derivative's rule wrote.
  Rational root;
  // Tries the whole product as a square, which needs an even whole exponent on each factor.
  // 9/4*x^2 has the root 3/2, but "(3*x/2)^2" is longer than "9*x^2/4" and is dropped.
  if (coefficient.num > 0 && !coefficient.IsInteger() && SquareRoot(coefficient, root)) {
    std::vector<Factor> halves;
    for (const Factor& factor : factors) {
      Rational exponent;
      if (!m_algebra.IsNumber(factor.exponent, exponent) || !exponent.IsInteger() ||
          exponent.num % 2 != 0) {
        return best;
      }
      halves.push_back({factor.base, m_algebra.Integer(exponent.num / 2)});
    }
    Written square = WriteProduct(root, halves);
    square.text = "(" + square.text + ")^2";
    square.level = Precedence::kPower;
    if (square.text.size() < best.text.size()) {
      best = std::move(square);
    }
  }
  return best;
}

// The square root of a number whose root, or the root's reciprocal, has a decimal form.
bool Writer::SquareRoot(Rational value, Rational& root) {
  const std::optional<Rational> exact = ExactRoot(value, 2);
  if (!exact) {
    return false;
  }
  const std::optional<Rational> reciprocal = Divide(kOne, *exact);
  // 4/9 passes, as its root 2/3 has the reciprocal 1.5; 9/49 does not, as neither 3/7 nor 7/3 has
  // a decimal form.
  if (DecimalText(*exact).empty() && (!reciprocal || DecimalText(*reciprocal).empty())) {
    return false;
  }
  root = *exact;
  return true;
}

// Rewrites of single factors, each kept where shorter: 1/cos(u) as sec(u) (also as short
// with no "/"), 0.5^x as 2^-x, tanh(u)^-a as coth(u)^a, -1/(1-x) as 1/(x-1).
Writer::Written Writer::Arrange(Rational coefficient, const NumberParts& form,
                                std::vector<Piece> top, std::vector<Piece> bottom) {
  const auto order = [&](const Piece& a, const Piece& b) { return Before(a, b); };
  Written written = Assemble(coefficient, form, top, bottom);
  // Writes a candidate and, if it is better, makes it the new starting point. The text,
  // coefficient and both lists must change together, or later rewrites would start from pieces
  // that do not match written.
  const auto keep = [&](Rational c, std::vector<Piece> t, std::vector<Piece> b, bool even) {
    std::stable_sort(t.begin(), t.end(), order);
    std::stable_sort(b.begin(), b.end(), order);
    Written candidate = Assemble(c, form, t, b);
    const bool better = candidate.text.size() < written.text.size() ||
                        (even && candidate.text.size() == written.text.size());
    if (better) {
      written = std::move(candidate);
      coefficient = c;
      top = std::move(t);
      bottom = std::move(b);
    }
    return better;
  };
  bool moved = true;
  // An accepted rewrite ends the round's searches, since the lists being indexed have changed, and
  // a new round starts from the new pieces. The loop ends when a round finds nothing, or after 16.
  for (int round = 0; moved && round < 16; ++round) {
    moved = false;
    for (std::size_t k = 0; k < bottom.size() && !moved; ++k) {
      const Node& base = m_algebra[bottom[k].base];
      const std::optional<Function> renamed =
          base.kind == Kind::kCall ? EntryOf(base.function).reciprocal : std::nullopt;
      if (!renamed) {
        continue;
      }
      // Works on copies, so that a rejected candidate leaves the current pieces as they were.
      std::vector<Piece> t = top;
      std::vector<Piece> b = bottom;
      Piece piece = b[k];
      piece.renamed = renamed;
      b.erase(b.begin() + static_cast<std::ptrdiff_t>(k));
      t.push_back(piece);
      // With no piece left below, an equally short text is taken too: "x/cos(x)" and "x*sec(x)"
      // both have 8 characters, and the second is kept.
      const bool leavesNoQuotient = b.empty();
      moved = keep(coefficient, std::move(t), std::move(b), leavesNoQuotient);
    }
    for (std::size_t k = 0; k < top.size() && !moved; ++k) {
      // 0.5^x as 2^-x.
      Rational base;
      // The base must be above 0 to be turned over, and a plain number as exponent is left alone.
      if (top[k].renamed || !m_algebra.IsNumber(top[k].base, base) || base.num <= 0 ||
          m_algebra[top[k].exponent].kind == Kind::kNumber) {
        continue;
      }
      std::vector<Piece> t = top;
      const NodeId exponent = t[k].exponent;
      t[k].base = m_algebra.Number(Divide(kOne, base).value_or(base));
      t[k].exponent = m_algebra.Quietly([&] { return m_algebra.Negate(exponent); });
      moved = keep(coefficient, std::move(t), bottom, false);
    }
    for (std::size_t k = 0; k < top.size() && !moved; ++k) {
      // tanh(u)^-a as coth(u)^a.
      const Node& base = m_algebra[top[k].base];
      const std::optional<Function> renamed =
          base.kind == Kind::kCall ? EntryOf(base.function).reciprocal : std::nullopt;
      // Negative plain numbers have already gone below the line, so this meets exponents such as
      // -a, known by their negative coefficient.
      if (!renamed || top[k].renamed || !m_algebra.CoefficientOf(top[k].exponent).IsNegative()) {
        continue;
      }
      std::vector<Piece> t = top;
      const NodeId exponent = t[k].exponent;
      t[k].exponent = m_algebra.Quietly([&] { return m_algebra.Negate(exponent); });
      t[k].renamed = renamed;
      moved = keep(coefficient, std::move(t), bottom, false);
    }
    // The rest of the round looks for a sum to take up a minus sign. Without one, the loop's own
    // test of moved decides whether another round follows.
    if (!coefficient.IsNegative()) {
      continue;
    }
    for (int side = 0; side < 2 && !moved; ++side) {
      std::vector<Piece>& pieces = side == 0 ? top : bottom;
      for (std::size_t k = 0; k < pieces.size() && !moved; ++k) {
        Rational exponent;
        // Negating a sum under an odd exponent flips the factor's sign, which cancels the
        // product's minus. Under an even exponent nothing flips: (1-x)^2 equals (x-1)^2, and the
        // minus would be lost.
        if (pieces[k].renamed || m_algebra[pieces[k].base].kind != Kind::kSum ||
            !m_algebra.IsNumber(pieces[k].exponent, exponent) || !exponent.IsInteger() ||
            exponent.num % 2 == 0) {
          continue;
        }
        std::vector<Piece> t = top;
        std::vector<Piece> b = bottom;
        const NodeId base = pieces[k].base;
        (side == 0 ? t : b)[k].base = m_algebra.Quietly([&] { return m_algebra.Negate(base); });
        moved = keep(Absolute(coefficient), std::move(t), std::move(b), false);
      }
    }
  }
  return written;
}

Writer::Written Writer::Assemble(Rational coefficient, const NumberParts& form,
                                 std::vector<Piece> numerator, std::vector<Piece> denominator) {
  const bool negative = coefficient.IsNegative();
  struct Part {
    std::string text;
    Precedence level;

    bool NeedsBracketsAfterSign() const {
      return dervala::NeedsBracketsAfterSign({level, false}, Reader::kBoth);
    }
  };
  std::vector<Part> top;
  std::vector<Part> bottom;
  if (!form.top.empty()) {
    top.push_back({form.top, Precedence::kAtom});
  }
  if (!form.bottom.empty()) {
    bottom.push_back({form.bottom, Precedence::kAtom});
  }
  for (const Piece& piece : numerator) {
    Precedence level = Precedence::kAtom;
    std::string text = PieceText(piece, level);
    top.push_back({std::move(text), level});
  }
  for (const Piece& piece : denominator) {
    Precedence level = Precedence::kAtom;
    std::string text = PieceText(piece, level);
    bottom.push_back({std::move(text), level});
  }
  if (negative && !top.empty() && top.front().NeedsBracketsAfterSign()) {
    // The product's sign stands on its first factor, which must take it whole (-x^2 is (-x)^2
    // to the parser): such a factor goes first, else the first goes in brackets.
    const auto whole = std::find_if(
        top.begin(), top.end(), [](const Part& part) { return !part.NeedsBracketsAfterSign(); });
    // -1*x^2*y becomes "-y*x^2", while -1*x^2 alone becomes "-(x^2)". A number other than 1 on top
    // already stands first and takes the sign itself.
    if (whole != top.end()) {
      std::rotate(top.begin(), whole, whole + 1);
    } else {
      top.front() = {"(" + top.front().text + ")", Precedence::kAtom};
    }
  }
  Written written;
  written.leadingMinus = negative;
  if (negative) {
    written.text = "-";
  }
  // Nothing on top still needs a numerator, as in 1/x, and a bare coefficient of 1 is written this
  // way too.
  if (top.empty()) {
    written.text += "1";
  }
  for (std::size_t k = 0; k < top.size(); ++k) {
    written.text += (k > 0 ? "*" : "") + top[k].text;
  }
  if (!bottom.empty()) {
    written.text += "/";
    // Several factors below count as a product, so x/(2*y) keeps both under the line; a single one
    // is judged by its own level.
    const Precedence under = bottom.size() > 1 ? Precedence::kProduct : bottom.front().level;
    const bool bracket =
        NeedsBrackets(Operator::kDivide, Side::kRight, {under, false}, Reader::kBoth);
    written.text += bracket ? "(" : "";
    for (std::size_t k = 0; k < bottom.size(); ++k) {
      written.text += (k > 0 ? "*" : "") + bottom[k].text;
    }
    written.text += bracket ? ")" : "";
  }
  // One factor with nothing below keeps its own level, so a lone x^2 is still treated as a power
  // by the enclosing text.
  written.level = top.size() > 1 || !bottom.empty() ? Precedence::kProduct
                  : top.empty()                     ? Precedence::kAtom
                                                    : top.front().level;
  return written;
}

}  // namespace dervala::tidy
