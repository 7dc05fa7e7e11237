/*
 * Answers the commands that study expressions: the marked points of a function on a range, its
 * tangent at one x, and where two functions meet. Each input is checked for syntax before anything
 * is formed from it, and the results collect in an Answer or a PairAnswer. A set message in either
 * marks failure, and both the plain and the JSON writer branch on it, as does the exit status. The
 * calculation is kept apart from the writing, so that both forms of output come from the same
 * values. In plain output, remarks such as incompleteness go to standard error, while JSON carries
 * them inside its line.
 */
#include "analysis_commands.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "context/context.h"
#include "differentiate/differentiate.h"
#include "evaluate/evaluate.h"
#include "json_line.h"
#include "language/language.h"
#include "output_text.h"
#include "standard_input.h"

namespace dervala {
namespace {

// The columns `points` samples its range in: a full HD window's width, so that the command
// finds what the window marks there.
constexpr int kPointsColumns = 1920;

// What one input gave: a failure's message, or the points or the tangent.
struct Answer {
  // Set exactly when the input failed. A tangent that fails late can still leave value, derivative
  // and notes filled beside it.
  std::optional<std::string> message;
  std::optional<std::size_t> position;  // where a text that is no expression goes wrong
  std::vector<ReadingNote> notes;       // what the language reads otherwise in the input
  AnalysedTexts texts;
  Analysis analysis;
  Tangent tangent;
  // Empty when the evaluation fails or gives an infinity or NaN.
  std::optional<double> value;  // f at the tangent's point, when it has one
  std::string derivative;       // the tangent's f′
};

// Drops infinities as well as NaN, whereas Defined below drops NaN alone.
std::optional<double> FiniteNumber(double value) {
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The texts of f and its derivatives, checked for a length that could fail its points: 0,
// or the code of the failure, whose message goes to `message`.
int FormTexts(const std::string& input, const Parameters* parameters, AnalysedTexts& texts,
              std::optional<std::string>& message) {
  if (const int code = FormAnalysedTexts(input, texts, parameters); code < 0) {
    message = ErrorText(code);
    return code;
  }
  // A text whose points could fail for its length alone would give too few of them.
  for (const std::string* text : {&texts.function, &texts.first, &texts.second}) {
    // The evaluator is built only to be asked about its length and is then discarded. The first
    // text that may be too long ends the check, so nothing is sampled for this input.
    if (PointEvaluator(*text, 32, parameters).MayBeTooLong()) {
      message = ErrorText(kTooLong);
      return kTooLong;
    }
  }
  return 0;
}

Answer Run(const Settings& settings, const std::string& input) {
  Answer answer;
  const Parameters* parameters = DeclaredParameters(settings);
  if (const SyntaxFault fault = CheckSyntax(input); fault.code != 0) {
    answer.message = SyntaxErrorText(input, fault);
    answer.position = fault.position;
    return answer;
  }
  answer.notes = ReadingNotes(input);
  if (settings.command == Command::kPoints) {
    if (FormTexts(input, parameters, answer.texts, answer.message) < 0) {
      return answer;
    }
    answer.analysis = Analyse(answer.texts, settings.from, settings.to, kPointsColumns, parameters);
    return answer;
  }
  FormedText formed = DerivativeOf(input, parameters);
  if (formed.failure < 0) {
    // On failure formed.text holds the message instead of a derivative. The answer's derivative
    // stays empty, which the writers take as the sign that there is nothing to explain.
    answer.message = std::move(formed.text);
    return answer;
  }
  answer.derivative = std::move(formed.text);
  double value = 0;
  // Evaluated separately from the tangent, so a point where f has a value but no tangent can still
  // report its y. A failure here is no failure of the input.
  if (EvaluateAtX(input, *settings.at, 32, value, parameters) == 0) {
    answer.value = FiniteNumber(value);
  }
  if (const int code =
          TangentAt(input, answer.derivative, *settings.at, answer.tangent, parameters);
      code < 0) {
    // The derivative is kept although the tangent failed, so the explanation can still be written
    // after this message.
    answer.message = TangentFailureText(code, *settings.at);
  }
  return answer;
}

// The explanation's lines, each two blanks in.
std::string Indented(const std::string& lines) {
  std::string indented;
  std::size_t start = 0;
  while (start < lines.size()) {
    const std::size_t end = lines.find('\n', start);
    // For "a\nb" the first pass finds the break at 1 and takes "a\n" up to 2, and the second finds
    // none and takes "b" up to the end. A last line without a break therefore gains none, and
    // empty text stays empty.
    const std::size_t next = end == std::string::npos ? lines.size() : end + 1;
    indented += "  " + lines.substr(start, next - start);
    start = next;
  }
  return indented;
}

std::string PlainText(const Settings& settings, const std::string& input, const Answer& answer) {
  if (settings.command == Command::kTangent) {
    std::string text = (answer.message ? *answer.message : TangentEquation(answer.tangent)) + "\n";
    // Depends on the derivative and not on success: a failed tangent is explained too, as long as
    // f′ could be formed.
    if (settings.explain && !answer.position && !answer.derivative.empty()) {
      text +=
          "Explanation:\n" + TerminalLines(ExplainTangent(input, answer.derivative, *settings.at,
                                                          DeclaredParameters(settings)));
    }
    return text;
  }
  if (answer.message) {
    return *answer.message + "\n";
  }
  // Says only that no points were found. Whether the search was complete is reported separately by
  // RunAnalysisCommand.
  if (answer.analysis.points.empty()) {
    return "none\n";
  }
  std::string text;
  for (const MarkedPoint& point : answer.analysis.points) {
    text += PointLine(point) + "\n";
    if (settings.explain) {
      text += Indented(TerminalLines(ExplainPoint(point, answer.texts)));
    }
  }
  return text;
}

// Keeps infinities, so a one-sided value at a pole can be passed on as infinite and only NaN
// counts as absent.
std::optional<double> Defined(double value) {
  return std::isnan(value) ? std::nullopt : std::optional<double>(value);
}

// A failed input still gets a line of its own, with "failed" set and the message as its "result",
// so that each input has one object in the output.
std::string JsonText(const Settings& settings, const std::string& input, const Answer& answer) {
  JsonLine line;
  line.AddText("input", input);
  line.AddFlag("failed", answer.message.has_value());
  if (answer.position) {
    line.AddInteger("position", static_cast<long long>(*answer.position));
  }
  if (settings.command == Command::kTangent) {
    const bool drawn = !answer.message;
    line.AddText("result", drawn ? TangentEquation(answer.tangent) : *answer.message);
    JsonLine point;
    point.AddNumber("x", *settings.at);
    point.AddNumber("y", answer.value);
    line.AddObject("point", point);
    line.AddNumber("slope", drawn ? std::optional<double>(answer.tangent.slope) : std::nullopt);
    line.AddNumber("intercept",
                   drawn ? std::optional<double>(answer.tangent.intercept) : std::nullopt);
    if (settings.explain) {
      // Asked for, the explanation is added even when no derivative was formed, then as empty
      // text.
      line.AddText("explanation", answer.derivative.empty()
                                      ? std::string()
                                      : ExplainTangent(input, answer.derivative, *settings.at,
                                                       DeclaredParameters(settings)));
    }
    line.AddNotes(answer.notes);
    line.AddParameters(settings.parameters);
    return line.Line();
  }
  // For points, "result" appears on failure only; otherwise the points themselves are the answer.
  if (answer.message) {
    line.AddText("result", *answer.message);
  }
  line.AddNumber("from", settings.from);
  line.AddNumber("to", settings.to);
  std::vector<JsonLine> points;
  for (const MarkedPoint& marked : answer.analysis.points) {
    // The reference holds only until the next emplace_back, which may move the elements, so each
    // point is finished within its own pass.
    JsonLine& point = points.emplace_back();
    point.AddText("kind", PointKindName(marked.kind));
    point.AddNumber("x", marked.x);
    // A pole or a jump has no single value to give, so its value is left empty and the two sides
    // are given instead.
    const bool breaks = marked.kind == PointKind::kPole || marked.kind == PointKind::kJump;
    point.AddNumber("value", breaks ? std::nullopt : Defined(marked.value));
    if (breaks) {
      point.AddNumber("left", Defined(marked.left));
      point.AddNumber("right", Defined(marked.right));
    }
    if (settings.explain) {
      point.AddText("explanation", ExplainPoint(marked, answer.texts));
    }
  }
  line.AddObjects("points", points);
  // After a failure no range was searched, so nothing is said about completeness.
  if (!answer.message) {
    line.AddFlag("complete", answer.analysis.complete);
  }
  line.AddNotes(answer.notes);
  line.AddParameters(settings.parameters);
  return line.Line();
}

// intersect's two expressions, as its messages and notes name them.
constexpr std::array<std::string_view, 2> kPairNames = {"F", "G"};

// What intersect gave for its pair: a failure's message, or the points where they meet.
struct PairAnswer {
  std::optional<std::string> message;  // "G: " and the message
  // Counts within the one expression that the message names, not across the pair.
  std::optional<std::size_t> position;
  std::array<std::vector<ReadingNote>, 2> notes;
  AnalysedTexts difference;  // h = f - g, for the explanations
  Intersections intersections;
};

// Both inputs pass the syntax check before either has its derivatives formed, so a syntax fault in
// G is reported ahead of, say, a length failure in F. Notes already read for F are kept when G
// then fails.
PairAnswer RunPair(const Settings& settings, const std::array<std::string, 2>& inputs) {
  PairAnswer answer;
  const Parameters* parameters = DeclaredParameters(settings);
  // Puts the expression's name before a message that must already be set, as it is dereferenced
  // here. With k = 1 the message begins "G: ".
  const auto fail = [&](std::size_t k) {
    answer.message = std::string(kPairNames[k]) + ": " + *answer.message;
    return answer;
  };
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    if (const SyntaxFault fault = CheckSyntax(inputs[k]); fault.code != 0) {
      answer.message = SyntaxErrorText(inputs[k], fault);
      answer.position = fault.position;
      return fail(k);
    }
    answer.notes[k] = ReadingNotes(inputs[k]);
  }
  std::array<AnalysedTexts, 2> texts;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    if (FormTexts(inputs[k], parameters, texts[k], answer.message) < 0) {
      return fail(k);
    }
  }
  // The texts are moved into the analysers and must not be read afterwards; the explanations use
  // the finder's difference texts.
  const IntersectionFinder finder(FunctionAnalyser(std::move(texts[0]), parameters),
                                  FunctionAnalyser(std::move(texts[1]), parameters));
  // F and G have each passed the length check, but their difference is a longer text and needs a
  // check of its own.
  if (finder.MayBeTooLong()) {
    answer.message = "F - G: " + ErrorText(kTooLong);
    return answer;
  }
  answer.difference = finder.DifferenceTexts();
  answer.intersections = finder.Find(settings.from, settings.to, kPointsColumns);
  return answer;
}

std::string PairPlainText(const Settings& settings, const PairAnswer& answer) {
  if (answer.message) {
    return *answer.message + "\n";
  }
  if (answer.intersections.points.empty()) {
    return "none\n";
  }
  std::string text;
  for (const Intersection& intersection : answer.intersections.points) {
    text += IntersectionLine(intersection) + "\n";
    if (settings.explain) {
      text += Indented(TerminalLines(ExplainIntersection(intersection, answer.difference)));
    }
  }
  return text;
}

std::string PairJsonText(const Settings& settings, const std::array<std::string, 2>& inputs,
                         const PairAnswer& answer) {
  JsonLine line;
  line.AddText("f", inputs[0]);
  line.AddText("g", inputs[1]);
  line.AddFlag("failed", answer.message.has_value());
  if (answer.message) {
    line.AddText("result", *answer.message);
  }
  if (answer.position) {
    line.AddInteger("position", static_cast<long long>(*answer.position));
  }
  line.AddNumber("from", settings.from);
  line.AddNumber("to", settings.to);
  std::vector<JsonLine> points;
  for (const Intersection& intersection : answer.intersections.points) {
    JsonLine& point = points.emplace_back();
    point.AddText("kind", IntersectionKindName(intersection.kind));
    point.AddNumber("x", intersection.x);
    point.AddNumber("y", Defined(intersection.y));
    point.AddNumber("value", intersection.difference);
    // A coincidence is a stretch and not a single point: x and y give its start, and "end" its
    // other end.
    if (intersection.kind == IntersectionKind::kCoincidence) {
      JsonLine end;
      end.AddNumber("x", intersection.endX);
      end.AddNumber("y", Defined(intersection.endY));
      point.AddObject("end", end);
    }
    if (settings.explain) {
      point.AddText("explanation", ExplainIntersection(intersection, answer.difference));
    }
  }
  line.AddObjects("points", points);
  if (!answer.message) {
    line.AddFlag("complete", answer.intersections.complete);
  }
  // Built here and not with AddNotes, because each note must also say which of the two expressions
  // it belongs to. The key is left out when there are no notes.
  std::vector<JsonLine> notes;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    for (const ReadingNote& note : answer.notes[k]) {
      JsonLine& object = notes.emplace_back();
      object.AddText("expression", kPairNames[k]);
      object.AddInteger("position", static_cast<long long>(note.position));
      object.AddText("message", note.message);
    }
  }
  if (!notes.empty()) {
    line.AddObjects("notes", notes);
  }
  line.AddParameters(settings.parameters);
  return line.Line();
}

}  // namespace

