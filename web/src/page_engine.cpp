// The engine as the page's JavaScript sees it: what the window shows for an input, as
// plain objects of texts, made by the same calls as the window and `dervala diff`.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "context/context.h"
#include "differentiate/differentiate.h"
#include "evaluate/evaluate.h"
#include "explain/explain.h"
#include "language/language.h"
#include "tidy/tidy.h"

namespace dervala {
namespace {

using emscripten::val;

val Texts(const std::vector<std::string>& texts) {
  val array = val::array();
  for (const std::string& text : texts) {
    array.call<void>("push", text);
  }
  return array;
}

// What the page asks for beside the results; every part costs time, so each can be left
// out (a batch of inputs asks for none).
struct Wanted {
  bool listings = true;
  bool tidy = true;
  bool typeset = true;
  bool explain = true;
  ExplanationLevel level = ExplanationLevel::kMain;
};

Wanted WantedOf(const val& options) {
  Wanted wanted;
  if (options.isUndefined() || options.isNull()) {
    return wanted;
  }
  const auto flag = [&](const char* name, bool& into) {
    if (const val value = options[name]; !value.isUndefined()) {
      into = value.as<bool>();
    }
  };
  flag("listings", wanted.listings);
  flag("tidy", wanted.tidy);
  flag("typeset", wanted.typeset);
  if (const val explain = options["explain"]; !explain.isUndefined()) {
    const std::string level = explain.isString() ? explain.as<std::string>() : "none";
    wanted.explain = level == "main" || level == "all";
    wanted.level = level == "all" ? ExplanationLevel::kAll : ExplanationLevel::kMain;
  }
  return wanted;
}

// The tidy form of a result that succeeded, as `dervala --tidy` tells it: the form with
// its notes and steps, or why none is shown.
val TidyOf(const std::string& result, bool succeeded, bool typeset) {
  val tidy = val::object();
  if (!succeeded) {
    tidy.set("shown", false);
    tidy.set("withheld", std::string("the result is a message"));
    return tidy;
  }
  const TidyForm form = TidyResult(result);
  tidy.set("shown", form.Shown());
  if (!form.Shown()) {
    tidy.set("withheld", std::string(WithheldText(form.outcome)));
    return tidy;
  }
  tidy.set("text", form.text);
  tidy.set("notes", Texts(form.notes));
  tidy.set("steps", Texts(form.steps));
  tidy.set("withNotes", WithNotes(form));
  if (typeset) {
    tidy.set("mathml", MathMlOf(form.text));
    tidy.set("latex", LatexOf(form.text));
  }
  return tidy;
}

void SetTypeset(val& into, const char* name, const std::string& text, bool typeset) {
  if (typeset) {
    into.set(std::string(name) + "MathMl", MathMlOf(text));
    into.set(std::string(name) + "Latex", LatexOf(text));
  }
}

class PageEngine {
 public:
  // The syntax check's fault, or null: {code, position, message}.
  val CheckInput(const std::string& input) const {
    const SyntaxFault fault = CheckSyntax(input);
    if (fault.code == 0) {
      return val::null();
    }
    val error = val::object();
    error.set("code", fault.code);
    error.set("position", static_cast<double>(fault.position));
    error.set("message", SyntaxErrorText(input, fault));
    return error;
  }

  val Notes(const std::string& input) const {
    val notes = val::array();
    for (const ReadingNote& note : ReadingNotes(input)) {
      val object = val::object();
      object.set("position", static_cast<double>(note.position));
      object.set("message", note.message);
      object.set("line", ReadingNoteText(note));
      notes.call<void>("push", object);
    }
    return notes;
  }

  // What "Differentiate" shows: the input calculated, then the derivative of that form,
  // each with its listing, explanation and tidy form.
  val Differentiate(const std::string& input, const val& options) {
    const Wanted wanted = WantedOf(options);
    val shown = val::object();
    if (Rejected(input, wanted, shown)) {
      return shown;
    }
    ExplainedDerivation steps;
    CalculatedDerivative formed =
        CalculateAndDifferentiate(input, {.listings = wanted.listings,
                                          .explanation = wanted.explain ? &steps : nullptr,
                                          .workspace = &m_workspace});
    shown.set("calculation", formed.calculation);
    shown.set("calculationListing", formed.calculationListing);
    shown.set("calculationFailed", formed.calculationFailure != 0);
    shown.set("derivative", formed.derivative);
    shown.set("derivativeListing", formed.derivativeListing);
    shown.set("failed", formed.failure != 0);
    // A derivation that failed has no steps to tell, only its message.
    if (formed.failure != 0) {
      steps = {};
    }
    const bool differentiated = formed.calculationFailure == 0;
    shown.set("explanation", wanted.explain && differentiated
                                 ? ExplanationText(steps, formed.derivative, wanted.level)
                                 : std::string());
    if (wanted.explain) {
      shown.set("calculationExplanation", CalculationExplanation(input, wanted.level));
    }
    if (wanted.tidy) {
      shown.set("derivativeTidy", TidyOf(formed.derivative, formed.failure == 0, wanted.typeset));
      shown.set("calculationTidy",
                TidyOf(formed.calculation, formed.calculationFailure == 0, wanted.typeset));
    }
    SetTypeset(shown, "derivative", formed.derivative, wanted.typeset);
    SetTypeset(shown, "calculation", formed.calculation, wanted.typeset);
    return shown;
  }

