/*
 * Turns algebra nodes into text, preferring the shorter spelling where there is a choice. Writing
 * goes down from a node through Write, and each text travels with a Level (how tightly it binds)
 * and a leadingMinus flag, from which the text around it decides on brackets. A sum hands its
 * terms to WriteProduct, which also writes product nodes; that builds rival spellings through
 * Assemble and keeps the shortest. Finished texts are cached by node id, so a subtree used in
 * several places is written once. Writing can add nodes to the algebra, so a reference into it
 * must not be used after a nested write.
 */
#include "tidy_writer.h"

#include <algorithm>
#include <tuple>

#include "expression_stack.h"

namespace dervala::tidy {

namespace {

// The reciprocal function's index for a function whose reciprocal has a name of its own.
int ReciprocalName(int function) {
  switch (function) {
    case function::kCos:
      return function::kSec;
    case function::kSin:
      return function::kCosec;
    case function::kTan:
      return function::kCot;
    case function::kCosh:
      return function::kSech;
    case function::kSinh:
      return function::kCosech;
    case function::kTanh:
      return function::kCoth;
    default:
      // A negative index means no such name: WriteProduct then leaves the piece in the
      // denominator, and PieceText takes a negative `renamed` as a piece written under its own
      // name.
      return -1;
  }
}

// The prefix includes the opening bracket; the caller adds the argument and the closing one.
// `function` indexes the table directly, so it must be a valid index.
std::string_view CallPrefix(int function) {
  // log and ln are both the natural logarithm; ln is the name a reader knows it by.
  if (function == function::kLog) {
    return "ln(";
  }
  return kFunctionTable[static_cast<std::size_t>(function)].prefix;
}

}  // namespace

std::string NumberText(Rational value) {
  std::string best = FractionText(value);
  const std::string decimal = DecimalText(value);
  // On equal length the decimal wins over the fraction; the reciprocal below has to be strictly
  // shorter to replace either.
  if (!decimal.empty() && decimal.size() <= best.size()) {
    best = decimal;
  }
  // 1/1.772454 rather than 500000/886227: the reciprocal of a folded decimal.
  if (const std::optional<Rational> reciprocal = Divide(kOne, Absolute(value))) {
    const std::string under = DecimalText(*reciprocal);
    const std::string text = (value.IsNegative() ? "-1/" : "1/") + under;
    if (!under.empty() && text.size() < best.size()) {
      best = text;
    }
  }
  return best;
}

const std::string& Writer::Text(NodeId id) { return Write(id).text; }

// The node is written before its entry is added, since WriteNode comes back here for the children
// and adds their entries first. The cache assumes that a node's content does not change once its
// id has been written.
const Writer::Written& Writer::Write(NodeId id) {
  if (const auto found = m_vWritten.find(id); found != m_vWritten.end()) {
    return found->second;
  }
  Written written = WriteNode(id);
  return m_vWritten.emplace(id, std::move(written)).first->second;
}

Writer::Written Writer::WriteNode(NodeId id) {
  // A copy: writing may make nodes, which can move the algebra's own.
  const Node node = m_algebra[id];
  switch (node.kind) {
    case Kind::kNumber: {
      std::string text = NumberText(node.number);
      // A number written with "/" binds like a quotient, so 1/3 as an exponent gets brackets,
      // x^(1/3), while a number without "/" needs none there.
      const Level level = text.find('/') != std::string::npos ? Level::kProduct : Level::kAtom;
      return {std::move(text), level, node.number.IsNegative()};
    }
    case Kind::kLiteral:
      return {node.text, Level::kAtom, !node.text.empty() && node.text.front() == '-'};
    case Kind::kVariable:
      return {"x", Level::kAtom, false};
    case Kind::kPi:
      return {"pi", Level::kAtom, false};
    case Kind::kE:
      return {"e", Level::kAtom, false};
    case Kind::kName:
      return {node.text, Level::kAtom, false};
    case Kind::kCall:
      // The argument needs no brackets of its own, whatever its level, because the call's brackets
      // already enclose it.
      return {std::string(CallPrefix(node.function)) + Text(node.left) + ")", Level::kAtom, false};
    case Kind::kRemainder:
      // Both sides must be atoms, so a remainder inside a remainder is bracketed; only the right
      // side may start with a minus. The result ranks as a power: it stands bare as a factor but
      // is bracketed as the base of a power.
      return {
          Operand(node.left, Level::kAtom, false) + "%" + Operand(node.right, Level::kAtom, true),
          Level::kPower, false};
    case Kind::kSum:
      return WriteSum(node);
    case Kind::kProduct:
      return WriteProduct(node.number, node.factors);
  }
  return {};
}

std::string Writer::Operand(NodeId id, Level needed, bool signAllowed) {
  const Written& written = Write(id);
  // The sign is tested apart from the level because a negative number is an atom too: without the
  // test, the base -2 would give -2^x instead of (-2)^x.
  if (written.level < needed || (written.leadingMinus && !signAllowed)) {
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
        group = 0;
        // Negated so that the ascending sort puts high powers first: x^3 gets -3 and comes before
        // x with -1. The exponent must be a plain number; a term with x^a stays in group 1.
        degree = -exponent.Value();
      }
    }
    items.push_back({term.coefficient, term.node, {group, degree, term.node}});
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.key < b.key; });
  // Added after the sort, so the constant comes last and its empty key is never compared.
  if (!node.number.IsZero()) {
    items.push_back({node.number, -1, {}});
  }
  // Avoids a leading minus where some item is not negative: -x^2-x+3 becomes 3-x^2-x. The rotation
  // moves that one item and keeps the order of the others. The sum must have at least one term or
  // a constant other than 0, as front() needs an item.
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
    // The first item keeps its sign, so that WriteProduct writes the minus and guards a power
    // after it. Later items take their sign from the "+" or "-" just added, so they go on as
    // absolute values.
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
    // Only the factors are used from this call; the coefficient written is the one the sum holds
    // for the term.
    m_algebra.FactorsOf(item.node, one, factors);
    text += WriteProduct(size, factors).text;
  }
  // Read before the return, since a braced list is evaluated left to right and `text` would
  // already have been moved from.
  const bool leadingMinus = text.front() == '-';
  return {std::move(text), Level::kSum, leadingMinus};
}

