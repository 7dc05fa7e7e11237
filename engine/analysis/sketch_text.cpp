/*
 * Turns a finished curve sketch into its written report, with each statement held twice, as text
 * and as LaTeX. Writer goes through the sketch in a fixed order; its methods build a Line, which
 * extends both forms with each append, and store it as a statement with optional rows and, when
 * explanations are asked for, notes on how it was found. SketchStatements runs the Writer, and
 * SketchText and SketchLatex lay out the same statements, so the two outputs differ in form only.
 * The findings are taken from the sketch as they stand; f itself is evaluated only to show the
 * values that disprove a symmetry.
 */
#include "sketch_text.h"

#include <algorithm>
#include <cmath>

#include "analysis.h"
#include "explain/explain.h"
#include "language/language.h"
#include "sketch_parts.h"

namespace dervala {

namespace {

// A number in LaTeX: "1.5", "-2", "1.5\cdot 10^{-20}".
std::string NumberLatex(double value) {
  // The LaTeX is made from the same digits as the text form, so the two cannot disagree. Only an
  // exponent needs rewriting: maths mode would set its e as a variable.
  const std::string text = RoundTripNumber(value);
  const std::size_t exponent = text.find('e');
  if (exponent == std::string::npos) {
    return text;
  }
  std::string power = text.substr(exponent + 1);
  // A plus sign is dropped and a minus kept: 1e+20 becomes 1\cdot 10^{20}, while 1.5e-20 keeps its
  // -20.
  if (!power.empty() && power.front() == '+') {
    power.erase(0, 1);
  }
  return text.substr(0, exponent) + "\\cdot 10^{" + power + "}";
}

// Words in LaTeX's text mode, ASCII only: its special characters escaped, the symbols the
// sketch's words hold as maths.
std::string TextLatex(std::string_view words) {
  // The replacements carry their own dollar signs, because the words around them are in text mode.
  // Each key is one character of several bytes, and none begins another, so the order of the table
  // does not matter.
  static constexpr std::pair<std::string_view, std::string_view> kSymbols[] = {
      {"\u2260", "$\\neq$"}, {"\u2264", "$\\leq$"},   {"\u2265", "$\\geq$"},  {"\u2208", "$\\in$"},
      {"\u222a", "$\\cup$"}, {"\u221e", "$\\infty$"}, {"\u03c0", "$\\pi$"},   {"\u2192", "$\\to$"},
      {"\u2032", "'"},       {"\u2033", "''"},        {"\u00b7", "$\\cdot$"}, {"\u2212", "-"},
      {"\u2034", "'''"}};
  std::string latex;
  // The step is taken inside the loop: by the whole length of a symbol that matched, else by one
  // byte. Stepping by one byte after a match would look at the rest of the symbol's bytes again.
  for (std::size_t k = 0; k < words.size();) {
    const unsigned char c = static_cast<unsigned char>(words[k]);
    bool matched = false;
    for (const auto& [symbol, replacement] : kSymbols) {
      if (words.substr(k, symbol.size()) == symbol) {
        latex += replacement;
        k += symbol.size();
        matched = true;
        break;
      }
    }
    if (matched) {
      continue;
    }
    // A character outside ASCII that the sketch does not use is left out.
    if (c < 0x80) {
      AppendTextLatex(latex, static_cast<char>(c));
    }
    // A foreign character of three bytes comes through here three times, and each of its bytes,
    // being 0x80 or above, adds nothing.
    ++k;
  }
  return latex;
}

// A language text in maths mode, or as words where LaTeX cannot say it.
std::string ExpressionLatex(std::string_view text) {
  const std::string latex = LatexOf(text);
  // Inside \text the symbols still come out as maths, since TextLatex wraps them in their own
  // dollar signs.
  return latex.empty() ? "\\text{" + TextLatex(text) + "}" : latex;
}

// The infinities are taken first, as they have no digits to write. A bound with a text, such as
// pi/2, keeps that exact form; only a bound without one falls back to its decimal value.
std::string BoundLatex(const SketchBound& bound) {
  if (std::isinf(bound.value)) {
    return bound.value < 0 ? "-\\infty" : "\\infty";
  }
  return bound.text.empty() ? NumberLatex(bound.value) : ExpressionLatex(bound.text);
}

// A line built in both forms at once.
class Line {
 public:
  // Takes running words: the text form gets them as they are, the LaTeX form escaped. Returning
  // the line lets calls be chained, which keeps the pieces of both forms in the same order.
  Line& Words(std::string_view words) {
    m_line.text += words;
    m_line.latex += TextLatex(words);
    return *this;
  }
  // Takes both forms from the caller, since neither can be had from the other here. The LaTeX goes
  // between dollar signs unescaped, so it must already be valid in maths mode and hold no dollar
  // sign outside a \text.
  Line& Math(std::string_view text, std::string_view latex) {
    m_line.text += text;
    m_line.latex += "$" + std::string(latex) + "$";
    return *this;
  }
  Line& Expression(std::string_view text) { return Math(text, ExpressionLatex(text)); }
  Line& Number(double value) { return Math(RoundTripNumber(value), NumberLatex(value)); }
  Line& Bound(const SketchBound& bound) { return Math(bound.shown, BoundLatex(bound)); }
  // Moves the content out, so a Line is finished once this is called and should not be added to
  // afterwards.
  SketchLine Take() { return std::move(m_line); }

