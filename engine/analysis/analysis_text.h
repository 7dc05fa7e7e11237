#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dervala {

enum class PointKind;
struct MarkedPoint;
struct AnalysedTexts;
struct Analysis;

// "root", "minimum", "maximum", "inflection", "pole", "jump" or "hole".
std::string_view PointKindName(PointKind kind);

// One point as the command line lists it: "root x = 3.141592653589793, f(x) = 0",
// "pole x = 1.5707963267948966", "jump x = 0, f from -1 to 1", "hole x = 0, f → 1". Numbers in
// their shortest exact form.
std::string PointLine(const MarkedPoint& point);

// What an incomplete list says beside its points: "more sign changes than can be told
// apart: listed 411; narrow the range". Empty for a complete one.
std::string IncompleteNote(const Analysis& analysis);
// The same for a list of `listed` points that is not complete.
std::string IncompleteNote(std::size_t listed);

// How the point was found, in lines ending in "\r\n": the watched text, the samples, the
// narrowing steps and the judgement of f. `name` is "f", or "h" for the difference of curves.
std::string ExplainPoint(const MarkedPoint& point, const AnalysedTexts& texts,
                         std::string_view name = "f");

}  // namespace dervala
