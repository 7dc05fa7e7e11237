/*
 * Turns the program's arguments into results on standard output and an exit status. RunCommandLine
 * hands "plot" away first, splits the other arguments into options and words, and checks every
 * option against the command before it touches an input. Each input then passes through Run, which
 * fills an Outcome, and PlainText or JsonText turns that into the bytes for Write. A failed input
 * only marks the exit status, and the inputs after it are still handled.
 */
#include "command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calculate.h"
#include "differentiate.h"
#include "plot_command.h"
#include "simplify.h"
#include "syntax_check.h"

namespace dervala {
namespace {

constexpr int kSuccess = 0;
constexpr int kSomeInputFailed = 1;
constexpr int kUsageError = 2;

enum class Command { kCalc, kDiff, kEval, kSimplify };

struct Settings {
  Command command = Command::kCalc;
  bool steps = false;
  bool json = false;
  bool simplify = true;
  bool calculate = true;
  // Empty when --at was not given; Run then evaluates the text without replacing x.
  std::optional<double> at;
};

// What one input gave. `calculation` and its listing are set for diff when it calculates
// first; `value` is set for eval when the evaluation succeeded.
struct Outcome {
  std::string input;
  std::string result;
  std::string listing;
  std::optional<std::string> calculation;
  std::string calculationListing;
  std::optional<double> value;
  std::optional<std::size_t> position;  // where a text that is no expression goes wrong
  bool differentiated = false;
  bool failed = false;
};

constexpr std::string_view kDescription =
    "Calculates and differentiates expressions in one variable x.\n"
    "\n"
    "Commands:\n"
    "  calc EXPR...        the calculated form: numeric parts folded, the rest kept\n"
    "  diff EXPR...        the derivative, as the Differentiate button forms it: the\n"
    "                      calculated form first, then its derivative; when the\n"
    "                      calculation fails, its message instead of a derivative\n"
    "  eval EXPR... [--at X]\n"
    "                      the value; with --at, x is replaced by X as the plot does\n"
    "                      (32 decimals, a negative number in brackets); the value is\n"
    "                      printed in the shortest form that reads back exactly\n"
    "  simplify TEXT...    the clean-up of a result text, as given\n"
    "  plot EXPR [--derivative] --output FILE.png|FILE.svg [--size WxH]\n"
    "                      draws the expression (and its derivative) into a file\n"
    "\n"
    "An EXPR of \"-\" reads one expression per line from standard input, every line\n"
    "counting (an empty one calculates to 0). An EXPR may start with a sign (-x^2);\n"
    "put \"--\" before expressions that should never be read as options.\n"
    "\n"
    "Output: one result per input, lines ending in \"\\n\". With --steps each result is\n"
    "followed by its listing (lines ending in \"\\n\", nested steps indented by tabs):\n"
    "calc prints \"Calculation Stack:\" and the listing; diff prints \"Calculation: \",\n"
    "the calculated form, \"Calculation Stack:\" with its listing, then\n"
    "\"Differentiation Stack:\" with the listing of the derivative (only the latter\n"
    "with --no-calculate). A blank line separates the inputs.\n"
    "With --json each input gives one JSON object on one line, with the keys \"input\",\n"
    "\"result\", \"listing\" (as the engine writes it, lines ending in \"\\r\\n\") and\n"
    "\"failed\"; diff adds \"calculation\" and \"calculationListing\" when it calculates\n"
    "first, eval adds \"value\": the number in full precision, or null when the\n"
    "evaluation failed or the value is not finite (\"result\" then says which).\n"
    "A text that is no expression (calc, diff, eval) fails with a message that says\n"
    "what is wrong and where; its JSON object adds \"position\", the character at\n"
    "fault counted from 1.\n"
    "\n"
    "Exit status: 0 when every input succeeded, 1 when some input failed (its message\n"
    "is still printed), 2 for a usage error.";

// Names match exactly, case included. "plot" is absent because RunCommandLine handles it before
// this lookup; when it turns up here it was not the first argument, and the caller gives it a
// message of its own.
std::optional<Command> CommandNamed(std::string_view name) {
  if (name == "calc") {
    return Command::kCalc;
  }
  if (name == "diff") {
    return Command::kDiff;
  }
  if (name == "eval") {
    return Command::kEval;
  }
  if (name == "simplify") {
    return Command::kSimplify;
  }
  return std::nullopt;
}

// The forms the engine's ReadNumber reads: a sign, then "e", "pi" or a decimal number
// with an optional exponent, and nothing after it.
bool IsNumberArgument(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    text.remove_prefix(1);
  }
  if (text == "e" || text == "pi") {
    return true;
  }
  std::size_t k = 0;
  // Counts digits on both sides of the point together, so "5." and ".5" pass while "." alone
  // fails.
  std::size_t digits = 0;
  const auto skipDigits = [&] {
    std::size_t count = 0;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') {
      ++k;
      ++count;
    }
    return count;
  };
  digits += skipDigits();
  if (k < text.size() && text[k] == '.') {
    ++k;
    digits += skipDigits();
  }
  if (digits == 0) {
    return false;
  }
  // Only a lower-case "e" is known here, so the caller lowers the text first. In "2e-3" k goes
  // from 1 past "e" and "-" to the digit and ends at 4, the length; "2e" fails for want of an
  // exponent digit.
  if (k < text.size() && text[k] == 'e') {
    ++k;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) {
      ++k;
    }
    if (skipDigits() == 0) {
      return false;
    }
  }
  // Whatever is left over rejects the text: "1.5x" stops at 3 of 4 characters.
  return k == text.size();
}

