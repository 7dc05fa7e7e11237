#pragma once

#include <string>
#include <string_view>

namespace dervala {

// The LaTeX of a result text as Calculate and Differentiate return it, or the empty text when
// `text` is no expression (ReadMathTree's cases, and the names "inf" and "nan").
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
// Read the usual way, this means what the text means: brackets and multiplication signs stand
// where math_tree.h says. "log" is "ln". "%" truncates both operands and keeps the dividend's
// sign, which rem (not mod) and trunc say. A name of several letters ("dy") stands upright, so
// no one reads it as a product of letters. One pass and no recursion, however deep the nesting.
std::string LatexOf(std::string_view text);

// An ASCII character in LaTeX's text mode: the special characters escaped, and "<" and ">" as
// maths, which the text fonts set as other signs.
void AppendTextLatex(std::string& latex, char c);

}  // namespace dervala
