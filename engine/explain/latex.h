#pragma once

#include <string>
#include <string_view>

namespace dervala {

// The LaTeX of a result text, as Calculate and Differentiate return it, or the empty text
// when `text` is no expression: a message such as "Divide by zero", unbalanced brackets,
// a missing operand, juxtaposed operands ("2x", "sin(x)2", "(x)(x)"), a name with digits,
// the names "inf" and "nan" (what a value that is not finite would be written as), or a
// character outside the language.
//
// What it writes, E being any expression:
//   E         = ["-"] product { ("+" | "-") product }
//   product   = power { ["\cdot "] power }
//   power     = atom ["^{" E "}"]
//   atom      = number | "x" | "e" | "\pi" | letter | "\mathrm{" letters "}"
//             | "\frac{" E "}{" E "}" | "\sqrt{" E "}" | "\left|" E "\right|"
//             | function "\left(" E "\right)" | "\left(" E "\right)"
//             | "\operatorname{rem}\left(" whole ", " whole "\right)"
//   whole     = integer | "-" integer | "\operatorname{trunc}\left(" E "\right)"
//   function  = "\sin" | "\cos" | "\tan" | "\sec" | "\csc" | "\cot" | "\sinh" | "\cosh"
//             | "\tanh" | "\coth" | "\arcsin" | "\arccos" | "\arctan" | "\ln" | "\log_{10}"
//             | "\operatorname{" name "}"     the other functions, by their own names
//
// Read the usual way, this means what the text means. Brackets stand where that reading
// would otherwise take another tree than the text's, in which every operator is
// left-associative and a leading sign binds tighter than "^": «2^3^2» is
// \left(2^{3}\right)^{2} and «-x^2» is \left(-x\right)^{2}. The multiplication sign
// stands before a number, between a number and a fraction (a mixed number) or e (an
// exponent), between two absolute values, before a bracket after a name (a call), and
// next to a name of several letters.
//
// "log" is the natural logarithm, as "ln". "%" truncates both operands toward zero and
// takes the remainder with the sign of the dividend, which rem (not mod) and trunc say:
// «x%3» is \operatorname{rem}\left(\operatorname{trunc}\left(x\right), 3\right).
// A name of one letter stands as it is; a longer one ("sinx", the "dy" and "dx" that the
// derivative of a name is written with) stands upright, so that no one reads it as a
// product of letters.
//
// One pass over the text and no recursion, however deep the nesting.
std::string LatexOf(std::string_view text);

}  // namespace dervala