 private:
  SketchLine m_line;
};

SketchLine Words(std::string_view words) { return Line().Words(words).Take(); }

// An infinite end is written with a round bracket even if it is marked as included, since no x
// lies there: 0 included up to infinity gives [0, \infty).
std::string IntervalLatex(const SketchInterval& interval) {
  const bool low = interval.low.included && std::isfinite(interval.low.value);
  const bool high = interval.high.included && std::isfinite(interval.high.value);
  return std::string(low ? "[" : "(") + BoundLatex(interval.low) + ", " +
         BoundLatex(interval.high) + (high ? "]" : ")");
}

// The LaTeX of IntervalsShown: the same groups and words.
std::string IntervalsLatex(const std::vector<SketchInterval>& intervals, std::string_view variable,
                           const PeriodicPoints* excluded) {
  // The intervals must come in ascending order, because each is compared only with the group
  // before it. A group is a run of intervals broken by nothing but single missing points, which
  // are kept as its gaps.
  const std::string v(variable);
  struct Group {
    SketchBound low;
    SketchBound high;
    std::vector<SketchBound> gaps;
  };
  std::vector<Group> groups;
  for (const SketchInterval& interval : intervals) {
    // Two neighbours join only where both are open at the same finite x, so that exactly this
    // point is missing. (-∞, 0), (0, 1) and (1, ∞) become one group from -∞ to ∞ with the gaps 0
    // and 1. The values are compared exactly, so ends that differ even by rounding stay apart.
    if (!groups.empty() && !groups.back().high.included && !interval.low.included &&
        std::isfinite(interval.low.value) && groups.back().high.value == interval.low.value) {
      groups.back().gaps.push_back(interval.low);
      groups.back().high = interval.high;
      continue;
    }
    groups.push_back({interval.low, interval.high, {}});
  }
  // Writes one group as a condition on the variable, then its gaps. (0, 1) and (1, 3) give x \in
  // (0, 3), x \neq 1.
  const auto group = [&](const Group& g) {
    std::string latex;
    const bool lowInfinite = std::isinf(g.low.value);
    const bool highInfinite = std::isinf(g.high.value);
    // With gaps present nothing is written here, and the gaps alone say it: x \neq 0, x \neq 1.
    // That is why the loop below asks whether the text is still empty before it sets a comma.
    if (lowInfinite && highInfinite) {
      if (g.gaps.empty()) {
        return "\\text{all }" + v;
      }
    } else if (lowInfinite) {
      latex = v + (g.high.included ? " \\leq " : " < ") + BoundLatex(g.high);
    } else if (highInfinite) {
      latex = v + (g.low.included ? " \\geq " : " > ") + BoundLatex(g.low);
    } else if (g.low.value == g.high.value) {
      // An interval that is a single point reads x = 2 and not [2, 2].
      latex = v + " = " + BoundLatex(g.low);
    } else {
      latex = v + " \\in " + IntervalLatex({g.low, g.high});
    }
    for (const SketchBound& gap : g.gaps) {
      latex += (latex.empty() ? "" : ", ") + v + " \\neq " + BoundLatex(gap);
    }
    return latex;
  };
  std::string latex;
  if (groups.empty()) {
    latex = "\\text{no }" + v;
  } else if (groups.size() == 1) {
    latex = group(groups.front());
  } else if (std::all_of(groups.begin(), groups.end(),
                         [](const Group& g) { return g.gaps.empty(); })) {
    // Groups without gaps can be joined by "or": (-∞, 0) and (3, ∞) give x < 0 or x > 3.
    for (const Group& g : groups) {
      latex += (latex.empty() ? "" : "\\text{ or }") + group(g);
    }
  } else {
    // With a gap in one of several groups, a comma beside an "or" would leave open which group it
    // belongs to. So the intervals are written as they came, ungrouped: (0, 1) \cup (1, 2) \cup
    // (3, 4).
    latex = v + " \\in ";
    for (std::size_t k = 0; k < intervals.size(); ++k) {
      latex += (k == 0 ? "" : " \\cup ") + IntervalLatex(intervals[k]);
    }
  }
  // The periodic exclusions come last, as they apply to all groups. "All x" reads on as "except x
  // = ...", while any other wording takes a further condition x \neq ... after a comma.
  if (excluded != nullptr) {
    latex += (latex == "\\text{all }" + v ? "\\text{ except }" + v + " = " : ", " + v + " \\neq ") +
             ExpressionLatex(excluded->text);
  }
  return latex;
}

// The text form uses the prime characters for orders 1 and 2 and nothing for other orders; the
// LaTeX form repeats an apostrophe, so its order must not be negative.
std::string Primes(int order) { return order == 1 ? "\u2032" : order == 2 ? "\u2033" : ""; }
std::string LatexPrimes(int order) { return std::string(static_cast<std::size_t>(order), '\''); }

// "∞", "-∞", "1", "π/2"
std::string LimitValue(const SketchLimit& limit) {
  // AddLimit returns before it calls this for a limit that is absent or not decided, so the empty
  // string at the end does not reach a line from there.
  switch (limit.kind) {
    case SketchLimit::Kind::kFinite:
      return limit.shown;
    case SketchLimit::Kind::kPlusInfinity:
      return "\u221e";
    case SketchLimit::Kind::kMinusInfinity:
      return "-\u221e";
    case SketchLimit::Kind::kNone:
    case SketchLimit::Kind::kNotDecided:
      break;
  }
  return {};
}

// Takes the same cases as LimitValue, so that both forms of a line say the same. A finite limit is
// set from its expression text here, and from its shown form there.
std::string LimitValueLatex(const SketchLimit& limit) {
  switch (limit.kind) {
    case SketchLimit::Kind::kFinite:
      return ExpressionLatex(limit.text);
    case SketchLimit::Kind::kPlusInfinity:
      return "\\infty";
    case SketchLimit::Kind::kMinusInfinity:
      return "-\\infty";
    case SketchLimit::Kind::kNone:
    case SketchLimit::Kind::kNotDecided:
      break;
  }
  return {};
}

// "f → 1", "f/x → ∞ (numerically)", "f has no limit", "f: not decided".
void AddLimit(Line& line, std::string_view what, std::string_view whatLatex,
              const SketchLimit& limit) {
  // These two kinds have no value to put after an arrow, so they end the line in words and leave
  // before the arrow is written.
  switch (limit.kind) {
    case SketchLimit::Kind::kNone:
      line.Math(what, whatLatex).Words(" has no limit");
      return;
    case SketchLimit::Kind::kNotDecided:
      line.Math(what, whatLatex).Words(": not decided");
      return;
    case SketchLimit::Kind::kFinite:
    case SketchLimit::Kind::kPlusInfinity:
    case SketchLimit::Kind::kMinusInfinity:
      break;
  }
  line.Math(std::string(what) + " \u2192 " + LimitValue(limit),
            std::string(whatLatex) + " \\to " + LimitValueLatex(limit));
  if (limit.numerically) {
    line.Words(" (numerically)");
  }
}

// How a limit was found, for the explanations.
std::string LimitHow(std::string_view what, const SketchLimit& limit) {
  // An undecided limit is tested first, since the ways of finding a limit told apart below apply
  // only to one that was settled.
  if (limit.kind == SketchLimit::Kind::kNotDecided) {
    return std::string(what) +
           ": neither the rules of limits nor the values along x = ±10^(k/4) "
           "settle it";
  }
  if (!limit.numerically) {
    // Two rules a and b give "f: by the rules of limits (a, b)". The bracket is opened by the
    // first rule and closed only if there was one.
    std::string how = std::string(what) + ": by the rules of limits";
    for (std::size_t k = 0; k < limit.rules.size(); ++k) {
      how += (k == 0 ? " (" : ", ") + limit.rules[k];
    }
    return how + (limit.rules.empty() ? "" : ")");
  }
  if (limit.Finite()) {
    // A finite numerical limit is backed by one sample: the value of the function there, the x it
    // was taken at, and the uncertainty to two digits.
    return std::string(what) + ": numerically, " + RoundTripNumber(limit.atValue) +
           " at x = " + RoundTripNumber(limit.at) + " within " +
           SignificantNumber(limit.uncertainty, 2) + ", and no farther from it out to 1e300";
  }
  // What is left here is a numerical limit that is not finite, so the sample is given as evidence
  // of growth and no uncertainty is named.
  return std::string(what) + ": numerically, it keeps its sign and grows steadily, to " +
         RoundTripNumber(limit.atValue) + " at x = " + RoundTripNumber(limit.at);
}

// The sketched range is written closed at both ends, whatever its bounds say about being included.
// RangeLatex does the same, so the two forms agree.
std::string RangeText(const CurveSketch& sketch) {
  return "[" + sketch.fromBound.shown + ", " + sketch.toBound.shown + "]";
}
std::string RangeLatex(const CurveSketch& sketch) {
  return "[" + BoundLatex(sketch.fromBound) + ", " + BoundLatex(sketch.toBound) + "]";
}

// Builds the statements of one sketch. It keeps a reference to the sketch, which must outlive it,
// and it hands its list away at the end, so one Writer serves for one call of Statements.
class Writer {
 public:
  Writer(const CurveSketch& sketch, bool explain) : m_sketch(sketch), m_bExplain(explain) {}