  // `dervala diff -` of the lines of `text`: each line's derivative, or its message, a
  // line each.
  std::string DifferentiateLines(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) {
        end = text.size();
      }
      const std::string_view line(text.data() + start, end - start);
      if (const SyntaxFault fault = CheckSyntax(line); fault.code != 0) {
        out += SyntaxErrorText(line, fault);
      } else {
        ReadingNotes(line);
        out += CalculateAndDifferentiate(line, {.workspace = &m_workspace}).derivative;
      }
      out += '\n';
      start = end + 1;
    }
    return out;
  }

  // What "Draw" shows beside the plot: the calculation alone.
  val Calculate(const std::string& input, const val& options) {
    const Wanted wanted = WantedOf(options);
    val shown = val::object();
    if (Rejected(input, wanted, shown)) {
      return shown;
    }
    const FormedText formed =
        dervala::Calculate(input, {.listings = wanted.listings, .workspace = &m_workspace});
    shown.set("calculation", formed.text);
    shown.set("calculationListing", formed.listing);
    shown.set("calculationFailed", formed.failure != 0);
    if (wanted.explain) {
      shown.set("calculationExplanation", CalculationExplanation(input, wanted.level));
    }
    if (wanted.tidy) {
      shown.set("calculationTidy", TidyOf(formed.text, formed.failure == 0, wanted.typeset));
    }
    SetTypeset(shown, "calculation", formed.text, wanted.typeset);
    return shown;
  }

 private:
  // A text that is no expression gets the syntax check's message as both results, and no
  // listing, explanation or tidy form.
  bool Rejected(const std::string& input, const Wanted& wanted, val& shown) const {
    shown.set("input", input);
    const val error = CheckInput(input);
    shown.set("syntaxError", error);
    if (error.isNull()) {
      shown.set("notes", Notes(input));
      return false;
    }
    const std::string message = error["message"].as<std::string>();
    shown.set("notes", val::array());
    shown.set("calculation", message);
    shown.set("derivative", message);
    shown.set("calculationListing", std::string());
    shown.set("derivativeListing", std::string());
    shown.set("calculationFailed", true);
    shown.set("failed", true);
    shown.set("explanation", std::string());
    shown.set("calculationExplanation", std::string());
    if (wanted.tidy) {
      shown.set("derivativeTidy", TidyOf(message, false, false));
      shown.set("calculationTidy", TidyOf(message, false, false));
    }
    return true;
  }

  std::string CalculationExplanation(const std::string& input, ExplanationLevel level) {
    ExplainedCalculation steps;
    const std::string result =
        dervala::Calculate(input, {.explanation = &steps, .workspace = &m_workspace}).text;
    return ExplanationText(steps, result, level);
  }

  Workspace m_workspace;
};

// The help page's first part, as the window's: the constants and the functions of the
// table, one a line.
std::string HelpText() {
  std::string help =
      "Supported constants:\r\n"
      "e = 2.7182818284590452353602874713527\r\n"
      "pi = 3.1415926535897932384626433832795\r\n"
      "\r\nSupported functions:\r\n";
  for (int index = 1; index < kFunctionCount; ++index) {
    help += FunctionOfX(index);
    help += "\r\n";
  }
  return help;
}

// An expression prepared for the plot's many x: the values and codes of the engine's
// sweep, with x substituted as the window's plot does with `decimals` decimals.
class Sweep {
 public:
  Sweep(const std::string& expression, int decimals) : m_evaluator(expression, decimals) {}

  // {values: Float64Array, codes: Int32Array} at every x of the Float64Array `xs`.
  val Evaluate(const val& xs) const {
    // One copy of the whole array, not a call per element.
    const std::vector<double> points = emscripten::convertJSArrayToNumberVector<double>(xs);
    std::vector<double> values(points.size());
    std::vector<int> codes(points.size());
    m_evaluator.EvaluateSweep(points, values, codes);
    // A typed array made from a view of the memory is a copy, which outlives the vectors.
    val result = val::object();
    result.set("values", val::global("Float64Array")
                             .new_(emscripten::typed_memory_view(values.size(), values.data())));
    result.set(
        "codes",
        val::global("Int32Array").new_(emscripten::typed_memory_view(codes.size(), codes.data())));
    return result;
  }

 private:
  PointEvaluator m_evaluator;
};

std::string ErrorMessage(int code) { return ErrorText(code); }

}  // namespace
}  // namespace dervala

EMSCRIPTEN_BINDINGS(dervala) {
  using namespace dervala;
  emscripten::class_<PageEngine>("PageEngine")
      .constructor<>()
      .function("checkInput", &PageEngine::CheckInput)
      .function("notes", &PageEngine::Notes)
      .function("differentiate", &PageEngine::Differentiate)
      .function("calculate", &PageEngine::Calculate)
      .function("differentiateLines", &PageEngine::DifferentiateLines);
  emscripten::class_<Sweep>("Sweep").constructor<const std::string&, int>().function(
      "evaluate", &Sweep::Evaluate);
  emscripten::function("helpText", &HelpText);
  emscripten::function("errorText", &ErrorMessage);
  emscripten::function("mathMlOf", emscripten::optional_override([](const std::string& text) {
                         return MathMlOf(text, MathReading::kDerivatives);
                       }));
  emscripten::function("latexOf", emscripten::optional_override(
                                      [](const std::string& text) { return LatexOf(text); }));
}
