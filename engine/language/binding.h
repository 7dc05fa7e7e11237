#pragma once

#include <cstdint>

// How the language binds: each operator's precedence and grouping and the place of a
// leading sign, beside how a person who reads mathematics takes the same text. The parser
// splits by this table, and every writer asks it where brackets must stand.
namespace dervala {

// The binary operators, by the characters that write them. Every rule over operators is a
// switch without a default, so that a missing one does not compile.
enum class Operator : char {
  kNone = 0,  // a leaf
  kAdd = '+',
  kSubtract = '-',
  kMultiply = '*',
  kDivide = '/',
  kPower = '^',
  kRemainder = '%',
};

inline char OperatorChar(Operator op) { return static_cast<char>(op); }

// The operator that `c` writes, or kNone.
constexpr Operator OperatorOf(char c) {
  switch (c) {
    case '+':
      return Operator::kAdd;
    case '-':
      return Operator::kSubtract;
    case '*':
      return Operator::kMultiply;
    case '/':
      return Operator::kDivide;
    case '^':
      return Operator::kPower;
    case '%':
      return Operator::kRemainder;
    default:
      return Operator::kNone;
  }
}

// How tightly a part of a text holds together, loosest first: the three groups of
// operators, a leading sign, and an operand with no operator or sign outside brackets.
enum class Precedence : std::int8_t { kSum, kProduct, kPower, kSign, kAtom };

// How a chain of operators of one precedence groups: "a-b-c" from the left, (a-b)-c.
// kNone: the reader knows no way, and each operand of that precedence needs brackets.
enum class Grouping : std::int8_t { kLeft, kRight, kNone };

// Who reads a text: the parser, a person who knows mathematics but not this language, or
// both, where a text must mean the same to each.
enum class Reader : std::int8_t { kParser, kPerson, kBoth };

struct OperatorBinding {
  Precedence precedence;   // the same for the parser and a person
  Grouping grouping;       // as the parser groups: every operator from the left
  Grouping usualGrouping;  // as a person does: "^" from the right, "%" no way at all
  // Whether (-a) op b is -(a op b), so that a sign may stand on either: for "*", "/" and
  // "%" (a remainder takes the sign of what it divides), not for "^" or "+-".
  bool signFactorsOut;
};

constexpr OperatorBinding Binding(Operator op) {
  switch (op) {
    case Operator::kAdd:
    case Operator::kSubtract:
      return {Precedence::kSum, Grouping::kLeft, Grouping::kLeft, false};
    case Operator::kMultiply:
    case Operator::kDivide:
      return {Precedence::kProduct, Grouping::kLeft, Grouping::kLeft, true};
    case Operator::kPower:
      return {Precedence::kPower, Grouping::kLeft, Grouping::kRight, false};
    case Operator::kRemainder:
      return {Precedence::kPower, Grouping::kLeft, Grouping::kNone, true};
    case Operator::kNone:
      break;
  }
  return {Precedence::kAtom, Grouping::kNone, Grouping::kNone, true};
}

// In "a L b R c", whether the operator `left` takes b before `right` does, for the
// parser: it binds tighter, or as tightly and groups from the left. With nothing on the
// right (kNone: the end, or a closing bracket) it does.
constexpr bool TakesOperandFirst(Operator left, Operator right) {
  if (right == Operator::kNone) {
    return true;
  }
  const OperatorBinding binding = Binding(left);
  const Precedence coming = Binding(right).precedence;
  return binding.precedence > coming ||
         (binding.precedence == coming && binding.grouping == Grouping::kLeft);
}

// The leading sign's place. For the parser it binds tighter than every operator, "-x^2"
// is (-x)^2; for a person as tightly as "*", "-x^2" is -(x^2) and "-x*y" either way.
constexpr Precedence SignPrecedence(Reader reader) {
  return reader == Reader::kPerson ? Precedence::kProduct : Precedence::kSign;
}

// Whether a "+" or "-" right after `op` signs the next operand: for the parser after an
// operator tighter than "+-" ("x*-y"; after "+-" it is an operator with an empty left operand,
// read as 0); for a person after one tighter than the sign ("2^-x", but "x*(-y)").
constexpr bool SignMayFollow(Operator op, Reader reader = Reader::kParser) {
  if (reader == Reader::kBoth) {
    return SignMayFollow(op, Reader::kParser) && SignMayFollow(op, Reader::kPerson);
  }
  const Precedence after =
      reader == Reader::kPerson ? SignPrecedence(Reader::kPerson) : Precedence::kSum;
  return op != Operator::kNone && Binding(op).precedence > after;
}

// Whether a text keeps its value when a sign takes the place of `before` right before b in
// "b R c" ("-1*b" losing its "*", "(-b)" its brackets): `before` took no more than the sign
// does, or the sign factors out of R. "-1*y^2" is -(y^2), but "-y^2" is (-y)^2.
constexpr bool SignKeepsTheValue(Operator before, Operator right) {
  return TakesOperandFirst(before, right) || Binding(right).signFactorsOut;
}

// What a writer knows of an operand: the loosest operator outside its brackets (kAtom for
// none), and whether it starts with a sign.
struct OperandShape {
  Precedence precedence = Precedence::kAtom;
  bool leadingSign = false;
};

enum class Side : std::int8_t { kLeft, kRight };

// Whether `operand` on `side` of `op` without brackets would read otherwise to `reader`: a
// looser operator, as loose on the side `op` does not group from, or a sign where none may
// stand. On the left a sign binds to the first part alone, which differs before "^".
constexpr bool NeedsBrackets(Operator op, Side side, OperandShape operand, Reader reader) {
  if (reader == Reader::kBoth) {
    return NeedsBrackets(op, side, operand, Reader::kParser) ||
           NeedsBrackets(op, side, operand, Reader::kPerson);
  }
  if (op == Operator::kNone) {
    return false;
  }
  const OperatorBinding binding = Binding(op);
  const Grouping grouping = reader == Reader::kPerson ? binding.usualGrouping : binding.grouping;
  const bool groupsFromThisSide =
      grouping == (side == Side::kLeft ? Grouping::kLeft : Grouping::kRight);
  if (groupsFromThisSide ? operand.precedence < binding.precedence
                         : operand.precedence <= binding.precedence) {
    return true;
  }
  if (!operand.leadingSign) {
    return false;
  }
  return side == Side::kRight ? !SignMayFollow(op, reader)
                              : binding.precedence > SignPrecedence(reader);
}

// Whether `operand` needs brackets after a leading sign for the sign to be the whole
// operand's: "-(x^2)" for the parser, "-(x+1)" for both, and "-(-x)" always.
constexpr bool NeedsBracketsAfterSign(OperandShape operand, Reader reader) {
  if (reader == Reader::kBoth) {
    return NeedsBracketsAfterSign(operand, Reader::kParser) ||
           NeedsBracketsAfterSign(operand, Reader::kPerson);
  }
  return operand.leadingSign || operand.precedence < SignPrecedence(reader);
}

// The precedence group of an operator character as a number, loosest first: 0 for "+-",
// 1 for "*/", 2 for "^%"; -1 for any other character.
constexpr int OperatorGroup(char c) {
  const Operator op = OperatorOf(c);
  return op == Operator::kNone ? -1 : static_cast<int>(Binding(op).precedence);
}

// The number of operator groups, for tables kept per group.
inline constexpr int kOperatorGroups = static_cast<int>(Precedence::kPower) + 1;

// Whether a "+" or "-" right after the character `before` is a sign for the parser (see
// SignMayFollow). One at the start of a text is a sign too.
constexpr bool SignMayFollow(char before) { return SignMayFollow(OperatorOf(before)); }

}  // namespace dervala