  std::vector<SketchStatement> Statements() {
    // The order of these calls is the order of the report, since SketchText and SketchLatex print
    // the list as it stands. Each call adds one statement and completes it before the next begins.
    Sketched();
    Domain();
    SymmetryStatement();
    Period();
    Intercept();
    Roots();
    Vertical();
    End(m_sketch.left);
    End(m_sketch.right);
    Table(m_sketch.monotonicity);
    Table(m_sketch.convexity);
    Points(true);
    Points(false);
    RangeStatement();
    return std::move(m_vStatements);
  }

 private:
  // The reference returned points into the list and holds only until the next statement is added,
  // which may move the list in memory. A method must therefore finish its rows and notes before
  // anything else is added.
  SketchStatement& Add(std::string_view heading, Line statement) {
    SketchStatement& added = m_vStatements.emplace_back();
    added.heading = Words(heading);
    added.statement = statement.Take();
    return added;
  }
  // Without explanations the note is dropped here, but the caller has already built its words. Any
  // work done to form them, such as evaluating f, is spent either way.
  void How(SketchStatement& statement, std::string_view words) {
    if (m_bExplain) {
      statement.how.push_back(Words(words));
    }
  }
  // A constant f does not count as periodic, as it has wording of its own and "every period
  // further" would say nothing about it.
  bool Periodic() const { return m_sketch.period.period && !m_sketch.facts.constant; }
  // Empty where the findings hold for all x, so that it can be added to any phrase: "global"
  // alone, or "global on [-10, 10]".
  std::string Over() const { return m_sketch.whole ? "" : " on " + RangeText(m_sketch); }

