#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sketch.h"

// The curve sketch in words, as the command line and the window show it, and in LaTeX.
namespace dervala {

// One statement of the sketch: its heading ("Domain"), what it says, the rows below it (the
// sign tables' intervals, the extrema), and, where asked, how it was found. Each text is
// given plain (UTF-8, numbers and expressions in the language) and as LaTeX (ASCII only,
// maths in $...$).
struct SketchLine {
  std::string text;
  std::string latex;
};
struct SketchStatement {
  SketchLine heading;
  SketchLine statement;
  std::vector<SketchLine> rows;
  std::vector<SketchLine> how;
  // For the sign tables: the array of their LaTeX, with a row of signs and one of samples.
  std::string latexTable;
};

// The statements, in the order of a calculus course: the range sketched, domain,
// symmetry, period, intercepts, asymptotes, monotonicity, convexity, extrema, inflection
// points, range. With `explain`, each says how it was found.
std::vector<SketchStatement> SketchStatements(const CurveSketch& sketch, bool explain);

// As the command line prints it: "Heading: statement" a line, the rows below two blanks in,
// and how it was found after them, each line two blanks in. Lines end in "\r\n".
std::string SketchText(const CurveSketch& sketch, bool explain);

// A LaTeX fragment (ASCII only): a description list of the statements, each sign table an
// array of intervals, signs and samples, the explanations as lists below their items. Lines
// end in "\r\n".
std::string SketchLatex(const CurveSketch& sketch, bool explain);

// "even", "odd", "neither", "not decided".
std::string_view SymmetryName(Symmetry symmetry);
// A limit in words for JSON and the window: "finite", "infinity", "-infinity", "none",
// "not decided".
std::string_view LimitKindName(SketchLimit::Kind kind);

}  // namespace dervala
