#pragma once

#include <string>
#include <string_view>

namespace dervala {

// The LaTeX of a result text, as Calculate and Differentiate return it, or the empty text
// when `text` is no expression: a message such as "Divide by zero", unbalanced brackets,
// a missing operand, juxtaposed operands ("2x", "sin(x)2", "(x)(x)"), a name with digits,
// or a character outside the language. The caller then shows the text as it is.
//
// What it writes, E being any expression:
//   E         = sum | remainder
//   sum       = ["-"] product { ("+" | "-") product }
//   product   = power { ["\cdot "] power }
//   remainder = power " \bmod " power
//   power     = atom ["^{" E "}"]
//   atom      = number | "x" | "e" | "\pi" | letter | "\mathrm{" letters "}"
//             | "\frac{" E "}{" E "}" | "\sqrt{" E "}" | "\left|" E "\right|"
//             | function "\left(" E "\right)" | "\left(" E "\right)"
//   function  = "\sin" | "\cos" | "\tan" | "\sec" | "\csc" | "\cot" | "\sinh" | "\cosh"
//             | "\tanh" | "\coth" | "\arcsin" | "\arccos" | "\arctan" | "\ln" | "\log_{10}"
//             | "\operatorname{" name "}"     the other functions, by their own names
//
// Read the usual way, this means what the text means. Brackets stand where that reading
// would otherwise take another tree than the text's, in which every operator is
// left-associative and a leading sign binds tighter than "^": «2^3^2» is
// \left(2^{3}\right)^{2} and «-x^2» is \left(-x\right)^{2}. A remainder is bracketed
// wherever it is an operand, since readers disagree on how far \bmod reaches. The
// multiplication sign stands before a number, between a number and a fraction (a mixed
// number) or e (an exponent), between two absolute values, before a bracket after a name
// (a call), and next to a name of several letters.
//
// "log" is the natural logarithm, as "ln". "%" is the remainder of the whole parts.
// A name of one letter stands as it is; a longer one ("sinx", the "dy" and "dx" that the
// derivative of a name is written with) stands upright, so that no one reads it as a
// product of letters.
//
// One pass over the text and no recursion, however deep the nesting.
std::string LatexOf(std::string_view text);

}  // namespace dervala