// The rank of a factor within a product, lowest first: constants to a numeric power, x, constants
// to another power such as e^x, names, sums, then calls and the rest. So x, e^x and sin(x) come
// out as x*e^x*sin(x).
int Writer::FactorClass(NodeId base, NodeId exponent) const {
  const Kind kind = m_algebra[base].kind;
  const bool numeric = m_algebra[exponent].kind == Kind::kNumber;
  switch (kind) {
    case Kind::kNumber:
    case Kind::kLiteral:
    case Kind::kPi:
    case Kind::kE:
      return numeric ? 0 : 2;
    case Kind::kVariable:
      return 1;
    case Kind::kName:
      return 3;
    case Kind::kSum:
      return 4;
    case Kind::kCall:
    case Kind::kRemainder:
    case Kind::kProduct:
      return 5;
  }
  return 5;
}

// Writes one factor and reports through `level` how tightly it binds. For a renamed piece the base
// is still the original call, whose argument goes under the new name; the exponent carries over,
// so 1/cos(x)^2 gives sec(x)^2.
std::string Writer::PieceText(const Piece& piece, Level& level) {
  std::string base;
  if (piece.renamed >= 0) {
    base = std::string(CallPrefix(piece.renamed)) + Text(m_algebra[piece.base].left) + ")";
  }
  if (m_algebra.IsValue(piece.exponent, kOne)) {
    if (piece.renamed >= 0) {
      level = Level::kAtom;
      return base;
    }
    const Written& written = Write(piece.base);
    // With exponent 1 a remainder or an atom stands bare, while a sum, a product or a text with a
    // leading minus is bracketed and so becomes an atom.
    if (written.level < Level::kPower || written.leadingMinus) {
      level = Level::kAtom;
      return "(" + written.text + ")";
    }
    level = written.level;
    return written.text;
  }
  if (piece.renamed < 0) {
    base = Operand(piece.base, Level::kAtom, false);
  }
  level = Level::kPower;
  const Written& exponent = Write(piece.exponent);
  if (exponent.level == Level::kAtom) {
    return base + "^" + exponent.text;
  }
  return base + "^(" + exponent.text + ")";
}