  void Sketched() {
    Line line;
    line.Math(RangeText(m_sketch), RangeLatex(m_sketch));
    // Only a range that was chosen for the reader gets a bracket, for example "[-10, 10] (chosen;
    // it holds for all x)". The period is preferred to that remark, as it says how f goes on
    // beyond the range.
    if (m_sketch.chosenRange) {
      line.Words(m_sketch.choice == RangeChoice::kTwoPeriods ? " (chosen: two periods"
                                                             : " (chosen");
      if (Periodic()) {
        line.Words("; f repeats with period ")
            .Math(m_sketch.period.period->shown, ExpressionLatex(m_sketch.period.period->text));
      } else if (m_sketch.whole) {
        line.Words(m_sketch.wholeNumerically ? "; beyond it numerically" : "; it holds for all x");
      }
      line.Words(")");
    }
    SketchStatement& statement = Add("Sketched on", std::move(line));
    switch (m_sketch.choice) {
      case RangeChoice::kAsked:
        How(statement, "the range asked for");
        break;
      case RangeChoice::kDefault:
        How(statement, "no range was asked for: [-10, 10]");
        break;
      case RangeChoice::kWidened:
        How(statement,
            "[-10, 10] widened to hold every root and pole that the tree bounds "
            "(Cauchy's bound " +
                SignificantNumber(m_sketch.reach, 6) + ")");
        break;
      case RangeChoice::kTwoPeriods:
        How(statement, "two periods of f, from the tree");
        break;
    }
    if (m_sketch.narrowed) {
      How(statement, "narrowed to where the domain ends");
    }
    if (m_sketch.whole && !Periodic()) {
      // The same claim rests on two different grounds. For a rational f it follows from the places
      // of its roots and poles; otherwise, or where the sketch is marked as numerical, it rests on
      // samples and must be worded so.
      if (m_sketch.facts.rational && !m_sketch.wholeNumerically) {
        How(statement,
            "f is a rational function: every root and pole of f, f\u2032 and f\u2033 "
            "lies in the range, so beyond it nothing changes sign");
      } else {
        How(statement,
            "beyond the range f\u2032 and f\u2033 keep their signs (at x = \u00b110^k "
            "to 1e300), and f has a limit at each end");
      }
    }
    if (!m_sketch.complete) {
      How(statement,
          "the analysis found more sign changes than its columns tell apart: the "
          "points are incomplete");
    }
  }

  void Domain() {
    const SketchDomain& domain = m_sketch.domain;
    Line line;
    // An undecided domain has no intervals to print; written as a list it would read "no x", which
    // is a claim of its own.
    if (!domain.decided) {
      line.Words("not decided");
    } else {
      if (!domain.whole) {
        line.Words("on ").Math(RangeText(m_sketch), RangeLatex(m_sketch)).Words(": ");
      }
      // Both forms get the same intervals and the same exclusions, null where there are none, as
      // they have to group alike.
      std::string shown =
          IntervalsShown(domain.intervals, "x", domain.excluded ? &*domain.excluded : nullptr);
      line.Math(shown, IntervalsLatex(domain.intervals, "x",
                                      domain.excluded ? &*domain.excluded : nullptr));
      if (!domain.isolated.empty()) {
        line.Words("; " + domain.isolated);
      }
    }
    SketchStatement& statement = Add("Domain", std::move(line));
    // Without a readable tree there are no conditions to report, and an empty list would be taken
    // below as "no operation can fail". So the method ends here.
    if (!m_sketch.facts.read) {
      How(statement, "the tree of f cannot be read: f has a value at the samples of the range");
      return;
    }
    if (domain.conditions.empty()) {
      How(statement, "from the tree: no operation of f can fail");
    } else {
      std::string conditions;
      for (const std::string& condition : domain.conditions) {
        conditions += (conditions.empty() ? "" : ", ") + condition;
      }
      How(statement,
          "from the tree, where an operation can fail: f has a value where " + conditions);
    }
    if (domain.excluded) {
      How(statement, "x \u2260 " + domain.excluded->shown +
                         " are the zeros of a sine, cosine or "
                         "tangent of a linear inside");
    }
    if (!domain.whole) {
      How(statement,
          "the roots of a condition that the tree does not bound were found in the "
          "range only");
    }
  }

  void SymmetryStatement() {
    const SketchSymmetry& symmetry = m_sketch.symmetry;
    SketchStatement& statement = Add("Symmetry", Line().Words(SymmetryName(symmetry.symmetry)));
    const std::string checked = std::to_string(symmetry.checked) + " points";
    // A proved symmetry is even or odd; whatever is not even is worded as odd. The points checked
    // are named only as support, since the proof is the mirrored form of f.
    if (symmetry.proved) {
      const bool even = symmetry.symmetry == Symmetry::kEven;
      How(statement, "f(-x) = " + symmetry.mirrored +
                         (even ? " = f(x), so f is even" : " = -f(x), so f is odd") +
                         " (and so at the " + checked + " checked)");
      return;
    }
    // Evaluates f afresh for the note. A result counts only if the evaluator returns 0 and the
    // value is finite; otherwise the note says "no value", which is itself a difference between x
    // and -x if the other side has one.
    const auto valueAt = [&](double x) {
      double value = 0;
      return PointEvaluator(m_sketch.function, 32).EvaluateAt(x, value) == 0 && std::isfinite(value)
                 ? RoundTripNumber(value)
                 : std::string("no value");
    };
    // One point can refute both symmetries. For x + 1 at 1, f(-1) = 0 and f(1) = 2, so a single
    // note says neither even nor odd, and the second pass is skipped. With two different points
    // each gets its own note.
    if (symmetry.symmetry == Symmetry::kNeither) {
      for (const auto& [x, odd] :
           {std::pair{symmetry.notEvenAt, false}, std::pair{symmetry.notOddAt, true}}) {
        const std::string a = RoundTripNumber(x);
        const std::string minusA = RoundTripNumber(-x);
        if (odd && symmetry.notOddAt == symmetry.notEvenAt) {
          continue;
        }
        How(statement,
            "f(" + minusA + ") = " + valueAt(-x) + " and f(" + a + ") = " + valueAt(x) +
                (odd ? ": f(-x) \u2260 -f(x) there" : ": f(-x) \u2260 f(x) there") +
                (symmetry.notOddAt == symmetry.notEvenAt ? ", nor -f(x): f is neither even nor odd"
                 : odd                                   ? ", so f is not odd"
                                                         : ", so f is not even"));
      }
      return;
    }
    How(statement, "the tree does not show f(-x) = f(x) or -f(x), and the " + checked +
                       " checked do not tell");
  }