// The shortest text that reads back as the same double, whatever the process locale.
std::string RoundTripText(double value) {
  std::array<char, 64> buffer{};
  // to_chars writes no terminating zero, so the string's length comes from the returned end
  // pointer. An infinite value comes out as "inf", which eval prints as its result.
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (error != std::errc{}) {
    return "nan";
  }
  return std::string(buffer.data(), end);
}

// Drops a "\r" only where "\n" follows, so "a\r\nb" becomes "a\nb" and a lone "\r" stays.
std::string TerminalLines(std::string_view listing) {
  std::string lines;
  lines.reserve(listing.size());
  for (std::size_t k = 0; k < listing.size(); ++k) {
    if (listing[k] == '\r' && k + 1 < listing.size() && listing[k + 1] == '\n') {
      continue;
    }
    lines.push_back(listing[k]);
  }
  return lines;
}

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Forms the result of one input. Everything but simplify passes the syntax check first, and a
// fault returns at once with its message as the result and its position set; the other functions
// tell such an input from a failed calculation by that position.
Outcome Run(const Settings& settings, std::string input) {
  Outcome outcome;
  outcome.input = std::move(input);
  if (settings.command != Command::kSimplify) {
    if (const SyntaxFault fault = CheckSyntax(outcome.input); fault.code != 0) {
      outcome.result = SyntaxErrorText(outcome.input, fault);
      outcome.position = fault.position;
      outcome.failed = true;
      return outcome;
    }
  }
  // Negative codes mean failure. Simplify leaves this at 0, so it cannot fail.
  int failure = 0;
  switch (settings.command) {
    case Command::kCalc:
      outcome.result = Calculate(outcome.input, outcome.listing, settings.simplify, &failure);
      break;
    case Command::kDiff: {
      // Without the calculation, outcome.calculation stays empty, which is what keeps the
      // calculation's part out of both output forms.
      if (!settings.calculate) {
        outcome.result = Differentiate(outcome.input, outcome.listing, settings.simplify, &failure);
        outcome.differentiated = true;
        break;
      }
      CalculatedDerivative formed = CalculateAndDifferentiate(outcome.input, settings.simplify);
      outcome.calculation = std::move(formed.calculation);
      outcome.calculationListing = std::move(formed.calculationListing);
      outcome.result = std::move(formed.derivative);
      outcome.listing = std::move(formed.derivativeListing);
      // When the calculation itself failed there is no derivative listing, and this flag keeps the
      // "Differentiation Stack:" heading out of the plain text. The exit status follows
      // formed.failure instead.
      outcome.differentiated = formed.calculationFailure == 0;
      failure = formed.failure;
      break;
    }
    case Command::kEval: {
      double value = 0;
      failure = settings.at ? EvaluateAtX(outcome.input, *settings.at, 32, value)
                            : EvaluateAt(outcome.input, value);
      // The value is stored only on success, so a failed evaluation leaves it empty and shows as
      // null in JSON. An infinite or undefined value without a failure code still counts as
      // success.
      if (failure < 0) {
        outcome.result = ErrorText(failure);
      } else {
        outcome.value = value;
        outcome.result = RoundTripText(value);
      }
      break;
    }
    case Command::kSimplify:
      outcome.result = outcome.input;
      SimplifyResult(outcome.result);
      break;
  }
  outcome.failed = failure < 0;
  return outcome;
}

