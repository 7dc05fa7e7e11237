#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tidy_algebra.h"

namespace dervala::tidy {

// Writes nodes as texts the parser and a person read alike: -(x^2) keeps its brackets, and
// (x^2)^3 is never x^2^3. Powers of x come first, highest first, with a positive term in
// front; numbers lead factors; negative exponents go under one "/"; 1/cos(u) becomes sec(u)
// where shorter.
// How a product writes its number (above 0): above the line, below it, either empty.
struct NumberParts {
  std::string top;
  std::string bottom;
};
// The ways of writing it: a fraction p/q, a decimal, a small number over a decimal
// (3/1.037315).
std::vector<NumberParts> NumberForms(Rational size);

class Writer {
 public:
  explicit Writer(Algebra& algebra) : m_algebra(algebra) {}

  const std::string& Text(NodeId id);

  struct Written {
    std::string text;
    // The loosest operator outside brackets: a sum, a product or quotient, a power or
    // remainder, or none (a number, a name, a call, brackets).
    Precedence level = Precedence::kAtom;
    bool leadingMinus = false;  // starts with a sign: "-x", "-2*x"

    OperandShape Shape() const { return {level, leadingMinus}; }
  };
  const Written& Write(NodeId id);

 private:
  struct Piece {
    NodeId base;
    NodeId exponent;                                 // above 0, or not a number
    std::optional<Function> renamed = std::nullopt;  // a reciprocal written instead of the base
  };
  Written WriteNode(NodeId id);
  Written WriteSum(const Node& node);
  Written WriteProduct(Rational coefficient, const std::vector<Factor>& factors);
  Written Arrange(Rational coefficient, const NumberParts& form, std::vector<Piece> top,
                  std::vector<Piece> bottom);
  Written Assemble(Rational coefficient, const NumberParts& form, std::vector<Piece> numerator,
                   std::vector<Piece> denominator);
  std::string PieceText(const Piece& piece, Precedence& level);
  static bool SquareRoot(Rational value, Rational& root);
  // The operand on `side` of `op`, in brackets where they are needed.
  std::string Operand(NodeId id, Operator op, Side side);
  int FactorClass(NodeId base, NodeId exponent) const;
  bool Before(const Piece& a, const Piece& b) const;

  Algebra& m_algebra;
  std::unordered_map<NodeId, Written> m_vWritten;
};

// A number as the language writes it: the shortest of its forms, a decimal where it is
// as short as a fraction.
std::string NumberText(Rational value);

}  // namespace dervala::tidy
