#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "evaluate/evaluate.h"
#include "language/language.h"
#include "tidy/tidy.h"

// A check of a tidy form's domain written apart from the tidy form's own: at the edges
// of the result's domain, the form with its notes has a value exactly where the result
// has one. The edges are 0 and the roots of what the result divides by, where a square
// root's or a logarithm's domain ends, where an inverse function's does (asin's argument
// is 1 or -1), and where a remainder's divisor is; the texts are compared 1e-12 beside each root,
// and at the root itself where it is a simple number (1, -0.5). Rounding decides what a
// text does that near a root (1-sin(x)^2 is 0 within 1e-8 of pi/2): a difference beside
// a root counts only where it is still there 1e-6 away.
namespace dervala {

namespace tidy_oracle {

// How a text fares at a point: a value, a failure, or a value that is not finite, which
// tells nothing.
enum class Fate { kValue, kNoValue, kUnknown };

inline Fate FateAt(const PointEvaluator& text, double x) {
  double value = 0;
  if (text.EvaluateAt(x, value) != 0) {
    return Fate::kNoValue;
  }
  return std::isfinite(value) ? Fate::kValue : Fate::kUnknown;
}

// A note as the two sides it compares: "x ≠ -1", "1-x^2 ≥ 0".
struct Note {
  std::unique_ptr<PointEvaluator> left;
  std::unique_ptr<PointEvaluator> right;
  std::string relation;
};

inline std::optional<Note> ReadNote(const std::string& text) {
  for (const char* relation : {" \u2260 ", " \u2265 ", " \u2264 ", " > ", " < "}) {
    const std::size_t at = text.find(relation);
    if (at != std::string::npos) {
      Note note;
      note.left = std::make_unique<PointEvaluator>(text.substr(0, at), 32);
      note.right = std::make_unique<PointEvaluator>(text.substr(at + std::strlen(relation)), 32);
      note.relation = relation;
      return note;
    }
  }
  return std::nullopt;
}

// Whether every note holds at x; none when a side is not finite there. A side without a
// value does not hold.
inline std::optional<bool> NotesHold(const std::vector<Note>& notes, double x) {
  bool hold = true;
  for (const Note& note : notes) {
    double a = 0;
    double b = 0;
    const int codeA = note.left->EvaluateAt(x, a);
    const int codeB = note.right->EvaluateAt(x, b);
    if (codeA != 0 || codeB != 0) {
      hold = false;
      continue;
    }
    if (!std::isfinite(a) || !std::isfinite(b)) {
      return std::nullopt;
    }
    const std::string& r = note.relation;
    hold = hold && (r == " \u2260 "   ? a != b
                    : r == " \u2265 " ? a >= b
                    : r == " \u2264 " ? a <= b
                    : r == " > "      ? a > b
                                      : a < b);
  }
  return hold;
}

// The texts whose roots are edges of the result's domain, at every depth: the divisors
// and powers' bases, a remainder's divisor less or plus 1 (its whole part stops being 0),
// and for each function what its domain ends at: a square root's or a logarithm's
// argument, asin's argument less or plus 1, and so on.
inline void CollectEdgeTexts(std::string_view text, std::vector<std::string>& out, int depth) {
  if (depth > 12 || out.size() > 60) {
    return;
  }
  std::string normal(text);
  NormalizeExpression(normal);
  ExpressionStack stack;
  ParseExpression(normal, stack);
  const auto add = [&](std::string_view inside, std::initializer_list<const char*> forms) {
    for (const char* form : forms) {
      std::string edge(form);
      edge.replace(edge.find('U'), 1, "(" + std::string(inside) + ")");
      out.push_back(std::move(edge));
    }
  };
  for (std::size_t k = 0; k < stack.size(); ++k) {
    const CStackItem& item = stack[k];
    if (item.IsOperator()) {
      // The right operand follows the left one's subtree.
      std::size_t right = k + 1;
      for (std::size_t open = 1; open > 0; ++right) {
        open += stack[right].IsOperator() ? 1 : -1;
      }
      if (item.m_cOperator == Operator::kDivide) {
        add(stack[right].m_strExpression, {"U"});
      } else if (item.m_cOperator == Operator::kPower) {
        add(stack[k + 1].m_strExpression, {"U"});
      } else if (item.m_cOperator == Operator::kRemainder) {
        add(stack[right].m_strExpression, {"U-1", "U+1"});
      }
      continue;
    }
    if (item.m_nFunction < 0) {
      continue;
    }
    const std::string_view inside = ArgumentText(item.m_strExpression);
    std::string_view name = item.m_strExpression;
    if (!name.empty() && (name.front() == '-' || name.front() == '+')) {
      name.remove_prefix(1);
    }
    name = name.substr(0, name.find('('));
    if (name == "sqrt" || name == "log" || name == "ln" || name == "log10" || name == "acot" ||
        name == "acosech" || name == "cosech" || name == "coth") {
      add(inside, {"U"});
    } else if (name == "asin" || name == "acos" || name == "atanh" || name == "acoth" ||
               name == "asec" || name == "acosec") {
      add(inside, {"U-1", "U+1"});
    } else if (name == "acosh") {
      add(inside, {"U-1"});
    } else if (name == "asech") {
      add(inside, {"U", "U-1"});
    } else if (name == "cosec" || name == "cot") {
      add(inside, {"sin(U)"});
    }
    CollectEdgeTexts(inside, out, depth + 1);
  }
}

struct Point {
  double x;
  double away;  // where a difference at x must still be, or x itself
};

// Where `text`'s value crosses 0 on a grid over [-20, 20], each root found by bisection.
inline void AddRoots(const PointEvaluator& text, std::vector<Point>& points) {
  constexpr int kSteps = 101;
  double previous = 0;
  bool defined = false;
  for (int k = 0; k < kSteps; ++k) {
    const double x = -20 + 0.4 * k + 0.0137;
    double value = 0;
    const bool now = text.EvaluateAt(x, value) == 0 && std::isfinite(value);
    if (now && defined && (previous < 0) != (value < 0)) {
      double low = x - 0.4;
      double high = x;
      const bool rising = previous < 0;
      for (int step = 0; step < 60 && high - low > 1e-14 * std::max(1.0, std::abs(low)); ++step) {
        const double middle = (low + high) / 2;
        double at = 0;
        if (text.EvaluateAt(middle, at) != 0 || !std::isfinite(at)) {
          break;
        }
        ((at < 0) == rising ? low : high) = middle;
      }
      // A root is where the value changes sign, not where rounding has made it 0 over a
      // stretch (coth(x)+1 below -19).
      const double scale = std::max(1.0, std::abs(low));
      double below = 0;
      double above = 0;
      if (text.EvaluateAt(low - 1e-6 * scale, below) != 0 ||
          text.EvaluateAt(high + 1e-6 * scale, above) != 0 || !(below * above < 0)) {
        previous = value;
        defined = now;
        continue;
      }
      points.push_back({low - 1e-12 * scale, low - 1e-6 * scale});
      points.push_back({high + 1e-12 * scale, high + 1e-6 * scale});
      const double simple = std::nearbyint(low * 1024) / 1024;
      double at = 0;
      if (std::abs(simple - low) < 1e-9 * scale && text.EvaluateAt(simple, at) == 0 && at == 0) {
        points.push_back({simple, simple});
      }
    }
    previous = value;
    defined = now;
  }
}

}  // namespace tidy_oracle

// What is wrong with the domain of a form shown for `result`, or the empty text.
inline std::string BrokenTidyDomain(std::string_view result, const TidyForm& form) {
  using namespace tidy_oracle;
  if (!form.Shown()) {
    return {};
  }
  std::vector<Note> notes;
  for (const std::string& text : form.notes) {
    std::optional<Note> note = ReadNote(text);
    if (!note) {
      return "a note that reads as no condition: " + text;
    }
    notes.push_back(std::move(*note));
  }
  std::vector<std::string> texts;
  CollectEdgeTexts(result, texts, 0);
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  std::vector<Point> points{{0, 0}, {-1e-12, -1e-6}, {1e-12, 1e-6}};
  for (const std::string& text : texts) {
    AddRoots(PointEvaluator(text, 32), points);
  }
  const PointEvaluator resultValue(result, 32);
  const PointEvaluator formValue(form.text, 32);
  // 0 when the two agree at x, else what differs.
  const auto differs = [&](double x) -> const char* {
    const Fate r = FateAt(resultValue, x);
    const Fate f = FateAt(formValue, x);
    const std::optional<bool> hold = NotesHold(notes, x);
    if (r == Fate::kUnknown || f == Fate::kUnknown || !hold) {
      return nullptr;
    }
    if (r == Fate::kValue && f == Fate::kNoValue) {
      return "the form has no value where the result has one";
    }
    if (r == Fate::kValue && !*hold) {
      return "a note excludes a point where the result has a value";
    }
    if (r == Fate::kNoValue && f == Fate::kValue && *hold) {
      return "the form has a value where the result has none, and no note says so";
    }
    return nullptr;
  };
  for (const Point& point : points) {
    const char* fault = differs(point.x);
    if (fault != nullptr && (point.away == point.x || differs(point.away) == fault)) {
      char where[64];
      std::snprintf(where, sizeof where, " at x = %.17g", point.x);
      return std::string(fault) + where + ": " + WithNotes(form);
    }
  }
  return {};
}

}  // namespace dervala