// The result line always comes first, so the output without --steps is the beginning of the output
// with it. For diff the calculation's part precedes the derivative's listing, in the order in
// which they were formed.
std::string PlainText(const Settings& settings, const Outcome& outcome) {
  std::string text = outcome.result + "\n";
  if (!settings.steps) {
    return text;
  }
  if (outcome.calculation) {
    if (settings.command == Command::kDiff) {
      text += "Calculation: " + *outcome.calculation + "\n";
    }
    text += "Calculation Stack:\n" + TerminalLines(outcome.calculationListing);
  }
  // A text that is no expression was never calculated: it has no listing to show.
  if (settings.command == Command::kCalc && !outcome.position) {
    text += "Calculation Stack:\n" + TerminalLines(outcome.listing);
  } else if (outcome.differentiated) {
    text += "Differentiation Stack:\n" + TerminalLines(outcome.listing);
  }
  return text;
}

std::string JsonText(const Settings& settings, const Outcome& outcome) {
  QJsonObject object;
  object.insert("input", Utf8(outcome.input));
  object.insert("result", Utf8(outcome.result));
  object.insert("listing", Utf8(outcome.listing));
  object.insert("failed", outcome.failed);
  if (outcome.calculation) {
    object.insert("calculation", Utf8(*outcome.calculation));
    object.insert("calculationListing", Utf8(outcome.calculationListing));
  }
  if (settings.command == Command::kEval) {
    // JSON has no notation for infinity or NaN, so such a value becomes null as well; "result"
    // still holds its text.
    object.insert("value", outcome.value && std::isfinite(*outcome.value)
                               ? QJsonValue(*outcome.value)
                               : QJsonValue(QJsonValue::Null));
  }
  if (outcome.position) {
    object.insert("position", static_cast<qint64>(*outcome.position));
  }
  // The compact form adds no line breaks and writes those inside strings as escapes, so a listing
  // of many lines still gives one line of output.
  const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
  return std::string(line.constData(), static_cast<std::size_t>(line.size())) + "\n";
}

// Writes by length and without a format, so a "%" or a zero byte in an expression goes out
// unchanged.
void Write(std::string_view text, std::FILE* stream = stdout) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// Returns the status so that callers can leave with it directly. The message goes to standard
// error, which keeps standard output free for results.
int UsageError(const std::string& message) {
  Write("dervala: " + message + "\nTry 'dervala --help' for more information.\n", stderr);
  return kUsageError;
}

// Options go to QCommandLineParser; expressions keep their bytes as given. Every
// argument that starts with a single "-" (a signed expression such as -x^2) is an
// expression, except the short options -h, -? and -v and "-" itself (standard input).
struct SplitArguments {
  QStringList options;
  std::vector<std::string> words;
};

// Sorts the arguments without changing their order within each list. For "eval -x^2 --at -1.5" the
// options become "dervala", "--at", "-1.5" and the words "eval", "-x^2".
SplitArguments Split(int argc, char* argv[]) {
  SplitArguments split;
  // The parser takes the first entry for the program name and skips it; without it the first real
  // option would be lost.
  split.options << QStringLiteral("dervala");
  bool onlyWords = false;
  for (int k = 1; k < argc; ++k) {
    const std::string_view argument = argv[k];
    if (onlyWords) {
      split.words.emplace_back(argument);
    } else if (argument == "--") {
      // The separator itself is dropped. A second "--" after it is an ordinary word.
      onlyWords = true;
    } else if (argument.starts_with("--") || argument == "-h" || argument == "-?" ||
               argument == "-v") {
      split.options << QString::fromLocal8Bit(argv[k]);
      // The value is taken along here, since "-1.5" on its own would be sorted among the
      // expressions. As the last argument, "--at" goes alone and the parser reports the missing
      // value; "--at=2" is one argument and needs no such step.
      if (argument == "--at" && k + 1 < argc) {
        split.options << QString::fromLocal8Bit(argv[++k]);
      }
    } else {
      split.words.emplace_back(argument);
    }
  }
  return split;
}

}  // namespace

