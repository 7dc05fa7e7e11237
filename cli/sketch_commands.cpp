/*
 * Answers the sketch, taylor and table commands for one input expression after another.
 * RunSketchCommand gives each input a fresh Answer and passes it to Sketch, Taylor or Table, which
 * check the syntax, collect the reading notes, call the analysis engine and return the finished
 * output. A message set in the Answer marks the input as failed: it takes the place of the result
 * and leads to the exit status, but the inputs after it are still worked out. For JSON, StartJson
 * opens the line with the members the three commands share, and the small helpers turn parts of a
 * sketch into objects that AddSketch nests.
 */
#include "sketch_commands.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "context/context.h"
#include "explain/explain.h"
#include "json_line.h"
#include "language/language.h"
#include "output_text.h"
#include "standard_input.h"

namespace dervala {
namespace {

// Empty for an infinity or a NaN, which AddNumber then writes as null.
std::optional<double> Finite(double value) {
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// "(-1, 1]" and its ends, null for -∞ and ∞.
JsonLine IntervalJson(const SketchInterval& interval) {
  JsonLine object;
  object.AddNumber("from", Finite(interval.low.value));
  object.AddNumber("to", Finite(interval.high.value));
  // "(-1, 1]" gives false here and true for the other end. The flags are written for infinite ends
  // as well, next to their null.
  object.AddFlag("fromIncluded", interval.low.included);
  object.AddFlag("toIncluded", interval.high.included);
  object.AddText("text", IntervalShown(interval));
  return object;
}

std::vector<JsonLine> IntervalsJson(const std::vector<SketchInterval>& intervals) {
  std::vector<JsonLine> objects;
  for (const SketchInterval& interval : intervals) {
    objects.push_back(IntervalJson(interval));
  }
  return objects;
}

// Value and text are both null unless the limit is finite, so a reader has to look at "kind" to
// tell the other cases apart.
JsonLine LimitJson(const SketchLimit& limit) {
  JsonLine object;
  object.AddText("kind", LimitKindName(limit.kind));
  object.AddNumber("value", limit.Finite() ? Finite(limit.value) : std::nullopt);
  object.AddTextOrNull("text",
                       limit.Finite() ? std::optional<std::string>(limit.text) : std::nullopt);
  object.AddFlag("numerically", limit.numerically);
  return object;
}

// There is no default case, so compilers that check switches over enums can point out an
// enumerator added later. The undecided case leaves the switch for the return at the end.
std::string_view AsymptoteName(EndBehaviour::Asymptote asymptote) {
  switch (asymptote) {
    case EndBehaviour::Asymptote::kHorizontal:
      return "horizontal";
    case EndBehaviour::Asymptote::kOblique:
      return "oblique";
    case EndBehaviour::Asymptote::kNone:
      return "none";
    case EndBehaviour::Asymptote::kNotDecided:
      break;
  }
  return "not decided";
}

// An end that is not reached is reported as "none", whatever its asymptote field holds. The three
// limits are written in both cases, so the object keeps the same keys.
JsonLine EndJson(const EndBehaviour& end) {
  JsonLine object;
  object.AddFlag("reached", end.reached);
  object.AddText("kind", end.reached ? AsymptoteName(end.asymptote) : "none");
  object.AddTextOrNull(
      "equation", end.equation.empty() ? std::nullopt : std::optional<std::string>(end.equation));
  object.AddObject("limit", LimitJson(end.value));
  object.AddObject("slope", LimitJson(end.slope));
  object.AddObject("intercept", LimitJson(end.intercept));
  return object;
}

JsonLine TableJson(const SignTable& table) {
  JsonLine object;
  object.AddText("derivative", table.derivative);
  object.AddTextOrNull("tidy",
                       table.tidy.empty() ? std::nullopt : std::optional<std::string>(table.tidy));
  object.AddFlag("decided", table.decided);
  std::vector<JsonLine> intervals;
  for (const SignInterval& interval : table.intervals) {
    // The row starts out as the interval's own object, so the sign and the sample join its ends at
    // the same level instead of nesting them.
    JsonLine row = IntervalJson(interval.span);
    if (interval.sign == kSignNotDecided) {
      // An undecided sign is null, since a number here would be read as a sign that was found.
      row.AddTextOrNull("sign", std::nullopt);
    } else {
      row.AddInteger("sign", interval.sign);
    }
    row.AddNumber("x", interval.sample);
    row.AddNumber("value", Finite(interval.value));
    row.AddFlag("numerically", interval.numerically);
    intervals.push_back(std::move(row));
  }
  object.AddObjects("intervals", intervals);
  return object;
}

// Serves extrema and inflections alike: with `extrema` a point also tells its kind and whether it
// is global, otherwise it has just "x" and "value".
std::vector<JsonLine> PointsJson(const std::vector<SketchPoint>& points, bool extrema) {
  std::vector<JsonLine> objects;
  for (const SketchPoint& point : points) {
    // The reference is good until the next emplace_back, which may move the elements, so the
    // object is filled completely within its own turn of the loop.
    JsonLine& object = objects.emplace_back();
    if (extrema) {
      object.AddText("kind", PointKindName(point.kind));
      object.AddFlag("global", point.global);
    }
    object.AddNumber("x", point.x);
    object.AddNumber("value", Finite(point.value));
  }
  return objects;
}

// Adds the sketch's members to a line that StartJson has opened, and is called for a sketch that
// succeeded. Keys such as "from", "text" and "whole" occur at several levels; this works because
// each nested part is a JsonLine of its own, where they do not meet.
void AddSketch(JsonLine& line, const CurveSketch& sketch) {
  line.AddNumber("from", sketch.from);
  line.AddNumber("to", sketch.to);
  line.AddFlag("chosenRange", sketch.chosenRange);
  line.AddFlag("whole", sketch.whole);
  line.AddFlag("wholeNumerically", sketch.wholeNumerically);
  line.AddFlag("complete", sketch.complete);
  line.AddText("derivative", sketch.first);
  line.AddText("secondDerivative", sketch.second);

  JsonLine domain;
  domain.AddFlag("decided", sketch.domain.decided);
  domain.AddFlag("whole", sketch.domain.whole);
  domain.AddText("text", sketch.domain.shown);
  domain.AddObjects("intervals", IntervalsJson(sketch.domain.intervals));
  domain.AddTexts("conditions", sketch.domain.conditions);
  // The key is left out when nothing is excluded in this form, unlike "isolated" below, which is
  // then null.
  if (sketch.domain.excluded) {
    JsonLine excluded;
    excluded.AddNumber("offset", sketch.domain.excluded->offset.value);
    excluded.AddNumber("step", sketch.domain.excluded->step.value);
    excluded.AddText("text", sketch.domain.excluded->text);
    domain.AddObject("excluded", excluded);
  }
  domain.AddTextOrNull("isolated", sketch.domain.isolated.empty()
                                       ? std::nullopt
                                       : std::optional<std::string>(sketch.domain.isolated));
  line.AddObject("domain", domain);

  JsonLine symmetry;
  symmetry.AddText("kind", SymmetryName(sketch.symmetry.symmetry));
  symmetry.AddFlag("proved", sketch.symmetry.proved);
  symmetry.AddInteger("checked", sketch.symmetry.checked);
  line.AddObject("symmetry", symmetry);

  // "period" is an object when a period was found and null otherwise, so the key is present in
  // both cases; the number of checks is written only along with a period.
  if (sketch.period.period) {
    JsonLine period;
    period.AddNumber("value", sketch.period.period->value);
    period.AddText("text", sketch.period.period->text);
    period.AddInteger("checked", sketch.period.checked);
    line.AddObject("period", period);
  } else {
    line.AddTextOrNull("period", std::nullopt);
  }

  JsonLine intercepts;
  intercepts.AddNumber("y", sketch.atZero);
  intercepts.AddNumbers("roots", sketch.roots);
  intercepts.AddFlag("whole", sketch.rootsWhole);
  line.AddObject("intercepts", intercepts);

  JsonLine asymptotes;
  // Collected in a vector first because AddObjects takes the whole array at once; without vertical
  // asymptotes it writes an empty array.
  std::vector<JsonLine> vertical;
  for (const VerticalAsymptote& asymptote : sketch.vertical) {
    JsonLine& object = vertical.emplace_back();
    object.AddNumber("x", asymptote.x);
    object.AddObject("left", LimitJson(asymptote.left));
    object.AddObject("right", LimitJson(asymptote.right));
  }
  asymptotes.AddObjects("vertical", vertical);
  asymptotes.AddObject("left", EndJson(sketch.left));
  asymptotes.AddObject("right", EndJson(sketch.right));
  line.AddObject("asymptotes", asymptotes);

  // Both tables have the same layout; their "derivative" member tells which derivative the signs
  // belong to.
  line.AddObject("monotonicity", TableJson(sketch.monotonicity));
  line.AddObject("convexity", TableJson(sketch.convexity));
  line.AddObjects("extrema", PointsJson(sketch.extrema, true));
  line.AddObjects("inflections", PointsJson(sketch.inflections, false));

  JsonLine range;
  range.AddFlag("decided", sketch.range.decided);
  range.AddFlag("numerically", sketch.range.numerically);
  range.AddText("text", sketch.range.shown);
  range.AddObjects("intervals", IntervalsJson(sketch.range.intervals));
  line.AddObject("range", range);
}

// What one input gave: its syntax fault or reading notes, and the command's answer.
struct Answer {
  // Set when the input failed, by its syntax or in the engine. The JSON "failed" flag and the exit
  // status both follow from it.
  std::optional<std::string> message;
  // Set for a syntax fault alone, which lets Taylor tell an input that was never expanded from an
  // expansion that failed.
  std::optional<std::size_t> position;
  // Stays empty after a syntax fault, as the notes are read only once the syntax check has passed.
  std::vector<ReadingNote> notes;
};

// Gives a complete Answer for a text that is no expression, or nothing when the syntax is right.
// The callers replace their Answer with it and skip both the notes and the engine.
std::optional<Answer> SyntaxFailure(const std::string& input) {
  if (const SyntaxFault fault = CheckSyntax(input); fault.code != 0) {
    return Answer{SyntaxErrorText(input, fault), fault.position, {}};
  }
  return std::nullopt;
}

// Reads the Answer at once, so it must be called after the syntax check and the engine have filled
// it. On failure the message goes under "result"; Taylor adds its own "result" only without a
// message, which keeps the key from appearing twice.
JsonLine StartJson(const std::string& input, const Answer& answer) {
  JsonLine line;
  line.AddText("input", input);
  line.AddFlag("failed", answer.message.has_value());
  if (answer.position) {
    line.AddInteger("position", static_cast<long long>(*answer.position));
  }
  if (answer.message) {
    line.AddText("result", *answer.message);
  }
  return line;
}

// The sketch of one input, as text, LaTeX or JSON.
std::string Sketch(const Settings& settings, const std::string& input, Answer& answer) {
  // Keeps its default state after a syntax fault; the code below reads it only when there is no
  // message.
  CurveSketch sketch;
  if (std::optional<Answer> failure = SyntaxFailure(input)) {
    answer = *failure;
  } else {
    answer.notes = ReadingNotes(input);
    // The presence of the start's text stands for the whole range: both ends are passed on, or
    // neither is.
    const bool ranged = settings.fromText.has_value();
    sketch = SketchCurve({.function = input,
                          .from = ranged ? std::optional<double>(settings.from) : std::nullopt,
                          .to = ranged ? std::optional<double>(settings.to) : std::nullopt});
    if (sketch.failure < 0) {
      answer.message = ErrorText(sketch.failure);
    }
  }
  if (settings.json) {
    JsonLine line = StartJson(input, answer);
    // A failed input gets no sketch members: its line holds the input, the flag, the message, the
    // position of a syntax fault and the notes, if there are some.
    if (!answer.message) {
      AddSketch(line, sketch);
      if (settings.explain) {
        // Goes in with the engine's own line breaks; only the terminal output is passed through
        // TerminalLines. The explained form is asked for outright, as this branch runs only with
        // --explain.
        line.AddText("explanation", SketchText(sketch, true));
      }
      if (settings.latex) {
        line.AddText("latex", SketchLatex(sketch, settings.explain));
      }
    }
    line.AddNotes(answer.notes);
    return line.Line();
  }
  if (answer.message) {
    return *answer.message + "\n";
  }
  return TerminalLines(settings.latex ? SketchLatex(sketch, settings.explain)
                                      : SketchText(sketch, settings.explain));
}

std::string Taylor(const Settings& settings, const std::string& input, Answer& answer) {
  TaylorPolynomial taylor;
  // Both the point and the order must be set in the settings, even for an input with a syntax
  // fault, because the JSON line names them whatever the outcome.
  const double at = *settings.at;
  if (std::optional<Answer> failure = SyntaxFailure(input)) {
    answer = *failure;
  } else {
    answer.notes = ReadingNotes(input);
    taylor = TaylorAt({.function = input, .at = at, .order = *settings.order});
    if (taylor.failure < 0) {
      // The message is formed from the polynomial and the point, not from the code alone as in
      // Sketch and Table.
      answer.message = TaylorFailureText(taylor, at);
    }
  }
  // Stays unset after a failure, so that with --latex the JSON line has null under "latex" and not
  // the LaTeX of an unfinished result.
  std::optional<std::string> latex;
  if (settings.latex && !answer.message) {
    latex = LatexOf(taylor.text);
  }
  if (settings.json) {
    JsonLine line = StartJson(input, answer);
    if (!answer.message) {
      line.AddText("result", taylor.text);
    }
    line.AddNumber("at", at);
    line.AddInteger("order", *settings.order);
    std::vector<JsonLine> terms;
    // Not tied to success: after a failed expansion this writes whatever terms TaylorAt left, and
    // the array is there even when it is empty.
    for (const TaylorTerm& term : taylor.terms) {
      JsonLine& object = terms.emplace_back();
      object.AddInteger("order", term.order);
      object.AddText("derivative", term.derivative);
      object.AddNumber("value", term.value);
      object.AddNumber("coefficient", term.coefficient);
      // The exact coefficient as a fraction, with a denominator of 1 left out: 1 and 6 give "1/6",
      // 2 and 1 give "2". Without an exact value it is null, and "coefficient" is the number to
      // read.
      object.AddTextOrNull(
          "exact", term.exactCoefficient
                       ? std::optional<std::string>(
                             std::to_string(term.exactCoefficient->numerator) +
                             (term.exactCoefficient->denominator == 1
                                  ? ""
                                  : "/" + std::to_string(term.exactCoefficient->denominator)))
                       : std::nullopt);
    }
    line.AddObjects("terms", terms);
    if (settings.latex) {
      line.AddTextOrNull("latex", latex);
    }
    // Tests the position and not the message, so an expansion that failed after its syntax passed
    // is still explained. The plain text below keeps to the same rule.
    if (settings.explain && !answer.position) {
      line.AddText("explanation", ExplainTaylor(taylor, at));
    }
    line.AddNotes(answer.notes);
    return line.Line();
  }
  // A message comes before everything else, then the LaTeX if it was asked for, then the
  // polynomial as text.
  std::string text = answer.message ? *answer.message : latex ? *latex : taylor.text;
  text += "\n";
  if (settings.explain && !answer.position) {
    text += "Explanation:\n" + TerminalLines(ExplainTaylor(taylor, at));
  }
  return text;
}

std::string Table(const Settings& settings, const std::string& input, Answer& answer) {
  ValueTable table;
  if (std::optional<Answer> failure = SyntaxFailure(input)) {
    answer = *failure;
  } else {
    answer.notes = ReadingNotes(input);
    // The range and the step go in both as numbers and as the texts they came from, so all three
    // texts must be set in the settings.
    table = TableOfValues({.function = input,
                           .from = settings.from,
                           .to = settings.to,
                           .step = settings.step,
                           .fromText = *settings.fromText,
                           .toText = *settings.toText,
                           .stepText = *settings.stepText});
    if (table.failure < 0) {
      answer.message = ErrorText(table.failure);
    }
  }
  // The order matches the cells of a row: the function, its first and its second derivative. The
  // derivatives taken by index 1 and 2 below follow it too, so a change of order must be made in
  // all these places.
  static constexpr const char* kKeys[] = {"f", "first", "second"};
  if (settings.json) {
    JsonLine line = StartJson(input, answer);
    line.AddNumber("from", settings.from);
    line.AddNumber("to", settings.to);
    line.AddNumber("step", settings.step);
    if (!answer.message) {
      // Left out on failure, while the range above and the rows below are written in either case.
      line.AddTexts("derivatives", {table.derivatives[1], table.derivatives[2]});
    }
    std::vector<JsonLine> rows;
    for (const TableRow& row : table.rows) {
      JsonLine& object = rows.emplace_back();
      object.AddNumber("x", row.x);
      for (std::size_t k = 0; k < 3; ++k) {
        const TableCell& cell = row.values[k];
        object.AddNumber(kKeys[k],
                         cell.code == 0 ? std::optional<double>(cell.value) : std::nullopt);
        // A value that failed is null and gets a reason beside it, such as "firstFailure" next to
        // "first". It does not touch the message, so the input still counts as a success and the
        // other cells of the row keep their values.
        if (cell.code != 0) {
          object.AddText(std::string(kKeys[k]) + "Failure", TangentErrorText(cell.code));
        }
      }
    }
    line.AddObjects("rows", rows);
    line.AddNotes(answer.notes);
    return line.Line();
  }
  if (answer.message) {
    return *answer.message + "\n";
  }
  return TableText(table, settings.csv);
}

}  // namespace

int RunSketchCommand(const Settings& settings) {
  bool anyFailed = false;
  bool first = true;
  ForEachExpression(settings.expressions, [&](const std::string& input) {
    // Made anew for each input, so that a message or notes from one cannot pass to the next.
    Answer answer;
    std::string text;
    switch (settings.command) {
      case Command::kSketch:
        text = Sketch(settings, input, answer);
        break;
      case Command::kTaylor:
        text = Taylor(settings, input, answer);
        break;
      case Command::kTable:
        text = Table(settings, input, answer);
        break;
      // These commands are not answered here; one of them would leave the text empty.
      case Command::kCalc:
      case Command::kDiff:
      case Command::kEval:
      case Command::kSimplify:
      case Command::kPlot:
      case Command::kPoints:
      case Command::kTangent:
      case Command::kIntersect:
        break;
    }
    // Once set this stays set, so one failed input decides the exit status even if later ones
    // succeed.
    anyFailed = anyFailed || answer.message.has_value();
    // A sketch or a table takes lines of its own, and so does an explanation; a CSV table
    // is read by programs, for which each input's header starts it again.
    const bool ownLines = settings.command != Command::kTaylor || settings.explain;
    // The blank line separates one input's output from the one before, hence none ahead of the
    // first. Plain taylor results are a line each and follow one another directly, and JSON stays
    // at one line per input.
    if (!settings.json && !first && ownLines) {
      Write("\n");
    }
    Write(text);
    if (!settings.json) {
      // The notes follow the text they belong to; in JSON they are already part of the line, under
      // "notes".
      WriteNotes(answer.notes);
    }
    first = false;
  });
  // Pushes out what is still buffered before the exit status is handed back.
  std::fflush(stdout);
  return anyFailed ? kSomeInputFailed : kSuccess;
}

}  // namespace dervala