int RunIntersectCommand(const Settings& settings) {
  std::array<std::string, 2> inputs;
  // Shared by both expressions, so that with "-" given twice F takes the first line and G the
  // second. settings.expressions must hold at least two entries.
  StandardInputLines lines;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    inputs[k] = settings.expressions[k];
    // "-" is the next line of standard input.
    if (inputs[k] == "-" && !lines.Next(inputs[k])) {
      std::fputs(("dervala: standard input holds no line for " + std::string(kPairNames[k]) +
                  "\nTry 'dervala --help' for more information.\n")
                     .c_str(),
                 stderr);
      // Returns before anything is written to standard output.
      return kUsageError;
    }
  }
  const PairAnswer answer = RunPair(settings, inputs);
  if (settings.json) {
    Write(PairJsonText(settings, inputs, answer));
  } else {
    Write(PairPlainText(settings, answer));
    // Standard output is flushed first so that, where both streams go to one terminal, the notes
    // follow the answer they belong to.
    std::fflush(stdout);
    for (std::size_t k = 0; k < inputs.size(); ++k) {
      for (const ReadingNote& note : answer.notes[k]) {
        std::fputs((std::string(kPairNames[k]) + ": " + ReadingNoteText(note) + "\n").c_str(),
                   stderr);
      }
    }
    if (!answer.intersections.complete) {
      std::fputs((IncompleteNote(answer.intersections.points.size()) + "\n").c_str(), stderr);
    }
  }
  std::fflush(stdout);
  return answer.message ? kSomeInputFailed : kSuccess;
}

// A failed input does not stop the ones after it; it is remembered and shows in the exit status
// once all have been answered.
int RunAnalysisCommand(const Settings& settings) {
  bool anyFailed = false;
  // Keeps the blank line between answers: none stands before the first input's.
  bool first = true;
  ForEachExpression(settings.expressions, [&](const std::string& input) {
    const Answer answer = Run(settings, input);
    anyFailed = anyFailed || answer.message.has_value();
    if (settings.json) {
      Write(JsonText(settings, input, answer));
    } else {
      // A list of points takes lines of its own, and so does an explanation.
      if (!first && (settings.command == Command::kPoints || settings.explain)) {
        Write("\n");
      }
      Write(PlainText(settings, input, answer));
      WriteNotes(answer.notes);
      if (const std::string note = IncompleteNote(answer.analysis); !note.empty()) {
        // Pushes the points out before the note on standard error, so that the two keep their
        // order on a shared terminal.
        std::fflush(stdout);
        std::fputs((note + "\n").c_str(), stderr);
      }
    }
    first = false;
  });
  std::fflush(stdout);
  return anyFailed ? kSomeInputFailed : kSuccess;
}

}  // namespace dervala
