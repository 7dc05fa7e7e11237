#include "analysis_commands.h"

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
  std::optional<std::string> message;
  std::optional<std::size_t> position;  // where a text that is no expression goes wrong
  std::vector<ReadingNote> notes;       // what the language reads otherwise in the input
  AnalysedTexts texts;
  Analysis analysis;
  Tangent tangent;
  std::optional<double> value;  // f at the tangent's point, when it has one
  std::string derivative;       // the tangent's f′
};

std::optional<double> FiniteNumber(double value) {
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

Answer Run(const Settings& settings, const std::string& input) {
  Answer answer;
  if (const SyntaxFault fault = CheckSyntax(input); fault.code != 0) {
    answer.message = SyntaxErrorText(input, fault);
    answer.position = fault.position;
    return answer;
  }
  answer.notes = ReadingNotes(input);
  if (settings.command == Command::kPoints) {
    if (const int code = FormAnalysedTexts(input, answer.texts); code < 0) {
      answer.message = ErrorText(code);
      return answer;
    }
    // A text whose points could fail for its length alone would give too few of them.
    for (const std::string* text :
         {&answer.texts.function, &answer.texts.first, &answer.texts.second}) {
      if (PointEvaluator(*text, 32).MayBeTooLong()) {
        answer.message = ErrorText(kTooLong);
        return answer;
      }
    }
    answer.analysis = Analyse(answer.texts, settings.from, settings.to, kPointsColumns);
    return answer;
  }
  FormedText formed = DerivativeOf(input);
  if (formed.failure < 0) {
    answer.message = std::move(formed.text);
    return answer;
  }
  answer.derivative = std::move(formed.text);
  double value = 0;
  if (EvaluateAtX(input, *settings.at, 32, value) == 0) {
    answer.value = FiniteNumber(value);
  }
  if (const int code = TangentAt(input, answer.derivative, *settings.at, answer.tangent);
      code < 0) {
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
    const std::size_t next = end == std::string::npos ? lines.size() : end + 1;
    indented += "  " + lines.substr(start, next - start);
    start = next;
  }
  return indented;
}

std::string PlainText(const Settings& settings, const std::string& input, const Answer& answer) {
  if (settings.command == Command::kTangent) {
    std::string text = (answer.message ? *answer.message : TangentEquation(answer.tangent)) + "\n";
    if (settings.explain && !answer.position && !answer.derivative.empty()) {
      text +=
          "Explanation:\n" + TerminalLines(ExplainTangent(input, answer.derivative, *settings.at));
    }
    return text;
  }
  if (answer.message) {
    return *answer.message + "\n";
  }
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

std::optional<double> Defined(double value) {
  return std::isnan(value) ? std::nullopt : std::optional<double>(value);
}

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
      line.AddText("explanation", answer.derivative.empty()
                                      ? std::string()
                                      : ExplainTangent(input, answer.derivative, *settings.at));
    }
    line.AddNotes(answer.notes);
    return line.Line();
  }
  if (answer.message) {
    line.AddText("result", *answer.message);
  }
  line.AddNumber("from", settings.from);
  line.AddNumber("to", settings.to);
  std::vector<JsonLine> points;
  for (const MarkedPoint& marked : answer.analysis.points) {
    JsonLine& point = points.emplace_back();
    point.AddText("kind", PointKindName(marked.kind));
    point.AddNumber("x", marked.x);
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
  if (!answer.message) {
    line.AddFlag("complete", answer.analysis.complete);
  }
  line.AddNotes(answer.notes);
  return line.Line();
}

}  // namespace

int RunAnalysisCommand(const Settings& settings) {
  bool anyFailed = false;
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