  void Period() {
    const SketchPeriod& period = m_sketch.period;
    Line line;
    // A constant is asked for first: every number is a period of it, so naming one would tell the
    // reader nothing.
    if (m_sketch.facts.constant) {
      line.Words("f is constant");
    } else if (period.period) {
      line.Math(period.period->shown, ExpressionLatex(period.period->text));
    } else {
      line.Words("none shown by the tree");
    }
    SketchStatement& statement = Add("Period", std::move(line));
    if (period.period) {
      How(statement,
          "from the tree: every x stands inside a sine, cosine or tangent of a linear "
          "inside, whose periods meet at " +
              period.period->shown + "; f(x + " + period.period->shown + ") = f(x) at the " +
              std::to_string(period.checked) + " points checked");
    } else if (period.contradicted) {
      // A period read from the tree but refuted at a sample is told apart from one never found, so
      // the reader does not take the tree for silent.
      How(statement, "the tree's period failed at a point checked, so none is stated");
    } else if (!m_sketch.facts.constant) {
      How(statement,
          "some x stands outside every periodic function, or inside one of an "
          "inside that is not linear");
    }
  }

  void Intercept() {
    Line line;
    if (m_sketch.atZero) {
      line.Math("f(0) = " + RoundTripNumber(*m_sketch.atZero),
                "f(0) = " + NumberLatex(*m_sketch.atZero));
    } else {
      // A value that is not finite has its own words here, and the other codes take theirs from
      // ErrorText: "none (f(0): No finite value)".
      line.Words("none (f(0): " +
                 (m_sketch.atZeroCode == kNotFinite ? std::string("No finite value")
                                                    : ErrorText(m_sketch.atZeroCode)) +
                 ")");
    }
    SketchStatement& statement = Add("y-intercept", std::move(line));
    How(statement, "f evaluated at x = 0");
  }

  void Roots() {
    Line line;
    if (m_sketch.roots.empty()) {
      line.Words("none");
    }
    for (std::size_t k = 0; k < m_sketch.roots.size(); ++k) {
      // The first root has nothing before it, and adding empty words changes neither form.
      line.Words(k == 0 ? "" : ", ").Number(m_sketch.roots[k]);
    }
    if (Periodic() && !m_sketch.roots.empty()) {
      line.Words(", and every ")
          .Math(m_sketch.period.period->shown, ExpressionLatex(m_sketch.period.period->text))
          .Words(" further");
    }
    if (!m_sketch.complete) {
      line.Words(" (incomplete)");
    }
    // Whether the list holds all roots has its own flag, apart from the one for the whole sketch.
    // Where it is not set, the heading names the range, so that the list claims no more than was
    // searched.
    const bool whole = m_sketch.rootsWhole;
    SketchStatement& statement =
        Add(whole ? "Roots" : "Roots on " + RangeText(m_sketch), std::move(line));
    How(statement, "from the analysis of the range in " + std::to_string(analysis::kSketchColumns) +
                       " columns, as points finds them");
    // The grounds for a complete list go from the strongest down: repetition by the period, then
    // the bounded roots of a rational f, and only then the numerical look beyond the range.
    if (whole && Periodic()) {
      How(statement, "f repeats with its period, and so do its roots");
    } else if (whole && m_sketch.facts.rational) {
      How(statement, "f is a rational function whose numerator's roots all lie in the range");
    } else if (whole) {
      How(statement,
          "beyond the range f runs one way to its limit without changing sign "
          "(numerically)");
    }
  }

  static void AddSide(Line& line, const SketchLimit& limit, bool values, std::string_view side) {
    // Where f has no values on a side, its limit there is not looked at. At the edge 0 of ln x
    // this gives "no values from the left, f → -∞ from the right".
    if (!values) {
      line.Words("no values " + std::string(side));
      return;
    }
    // A copy is made with the numerical mark cleared, because AddLimit would set it before the
    // side. It is added after the side instead: "f → ∞ from the right (numerically)".
    SketchLimit plain = limit;
    plain.numerically = false;
    AddLimit(line, "f", "f", plain);
    line.Words(" " + std::string(side) + (limit.numerically ? " (numerically)" : ""));
  }

  static void AddSides(Line& line, const VerticalAsymptote& asymptote) {
    line.Words(" (");
    AddSide(line, asymptote.left, asymptote.leftValues, "from the left");
    line.Words(", ");
    AddSide(line, asymptote.right, asymptote.rightValues, "from the right");
    line.Words(")");
  }

  // The poles of a periodic f that all lie at its domain's periodic exclusions, with the
  // same limits beside each: one family, "x = π/2 + kπ".
  bool OneFamily() const {
    const std::vector<VerticalAsymptote>& poles = m_sketch.vertical;
    if (!Periodic() || !m_sketch.domain.excluded || poles.empty()) {
      return false;
    }
    const PeriodicPoints& family = *m_sketch.domain.excluded;
    return std::all_of(poles.begin(), poles.end(), [&](const VerticalAsymptote& pole) {
      // k counts the steps from the family's first point and must be whole. With offset π/2 and
      // step π, a pole at 3π/2 gives 1 and one at -π/2 gives -1.
      const double k = (pole.x - family.offset.value) / family.step.value;
      // Two sides match by the kind of their limit and by how it was found. Every pole is compared
      // with the first, because Vertical prints the sides of that one for the whole family.
      const auto same = [](const SketchLimit& a, const SketchLimit& b) {
        return a.kind == b.kind && a.numerically == b.numerically;
      };
      // Rounding in the pole and in the division leaves k slightly off a whole number, so a
      // difference below 1e-9 of a step is let through.
      return std::fabs(k - std::round(k)) < 1e-9 && same(pole.left, poles.front().left) &&
             same(pole.right, poles.front().right) && pole.leftValues == poles.front().leftValues &&
             pole.rightValues == poles.front().rightValues;
    });
  }

