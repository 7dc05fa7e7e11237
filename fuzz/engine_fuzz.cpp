// Arbitrary bytes through every entry point of the engine, in the order the program uses
// them: the front ends' syntax check, the dialog's calculation and derivative with their
// explanations at both levels, the plot's point evaluation of both, the command line's
// clean-up of a text as given, the tidy form of the results and of the text itself.
// Besides crashes, traps and hangs it checks the contracts callers rely on: a failure
// comes back as its message and code, the plot's prepared evaluation (point by point and
// swept) gives exactly what the substituted text gives, a text that passes the syntax
// check parses into what it says, every result that succeeds is itself well-formed and
// reads back to the value it shows and is accepted by every command, what LaTeX is
// written for a text (ASCII only), read back, has the text's value, the notes of what the
// language reads otherwise stand where they belong, and a tidy form that is offered is an
// expression that tidies into itself, with notes that say where its domain differs from
// the result's.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "differentiate/differentiate.h"
#include "evaluate/evaluate.h"
#include "explain/explain.h"
#include "explained_lines.h"
#include "language/language.h"
#include "latex_reader.h"
#include "result_invariant.h"
#include "shown_form.h"
#include "tidy/tidy.h"
#include "tidy_domain_oracle.h"

namespace {

void Expect(bool condition) {
  if (!condition) {
    std::abort();
  }
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// LaTeX is ASCII, whatever bytes the text holds: every LaTeX reads it.
void ExpectAscii(std::string_view latex) {
  for (const char c : latex) {
    Expect(static_cast<unsigned char>(c) < 0x80);
  }
}

// The plot's prepared evaluation must give the very code and bits of the substitution,
// one point at a time and swept over points of both signs, zero, points that are written
// before they are read and a non-finite one; a prepared program those of the substituted
// text at any length.
void ExpectPreparedAgrees(std::string_view expression, int decimals) {
  static constexpr std::array<double, 8> kXs = {-1.5, 0.0, 2.0, 1e-20, -0.0, 3.25, 1e16, INFINITY};
  const dervala::PointEvaluator evaluator(expression, decimals);
  std::array<double, kXs.size()> values;
  std::array<int, kXs.size()> codes;
  evaluator.EvaluateSweep(kXs, values, codes);
  for (std::size_t k = 0; k < kXs.size(); ++k) {
    double expected = 0;
    double prepared = 0;
    const std::string substituted = dervala::SubstituteX(expression, kXs[k], decimals);
    const int expectedCode = evaluator.Prepared() && std::isfinite(kXs[k])
                                 ? dervala::EvaluateAtX(expression, kXs[k], decimals, expected)
                                 : dervala::EvaluateAt(substituted, expected);
    const int preparedCode = evaluator.EvaluateAt(kXs[k], prepared);
    Expect(expectedCode == preparedCode);
    Expect(expectedCode != 0 || SameBits(expected, prepared));
    Expect(codes[k] == expectedCode);
    Expect(expectedCode == 0 ? SameBits(values[k], expected) : std::isnan(values[k]));
  }
}

constexpr std::string_view kWordCharacters = "abcdefghijklmnopqrstuvwxyz0123456789.";

// Both texts give the same code at x, and the same value when they succeed.
void ExpectSameValue(std::string_view text, std::string_view shown, double x) {
  double value = 0;
  double shownValue = 0;
  const int code = dervala::EvaluateAtX(text, x, 32, value);
  Expect(dervala::EvaluateAtX(shown, x, 32, shownValue) == code);
  Expect(code != 0 || shownValue == value || (std::isnan(value) && std::isnan(shownValue)));
}

// Both levels of an explanation can be written, as text and as LaTeX, and the last line of
// the main steps gives the walk's own derivative, shown the same in value.
void ExpectExplanationLevelsHold(const dervala::ExplainedDerivation& derivation,
                                 const std::string& derivative, bool wellFormed) {
  using namespace dervala;
  Expect(ExplanationText(derivation, derivative, ExplanationLevel::kAll) ==
         ExplanationText(derivation, derivative));
  ExpectAscii(ExplanationLatex(derivation, derivative, ExplanationLevel::kAll));
  ExpectAscii(ExplanationLatex(derivation, derivative, ExplanationLevel::kMain));
  const std::vector<ExplainedLine> lines = MainStepsLines(derivation, derivative);
  if (derivation.steps.empty() || derivation.tooLong) {
    return;
  }
  // The steps' last line stands before the tidy form's.
  const std::size_t ending = TidyEnding(derivative).size();
  Expect(lines.size() > ending);
  const ExplainedLine& last = lines[lines.size() - 1 - ending];
  Expect(last.depth == 0 && last.right.has_value());
  if (wellFormed) {
    ExpectSameValue(derivation.steps.front().derivative, *last.right, 0.75);
  }
}

// The parse of a normalised text that passes the check has none of the readings the check
// exists for: no empty operand or lone sign read as 0, no unclosed call kept as a name,
// nothing after a call's ")". Every leaf is a word, or a name (possibly none) with one
// bracketed inside that passes the check and parses the same way again; it is a call of
// the function table exactly when its name is one of the table's. Each level parses and
// checks its whole inside again, which costs the square of the depth: the insides are
// followed a few hundred levels down, where the shapes only repeat.
void ExpectSoundParse(std::string_view text) {
  constexpr int kDeepest = 256;
  std::vector<std::pair<std::string_view, int>> pending{{text, 0}};
  while (!pending.empty()) {
    const auto [normal, depth] = pending.back();
    pending.pop_back();
    dervala::ExpressionStack stack;
    dervala::ParseExpression(normal, stack);
    if (normal.empty()) {
      continue;  // the one empty leaf of empty input, which the language reads as 0
    }
    for (const dervala::CStackItem& item : stack) {
      const std::string_view leaf = item.m_strExpression;
      if (dervala::FindOperator(leaf) >= 0) {
        continue;
      }
      std::string_view body = leaf;
      if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        body.remove_prefix(1);
      }
      Expect(!body.empty());
      const std::size_t open = body.find('(');
      if (open == std::string_view::npos) {
        Expect(body.find_first_not_of(kWordCharacters) == std::string_view::npos);
        continue;
      }
      const std::string_view name = body.substr(0, open);
      Expect(name.find_first_not_of(kWordCharacters) == std::string_view::npos);
      Expect(dervala::ClosingBracket(body, open) == body.size() - 1);
      const std::string_view inside = body.substr(open + 1, body.size() - open - 2);
      Expect(!inside.empty());
      bool tabled = name.empty();
      for (const dervala::FunctionEntry& entry : dervala::kFunctionTable) {
        tabled =
            tabled || (entry.prefix.size() == name.size() + 1 && entry.prefix.starts_with(name));
      }
      std::int32_t sign = 1;
      Expect((dervala::FindFunction(leaf, sign) >= 0) == tabled);
      if (depth < kDeepest) {
        Expect(dervala::CheckSyntax(inside).code == 0);
        pending.emplace_back(inside, depth + 1);
      }
    }
  }
}

// The check never fails to answer; a fault names a character of the text, and its message
// is one line that starts with where it is.
void ExpectSyntaxCheckHolds(std::string_view text) {
  const dervala::SyntaxFault fault = dervala::CheckSyntax(text);
  if (fault.code == 0) {
    Expect(fault.position == 0);
    std::string normal(text);
    dervala::NormalizeExpression(normal);
    Expect(dervala::CheckSyntax(normal).code == 0);
    ExpectSoundParse(normal);
    return;
  }
  Expect(fault.code >= dervala::kForeignCharacter && fault.code <= dervala::kBracketNotClosed);
  Expect(fault.position >= 1 && fault.position <= text.size());
  const std::string message = dervala::SyntaxErrorText(text, fault);
  Expect(message.starts_with("Syntax error at " + std::to_string(fault.position) + ": "));
  for (const char c : message) {
    Expect(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  }
}

// A finding prints what broke before it stops, so that its artifact explains itself.
void ExpectKept(const std::string& fault) {
  if (!fault.empty()) {
    std::fprintf(stderr, "%s\n", fault.c_str());
    std::abort();
  }
}

// A tidy form is offered only once checked; it is then an expression of the language,
// tidying it again changes nothing, and at the edges of the result's domain it has a
// value exactly where the result has one or a note says otherwise.
void ExpectTidyFormHolds(std::string_view result) {
  const dervala::TidyForm form = dervala::TidyResult(result);
  Expect(form.Shown() || form.notes.empty());
  if (!form.Shown()) {
    return;
  }
  Expect(!form.text.empty());
  Expect(dervala::CheckSyntax(form.text).code == 0);
  Expect(dervala::TidyResult(form.text).text == form.text);
  ExpectKept(dervala::BrokenTidyDomain(result, form));
}

constexpr double kPoints[] = {-1.3, 0.7};

// The LaTeX of a text it accepts is in the reader's grammar, and read back at the points
// it has the text's value there. A name has no value: the x that the plot substitutes into
// "sinx" would give it one.
void ExpectLatexMeansText(std::string_view text) {
  const std::string latex = dervala::LatexOf(text);
  ExpectAscii(latex);
  if (latex.empty()) {
    return;
  }
  const bool names = !dervala::NamesIn(text).empty();
  for (const double x : kPoints) {
    double latexValue = 0;
    double textValue = 0;
    const dervala::LatexReading reading =
        dervala::ReadLatexBack(text, latex, x, latexValue, textValue);
    // LaTeX nested deeper than the reader follows is not read back.
    const bool agrees = reading == dervala::LatexReading::kTooDeep ||
                        (names ? reading != dervala::LatexReading::kNotInGrammar
                               : reading == dervala::LatexReading::kSameValue ||
                                     reading == dervala::LatexReading::kNoValue);
    if (!agrees) {
      ExpectKept(std::string(text) + " -> " + latex + " reads otherwise at " + std::to_string(x));
    }
  }
}

// Notes stand at a character of the text, in order, each a line of its own.
void ExpectNotesHold(std::string_view text) {
  std::size_t previous = 0;
  for (const dervala::ReadingNote& note : dervala::ReadingNotes(text)) {
    Expect(note.position >= 1 && note.position <= text.size() && note.position >= previous);
    previous = note.position;
    const std::string line = dervala::ReadingNoteText(note);
    Expect(line.starts_with("Note at " + std::to_string(note.position) + ": "));
    for (const char c : line) {
      Expect(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dervala;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ExpectSyntaxCheckHolds(text);
  ExpectNotesHold(text);

  const FormedText listed = Calculate(text, {.listings = true});
  const std::string& calculated = listed.text;
  const int failure = listed.failure;
  Expect(failure <= 0);
  Expect(failure == 0 || calculated == ErrorText(failure));
  // No listing asked for, the same result and code.
  const FormedText unlisted = Calculate(text);
  Expect(unlisted.text == calculated);
  Expect(unlisted.failure == failure);
  Expect(unlisted.listing.empty());
  // Nor does a workspace carried from one input to the next, as the batch carries it.
  static Workspace workspace;
  const FormedText shared = Calculate(text, {.listings = true, .workspace = &workspace});
  Expect(shared.text == calculated);
  Expect(shared.failure == failure);
  Expect(shared.listing == listed.listing);

  std::string derivative;
  if (failure == 0) {
    const FormedText formed = Differentiate(calculated, {.listings = true});
    Expect(formed.failure <= 0);
    Expect(formed.failure == 0 || formed.text == ErrorText(formed.failure));
    derivative = formed.text;
  }

  // The derivative of the text as typed, as `dervala diff --no-calculate` forms it.
  const std::string asTyped = Differentiate(text, {.simplify = false, .listings = true}).text;
  Expect(Differentiate(text, {.simplify = false}).text == asTyped);
  Expect(Differentiate(text, {.simplify = false, .workspace = &workspace}).text == asTyped);

  // The explanations come from the walks that form the results: their top steps are the
  // results, and asking for them changes nothing.
  ExplainedDerivation derivation;
  const FormedText explained = Differentiate(text, {.simplify = false, .explanation = &derivation});
  Expect(explained.text == asTyped);
  Expect(explained.failure == 0 || derivation.steps.empty());
  Expect(explained.failure != 0 || derivation.tooLong ||
         derivation.steps.front().derivative == asTyped);
  const bool wellFormed = CheckSyntax(text).code == 0;
  ExpectExplanationLevelsHold(derivation, asTyped, wellFormed);
  if (wellFormed) {
    std::string normal(text);
    NormalizeExpression(normal);
    ExpectSameValue(normal, ShownForm(normal), -1.25);
  }
  ExplainedCalculation calculation;
  const FormedText explainedCalculation = Calculate(text, {.explanation = &calculation});
  Expect(explainedCalculation.text == calculated);
  Expect(explainedCalculation.failure == failure);
  if (failure == 0 && !calculation.tooLong) {
    std::string top = calculation.steps.front().result;
    SimplifyResult(top);
    Expect(top == calculated);
  }
  ExplanationText(calculation, calculated);
  ExplanationText(calculation, calculated, ExplanationLevel::kMain);
  ExpectAscii(ExplanationLatex(calculation, calculated, ExplanationLevel::kMain));
  ExpectAscii(ExplanationLatex(calculation, calculated, ExplanationLevel::kAll));

  double value = 0;
  EvaluateAt(text, value);
  for (const int decimals : {6, 32}) {
    ExpectPreparedAgrees(text, decimals);
    if (!derivative.empty()) {
      ExpectPreparedAgrees(derivative, decimals);
    }
  }

  std::string simplified(text);
  SimplifyResult(simplified);

  ExpectTidyFormHolds(text);
  if (failure == 0) {
    ExpectTidyFormHolds(calculated);
  }
  if (!derivative.empty()) {
    ExpectTidyFormHolds(derivative);
  }

  ExpectKept(BrokenResultInvariant(text, kPoints));
  ExpectLatexMeansText(text);
  if (failure == 0) {
    ExpectLatexMeansText(calculated);
    ExpectLatexMeansText(derivative);
  }
  return 0;
}