Writer::Written Writer::WriteProduct(Rational coefficient, const std::vector<Factor>& factors) {
  std::vector<Piece> numerator;
  std::vector<Piece> denominator;
  for (const Factor& factor : factors) {
    Rational exponent;
    // Only a numeric negative exponent moves the factor below the line, with its sign dropped:
    // x^-2 becomes x^2 there. A symbolic exponent stays in the numerator whatever its sign.
    if (m_algebra.IsNumber(factor.exponent, exponent) && exponent.IsNegative()) {
      denominator.push_back({factor.base, m_algebra.Number(Absolute(exponent))});
    } else {
      numerator.push_back({factor.base, factor.exponent});
    }
  }
  const auto order = [&](const Piece& a, const Piece& b) {
    return std::make_pair(FactorClass(a.base, a.exponent), a.base) <
           std::make_pair(FactorClass(b.base, b.exponent), b.base);
  };
  std::stable_sort(numerator.begin(), numerator.end(), order);
  std::stable_sort(denominator.begin(), denominator.end(), order);
  // The coefficient as a fraction p/q, as a decimal, or as 1 over a decimal.
  std::vector<Coefficient> forms{Coefficient::kFraction};
  if (!coefficient.IsInteger() && !DecimalText(coefficient).empty()) {
    forms.push_back(Coefficient::kDecimal);
  }
  // Left out when the numerator is 1 or -1 or the reciprocal is whole, where the fraction form
  // already gives 1 over a number. For 500000/886227 times x, it gives x/1.772454 with 10
  // characters against 500000*x/886227 with 15.
  if (const std::optional<Rational> reciprocal = Divide(kOne, Absolute(coefficient));
      reciprocal && coefficient.num != 1 && coefficient.num != -1 && !reciprocal->IsInteger() &&
      !DecimalText(*reciprocal).empty()) {
    forms.push_back(Coefficient::kReciprocalDecimal);
  }
  Written best;
  for (const Coefficient form : forms) {
    std::vector<Piece> top = numerator;
    std::vector<Piece> bottom = denominator;
    Written written = Assemble(coefficient, form, top, bottom);
    // 1/cos(u) as sec(u), and so on, one at a time where it makes the text shorter.
    for (std::size_t k = 0; k < bottom.size();) {
      // This reference is used only up to the choice of name: Assemble below can make nodes and so
      // move what it refers to.
      const Node& base = m_algebra[bottom[k].base];
      const int renamed = base.kind == Kind::kCall ? ReciprocalName(base.function) : -1;
      if (renamed < 0) {
        ++k;
        continue;
      }
      std::vector<Piece> movedTop = top;
      std::vector<Piece> movedBottom = bottom;
      Piece moved = movedBottom[k];
      moved.renamed = renamed;
      movedBottom.erase(movedBottom.begin() + static_cast<std::ptrdiff_t>(k));
      movedTop.push_back(moved);
      std::stable_sort(movedTop.begin(), movedTop.end(), order);
      Written candidate = Assemble(coefficient, form, movedTop, movedBottom);
      // Strictly shorter only: 1/cos(x) becomes sec(x), but 2/cos(x) stays, as 2*sec(x) is just as
      // long. After a move `k` stays put, because the erase has brought the next piece to that
      // place; so each round either shortens `bottom` or advances.
      if (candidate.text.size() < written.text.size()) {
        written = std::move(candidate);
        top = std::move(movedTop);
        bottom = std::move(movedBottom);
      } else {
        ++k;
      }
    }
    // On a tie the earlier form stays, so the fraction is preferred to both decimals.
    if (best.text.empty() || written.text.size() < best.text.size()) {
      best = std::move(written);
    }
  }
  return best;
}