  void Vertical() {
    Line line;
    if (m_sketch.vertical.empty()) {
      line.Words("none");
    }
    // A family replaces the list of single poles, which is why the loop below does not run for it.
    // It already covers all x, so the words about the period further on are left out as well.
    const bool family = OneFamily();
    if (family) {
      const PeriodicPoints& points = *m_sketch.domain.excluded;
      line.Math("x = " + points.shown, "x = " + ExpressionLatex(points.text));
      AddSides(line, m_sketch.vertical.front());
    }
    for (std::size_t k = 0; k < m_sketch.vertical.size() && !family; ++k) {
      const VerticalAsymptote& asymptote = m_sketch.vertical[k];
      line.Words(k == 0 ? "" : "; ")
          .Math("x = " + asymptote.shown, "x = " + NumberLatex(asymptote.x));
      AddSides(line, asymptote);
    }
    if (Periodic() && !m_sketch.vertical.empty() && !family) {
      line.Words("; and every ")
          .Math(m_sketch.period.period->shown, ExpressionLatex(m_sketch.period.period->text))
          .Words(" further");
    }
    SketchStatement& statement = Add(
        m_sketch.whole ? "Vertical asymptotes" : "Vertical asymptotes on " + RangeText(m_sketch),
        std::move(line));
    How(statement, "the poles that the analysis of the range finds");
    for (const VerticalAsymptote& asymptote : m_sketch.vertical) {
      // The notes go pole by pole and side by side even where the line above shows one family. The
      // tuples hold pointers into the sketch, so the limits with their rules and texts are not
      // copied.
      for (const auto& [limit, values, side] :
           {std::tuple{&asymptote.left, asymptote.leftValues, "from the left"},
            std::tuple{&asymptote.right, asymptote.rightValues, "from the right"}}) {
        if (values) {
          How(statement, LimitHow("beside x = " + asymptote.shown + " " + side, *limit));
        }
      }
    }
  }

  void End(const EndBehaviour& end) {
    const std::string toward = end.direction < 0 ? "-\u221e" : "\u221e";
    const std::string towardLatex = end.direction < 0 ? "-\\infty" : "\\infty";
    Line heading;
    Line line;
    // If the domain is known for all x, not reaching this end is a fact about f. If it is known on
    // the range only, nothing can be said about the end.
    if (!end.reached) {
      line.Words(m_sketch.domain.whole ? "the domain does not reach so far" : "not decided");
    } else if (end.periodic) {
      // A periodic f that is not constant takes two different values again and again however far
      // out, so it can have neither a limit nor an asymptote there.
      line.Words("no limit: f repeats with period ")
          .Math(m_sketch.period.period->shown, ExpressionLatex(m_sketch.period.period->text))
          .Words(" and is not constant; no asymptote");
    } else {
      AddLimit(line, "f", "f", end.value);
      // f/x is of use only where f grows without bound, since then its limit is the slope m of a
      // possible oblique asymptote. For a finite, nonzero m, the limit of f - m*x follows as the
      // intercept. For f = 2*x + 1 + 1/x these are 2 and 1.
      if (end.value.Infinite()) {
        line.Words(", ");
        AddLimit(line, "f/x", "f/x", end.slope);
        if (end.slope.Finite() && end.slope.value != 0) {
          const std::string& m = end.slope.text;
          // Writes f - m*x without a double sign or a factor 1: m = 1 gives f - x, -1 gives f + x,
          // -2 gives f + 2*x and 3 gives f - 3*x. The text of a finite slope must not be empty, as
          // its first character is read.
          const std::string rest =
              m == "1"           ? "f - x"
              : m.front() == '-' ? "f + " + (m == "-1" ? std::string("x") : m.substr(1) + "*x")
                                 : "f - " + m + "*x";
          line.Words(" and ");
          // The LaTeX is formed from the spelling without spaces; the text form keeps them.
          std::string compact = rest;
          compact.erase(std::remove(compact.begin(), compact.end(), ' '), compact.end());
          AddLimit(line, rest, ExpressionLatex(compact), end.intercept);
        }
      }
      switch (end.asymptote) {
        case EndBehaviour::Asymptote::kHorizontal:
          // Cuts off the leading "y = ", four characters, so that only the right-hand side is
          // converted as an expression: "y = 2" passes on "2". The equation must begin this way,
          // and so must the oblique one below.
          line.Words(": horizontal asymptote ")
              .Math(end.equation, "y = " + ExpressionLatex(end.equation.substr(4)));
          break;
        case EndBehaviour::Asymptote::kOblique:
          line.Words(": oblique asymptote ")
              .Math(end.equation, "y = " + ExpressionLatex(end.equation.substr(4)));
          break;
        case EndBehaviour::Asymptote::kNone:
          line.Words(": no asymptote");
          break;
        case EndBehaviour::Asymptote::kNotDecided:
          line.Words(": asymptote not decided");
          break;
      }
    }
    // The list is extended directly because Add takes a heading of plain words, and this one holds
    // maths. As with Add, the reference holds only until the next statement.
    SketchStatement& statement = m_vStatements.emplace_back();
    statement.heading =
        Line().Words("As ").Math("x \u2192 " + toward, "x \\to " + towardLatex).Take();
    statement.statement = line.Take();
    if (!end.reached || end.periodic) {
      return;
    }
    How(statement, LimitHow("f", end.value));
    if (end.value.Infinite()) {
      How(statement, LimitHow("f/x", end.slope));
      // The same test as for the line itself, so a limit is explained only if it was shown.
      if (end.slope.Finite() && end.slope.value != 0) {
        How(statement, LimitHow("f - m*x", end.intercept));
      }
    }
  }