int RunCommandLine(int argc, char* argv[]) {
  if (argc > 1 && std::string_view(argv[1]) == "plot") {
    return RunPlotCommand(argc, argv);
  }
  SplitArguments split = Split(argc, argv);

  // The application object only sees the program name, so that Qt takes none of the
  // expressions for its own options.
  int applicationArgc = 1;
  QCoreApplication application(applicationArgc, argv);
  QCoreApplication::setApplicationName("dervala");
  QCoreApplication::setApplicationVersion(DERVALA_VERSION);

  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromUtf8(kDescription.data(),
                                                     static_cast<qsizetype>(kDescription.size())));
  const QCommandLineOption helpOption = parser.addHelpOption();
  const QCommandLineOption versionOption = parser.addVersionOption();
  const QCommandLineOption stepsOption("steps", "Print the listing after each result (calc, diff).");
  const QCommandLineOption jsonOption("json", "One JSON object per input, on one line.");
  const QCommandLineOption noSimplifyOption(
      "no-simplify", "Leave results as formed, without the clean-up (calc, diff).");
  const QCommandLineOption noCalculateOption(
      "no-calculate", "Differentiate the text as given, not its calculated form (diff).");
  const QCommandLineOption atOption(
      "at", "Evaluate with x = X, a number such as -1.5, 2e-3 or pi (eval).", "X");
  parser.addOptions({stepsOption, jsonOption, noSimplifyOption, noCalculateOption, atOption});
  parser.addPositionalArgument("command", "calc, diff, eval, simplify or plot.");
  parser.addPositionalArgument("expressions", "The expressions, or - for standard input.",
                               "EXPR...");

  // Unlike process(), parse() does not end the program on an error, so a wrong option can return
  // status 2 from here. It also leaves help and version to the code below.
  if (!parser.parse(split.options)) {
    return UsageError(parser.errorText().toStdString());
  }
  if (parser.isSet(helpOption) || parser.isSet("help-all")) {
    Write(parser.helpText().toStdString());
    return kSuccess;
  }
  if (parser.isSet(versionOption)) {
    Write("dervala " DERVALA_VERSION "\n");
    return kSuccess;
  }
  // Comes after help and version, which are valid without a command.
  if (split.words.empty()) {
    return UsageError("no command given");
  }
  const std::optional<Command> command = CommandNamed(split.words.front());
  if (!command) {
    // Reached when something precedes the name, as in "dervala --json plot x".
    if (split.words.front() == "plot") {
      return UsageError("plot must come first: dervala plot EXPR --output FILE");
    }
    return UsageError("unknown command '" + split.words.front() + "'");
  }
  // From here on the words are inputs only.
  split.words.erase(split.words.begin());
  if (split.words.empty()) {
    return UsageError("no expression given");
  }

  Settings settings;
  settings.command = *command;
  settings.steps = parser.isSet(stepsOption);
  settings.json = parser.isSet(jsonOption);
  settings.simplify = !parser.isSet(noSimplifyOption);
  settings.calculate = !parser.isSet(noCalculateOption);
  // An option that does not fit the command is refused before any input is handled, so a usage
  // error never follows partial results.
  const bool listings = *command == Command::kCalc || *command == Command::kDiff;
  if (settings.steps && !listings) {
    return UsageError("--steps applies to calc and diff only");
  }
  if (!settings.simplify && !listings) {
    return UsageError("--no-simplify applies to calc and diff only");
  }
  if (!settings.calculate && *command != Command::kDiff) {
    return UsageError("--no-calculate applies to diff only");
  }
  if (parser.isSet(atOption)) {
    if (*command != Command::kEval) {
      return UsageError("--at applies to eval only");
    }
    // Lowered so that "PI" and "2E-3" pass the check, which knows lower-case letters only.
    const std::string at = parser.value(atOption).toLower().toStdString();
    if (!IsNumberArgument(at)) {
      return UsageError("--at needs a number, not '" + parser.value(atOption).toStdString() + "'");
    }
    const double x = ReadNumber(at);
    // A text of the right form can still lie beyond the range of a double.
    if (!std::isfinite(x)) {
      return UsageError("--at needs a finite number, not '" + at + "'");
    }
    settings.at = x;
  }

  bool anyFailed = false;
  bool first = true;
  const auto handle = [&](std::string input) {
    const Outcome outcome = Run(settings, std::move(input));
    anyFailed = anyFailed || outcome.failed;
    if (settings.json) {
      Write(JsonText(settings, outcome));
    } else {
      // The blank line goes before every input but the first, so none trails the output. JSON
      // objects and results without listings follow each other directly.
      if (settings.steps && !first) {
        Write("\n");
      }
      Write(PlainText(settings, outcome));
    }
    first = false;
    // Flushed after each input, so that a program feeding lines through a pipe gets each answer
    // before it has to send the next line.
    std::fflush(stdout);
  };
  for (std::string& word : split.words) {
    // Split passes "-" on as a word even after "--", so it means standard input there too.
    if (word != "-") {
      handle(std::move(word));
      continue;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
      // getline removes only the "\n". A "\r" left from a "\r\n" line end would become part of the
      // expression and make an empty line look filled.
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      handle(line);
    }
    // Reading to the end leaves the stream in a failed state, in which a later "-" among the words
    // could not read at all.
    std::cin.clear();
  }
  return anyFailed ? kSomeInputFailed : kSuccess;
}

}  // namespace dervala