Writer::Written Writer::Assemble(Rational coefficient, Coefficient form,
                                 std::vector<Piece> numerator, std::vector<Piece> denominator) {
  const bool negative = coefficient.IsNegative();
  const Rational size = Absolute(coefficient);
  struct Part {
    std::string text;
    Level level;
  };
  std::vector<Part> top;
  std::vector<Part> bottom;
  if (form == Coefficient::kDecimal) {
    top.push_back({DecimalText(size), Level::kAtom});
  } else if (form == Coefficient::kReciprocalDecimal) {
    // WriteProduct offers this form only when the division has succeeded, so the fallback is not
    // reached from there.
    bottom.push_back({DecimalText(Divide(kOne, size).value_or(kOne)), Level::kAtom});
  } else {
    // A 1 above or below the line is left out here; if nothing else ends up on top, the "1" is put
    // back further down.
    if (size.num != 1) {
      top.push_back({std::to_string(size.num), Level::kAtom});
    }
    if (size.den != 1) {
      bottom.push_back({std::to_string(size.den), Level::kAtom});
    }
  }
  for (const Piece& piece : numerator) {
    Level level = Level::kAtom;
    std::string text = PieceText(piece, level);
    top.push_back({std::move(text), level});
  }
  for (const Piece& piece : denominator) {
    Level level = Level::kAtom;
    std::string text = PieceText(piece, level);
    bottom.push_back({std::move(text), level});
  }
  if (negative && !top.empty() && top.front().level != Level::kAtom) {
    // A leading sign binds tighter than "^": -x^2 would read (-x)^2. An atom goes first
    // where there is one, or the power goes in brackets.
    const auto atom = std::find_if(top.begin(), top.end(),
                                   [](const Part& part) { return part.level == Level::kAtom; });
    // For example, -1 times x^2*sin(x) becomes -sin(x)*x^2, and -1 times x^2 alone becomes -(x^2).
    // A number written in front is an atom already and skips this step.
    if (atom != top.end()) {
      std::rotate(top.begin(), atom, atom + 1);
    } else {
      top.front() = {"(" + top.front().text + ")", Level::kAtom};
    }
  }
  Written written;
  written.leadingMinus = negative;
  if (negative) {
    written.text = "-";
  }
  if (top.empty()) {
    written.text += "1";
  }
  for (std::size_t k = 0; k < top.size(); ++k) {
    written.text += (k > 0 ? "*" : "") + top[k].text;
  }
  if (!bottom.empty()) {
    written.text += "/";
    // Several divisors need brackets, since a/b*c reads as (a/b)*c. A single power does not: 1/x^2
    // already divides by the whole power.
    const bool bracket = bottom.size() > 1 || bottom.front().level < Level::kPower;
    written.text += bracket ? "(" : "";
    for (std::size_t k = 0; k < bottom.size(); ++k) {
      written.text += (k > 0 ? "*" : "") + bottom[k].text;
    }
    written.text += bracket ? ")" : "";
  }
  // A lone part without a divisor keeps its own level, so x^2 still counts as a power. The sign
  // does not lower the level; leadingMinus carries it to the callers.
  written.level = top.size() > 1 || !bottom.empty() ? Level::kProduct
                  : top.empty()                     ? Level::kAtom
                                                    : top.front().level;
  return written;
}

}  // namespace dervala::tidy