  // The undecided mark must be asked for first: it is a plain number, and the comparisons below
  // would read it as a sign. Order 1 speaks of rising and falling, any other order of bending:
  // order 2 with sign -1 gives "f″ < 0, concave".
  static std::string SignWord(int order, int sign) {
    if (sign == kSignNotDecided) {
      return "sign not decided";
    }
    const std::string name = "f" + Primes(order);
    const std::string relation = sign > 0   ? name + " > 0"
                                 : sign < 0 ? name + " < 0"
                                            : name + " = 0";
    const std::string word = order == 1 ? (sign > 0   ? "rising"
                                           : sign < 0 ? "falling"
                                                      : "constant")
                                        : (sign > 0   ? "convex"
                                           : sign < 0 ? "concave"
                                                      : "straight");
    return relation + ", " + word;
  }

  void Table(const SignTable& table) {
    const std::string name = "f" + Primes(table.order);
    // The tidy form reads better; its notes say where it has values that the text lacks.
    const std::string& shown = table.tidy.empty() ? table.derivative : table.tidy;
    // A note in the tidy form begins at its first " (" and is split from the formula, since it is
    // words and not maths. "1/x (x > 0)" gives the formula 1/x; without a note the whole text is
    // the formula.
    const std::string formula =
        table.tidy.empty() ? table.derivative : table.tidy.substr(0, table.tidy.find(" ("));
    Line line;
    line.Math(name + "(x) = " + formula,
              "f" + LatexPrimes(table.order) + "(x) = " + ExpressionLatex(formula));
    // The lengths differ only if a note was cut off, and the same length then marks where it
    // begins.
    if (formula.size() != shown.size()) {
      line.Words(shown.substr(formula.size()));
    }
    if (Periodic()) {
      line.Words(", repeating with period ")
          .Math(m_sketch.period.period->shown, ExpressionLatex(m_sketch.period.period->text));
    }
    SketchStatement& statement =
        Add(table.order == 1 ? "Monotonicity" : "Convexity", std::move(line));
    // The LaTeX table is built by columns while its four lines grow side by side. Each interval
    // must add exactly one cell to every line, even an empty one, or the columns after it would
    // shift.
    std::string header = "x";
    std::string signs = "f" + LatexPrimes(table.order) + "(x)";
    std::string samples = "\\text{at}";
    std::string shape = "f";
    for (const SignInterval& interval : table.intervals) {
      Line row;
      row.Math(IntervalShown(interval.span), IntervalLatex(interval.span)).Words(": ");
      row.Words(SignWord(table.order, interval.sign));
      // The sample is shown as evidence for the sign, so an interval without a decided sign gets
      // none.
      if (interval.sign != kSignNotDecided) {
        row.Words(" (")
            .Math(name + "(" + RoundTripNumber(interval.sample) +
                      ") = " + RoundTripNumber(interval.value),
                  "f" + LatexPrimes(table.order) + "(" + NumberLatex(interval.sample) +
                      ") = " + NumberLatex(interval.value))
            .Words(")");
      }
      if (interval.numerically) {
        row.Words(" (numerically beyond the range)");
      }
      statement.rows.push_back(row.Take());
      header += " & " + IntervalLatex(interval.span);
      signs += std::string(" & ") + (interval.sign > 0    ? "+"
                                     : interval.sign < 0  ? "-"
                                     : interval.sign == 0 ? "0"
                                                          : "?");
      // An undecided interval still adds its separator with an empty cell, which keeps the columns
      // aligned.
      samples +=
          " & " + (interval.sign == kSignNotDecided
                       ? std::string()
                       : "f" + LatexPrimes(table.order) + "(" + NumberLatex(interval.sample) +
                             ") = " + NumberLatex(interval.value));
      const char* arrow = table.order == 1 ? (interval.sign > 0   ? "\\nearrow"
                                              : interval.sign < 0 ? "\\searrow"
                                                                  : "\\rightarrow")
                                           : (interval.sign > 0   ? "\\smile"
                                              : interval.sign < 0 ? "\\frown"
                                                                  : "\\text{straight}");
      shape += std::string(" & ") + (interval.sign == kSignNotDecided ? "?" : arrow);
    }
    if (table.intervals.empty()) {
      statement.rows.push_back(Words("no interval of the domain"));
    } else {
      // One centred column for each interval follows the column of names: three intervals give
      // c|ccc. With no interval there is no table, and the row added above is printed instead.
      statement.latexTable = "\\[\r\n\\begin{array}{c|" + std::string(table.intervals.size(), 'c') +
                             "}\r\n" + header + " \\\\\r\n\\hline\r\n" + signs + " \\\\\r\n" +
                             samples + " \\\\\r\n" + shape + "\r\n\\end{array}\r\n\\]";
    }
    if (!table.tidy.empty()) {
      How(statement, name + " as diff --order " + std::to_string(table.order) +
                         " forms it: " + table.derivative + "; above, its tidy form");
    }
    How(statement,
        "split at the roots of " + name +
            " and where f, f\u2032 or f\u2033 breaks; each "
            "sign holds at its sample and at ten points toward the ends of its interval");
    const bool beyond = std::any_of(
        table.intervals.begin(), table.intervals.end(), [](const SignInterval& interval) {
          return std::isinf(interval.span.low.value) || std::isinf(interval.span.high.value);
        });
    const bool numerically =
        std::any_of(table.intervals.begin(), table.intervals.end(),
                    [](const SignInterval& interval) { return interval.numerically; });
    // An infinite end alone does not tell how its sign is known. If no interval is marked as
    // numerical, the sign rests on the roots and poles of a rational function; one mark is enough
    // to word the note by the samples.
    if (beyond && !numerically) {
      How(statement, "beyond the range: " + name +
                         " is a rational function whose roots and poles "
                         "lie in the range");
    } else if (beyond) {
      How(statement,
          "beyond the range: the sign holds at x = \u00b110^k out to 1e300 (numerically)");
    }
  }

  void Points(bool extrema) {
    const std::vector<SketchPoint>& points = extrema ? m_sketch.extrema : m_sketch.inflections;
    // With points found the statement itself stays empty, and the rows below carry them; "none"
    // stands only for an empty list.
    SketchStatement& statement =
        Add(extrema ? "Extrema" : "Inflection points", Line().Words(points.empty() ? "none" : ""));
    for (const SketchPoint& point : points) {
      Line row;
      if (extrema) {
        // Whatever is not a maximum is worded as a minimum, so the list of extrema must hold these
        // two kinds only.
        row.Words(point.kind == PointKind::kMaximum ? "maximum " : "minimum ");
      }
      row.Math("x = " + RoundTripNumber(point.x), "x = " + NumberLatex(point.x))
          .Words(", ")
          .Math("f(x) = " + RoundTripNumber(point.value), "f(x) = " + NumberLatex(point.value));
      if (extrema) {
        row.Words(point.global ? " (global" + Over() + ")" : " (local)");
      }
      statement.rows.push_back(row.Take());
    }
    if (extrema) {
      How(statement,
          "where f\u2032 changes sign (- to +: a minimum, + to -: a maximum) and f is "
          "continuous, as points finds them; global where no value or limit of f" +
              Over() + " lies beyond");
    } else {
      How(statement, "where f\u2033 changes sign and f is continuous, as points finds them");
    }
  }

  void RangeStatement() {
    const SketchRange& range = m_sketch.range;
    Line line;
    if (!range.decided) {
      line.Words("not decided");
    } else {
      if (!m_sketch.whole) {
        line.Words("on ").Math(RangeText(m_sketch), RangeLatex(m_sketch)).Words(": ");
      }
      // The range is written as a domain is, with y as its variable and no periodic exclusions:
      // [0, ∞) reads y ≥ 0.
      line.Math(IntervalsShown(range.intervals, "y"),
                IntervalsLatex(range.intervals, "y", nullptr));
      if (range.numerically) {
        line.Words(" (numerically)");
      }
    }
    SketchStatement& statement = Add("Range", std::move(line));
    // Incomplete points are given as the reason before an undecided limit, since the range is put
    // together from those points.
    if (!range.decided) {
      How(statement, m_sketch.complete ? "a limit at an end of a piece of the domain is not decided"
                                       : "the points of the range are incomplete");
      return;
    }
    How(statement,
        "from the values at the extrema and the ends of each piece where f is "
        "continuous, and its limits at the open ends:");
    // Each pair is a piece of the domain and the values f takes on it, so the reader can follow
    // how the range is made up: for x^2 the piece [0, 3] gives [0, 9].
    for (const auto& [piece, image] : range.pieces) {
      How(statement, "  on " + IntervalShown(piece) + " f takes " + IntervalShown(image));
    }
  }

  const CurveSketch& m_sketch;
  bool m_bExplain;
  std::vector<SketchStatement> m_vStatements;
};

}  // namespace

// The case that is not decided leaves the switch and shares the last return with any value outside
// the list, so the function always returns a name.
std::string_view SymmetryName(Symmetry symmetry) {
  switch (symmetry) {
    case Symmetry::kEven:
      return "even";
    case Symmetry::kOdd:
      return "odd";
    case Symmetry::kNeither:
      return "neither";
    case Symmetry::kNotDecided:
      break;
  }
  return "not decided";
}

// Gives plain ASCII names for the kinds, unlike LimitValue, which gives the value itself with the
// infinity sign.
std::string_view LimitKindName(SketchLimit::Kind kind) {
  switch (kind) {
    case SketchLimit::Kind::kFinite:
      return "finite";
    case SketchLimit::Kind::kPlusInfinity:
      return "infinity";
    case SketchLimit::Kind::kMinusInfinity:
      return "-infinity";
    case SketchLimit::Kind::kNone:
      return "none";
    case SketchLimit::Kind::kNotDecided:
      break;
  }
  return "not decided";
}

// The Writer lives only for this call and hands over its list, so its reference to the sketch is
// not kept beyond it.
std::vector<SketchStatement> SketchStatements(const CurveSketch& sketch, bool explain) {
  return Writer(sketch, explain).Statements();
}

std::string SketchText(const CurveSketch& sketch, bool explain) {
  std::string text;
  for (const SketchStatement& statement : SketchStatements(sketch, explain)) {
    // The space after the colon is set only if something follows it. Extrema that were found give
    // "Extrema:" alone, with the points on the lines below.
    text += statement.heading.text + ":" +
            (statement.statement.text.empty() ? "" : " " + statement.statement.text) + "\r\n";
    for (const SketchLine& row : statement.rows) {
      text += "  " + row.text + "\r\n";
    }
    for (const SketchLine& how : statement.how) {
      text += "  " + how.text + "\r\n";
    }
  }
  return text;
}

std::string SketchLatex(const CurveSketch& sketch, bool explain) {
  std::string latex = "\\begin{description}\r\n";
  for (const SketchStatement& statement : SketchStatements(sketch, explain)) {
    latex += "\\item[" + statement.heading.latex + "] " + statement.statement.latex + "\r\n";
    // A table takes the place of its rows, which say the same interval by interval. The rows are
    // printed where there is no table, as for points, or for a sign table without intervals.
    if (!statement.latexTable.empty()) {
      latex += statement.latexTable + "\r\n";
    } else if (!statement.rows.empty()) {
      latex += "\\begin{itemize}\r\n";
      for (const SketchLine& row : statement.rows) {
        latex += "\\item " + row.latex + "\r\n";
      }
      latex += "\\end{itemize}\r\n";
    }
    // The list is opened only if there are notes, since LaTeX reports an error for an itemize
    // without an item.
    if (!statement.how.empty()) {
      latex += "\\begin{itemize}\r\n";
      for (const SketchLine& how : statement.how) {
        latex += "\\item \\emph{" + how.latex + "}\r\n";
      }
      latex += "\\end{itemize}\r\n";
    }
  }
  return latex + "\\end{description}\r\n";
}

}  // namespace dervala
