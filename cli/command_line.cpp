#include "command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "calculate.h"
#include "differentiate.h"
#include "exit_status.h"
#include "explanation.h"
#include "expression_text.h"
#include "json_line.h"
#include "latex.h"
#include "simplify.h"
#include "syntax_check.h"
#include "window_program.h"

namespace dervala {
namespace {

// Large enough for any print, small enough that the image (4 bytes a pixel) stays within
// a few hundred megabytes.
constexpr int kLargestPlotSide = 8192;

enum class Command { kCalc, kDiff, kEval, kSimplify };

struct Settings {
  Command command = Command::kCalc;
  bool steps = false;
  bool json = false;
  bool simplify = true;
  bool calculate = true;
  bool explain = false;
  bool latex = false;
  std::optional<double> at;
};

// What one input gave. `calculation` and its listing are set for diff when it calculates
// first; `value` is set for eval when the evaluation succeeded.
struct Outcome {
  std::string result;
  std::string listing;
  std::optional<std::string> calculation;
  std::string calculationListing;
  std::optional<double> value;
  std::optional<std::size_t> position;  // where a text that is no expression goes wrong
  // With --explain: the steps of calc's calculation or of diff's derivation.
  ExplainedCalculation calculationSteps;
  ExplainedDerivation derivationSteps;
  bool differentiated = false;
  bool failed = false;
};

// Everything after the usage line.
constexpr std::string_view kHelp =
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
    "With --explain each result is followed by \"Explanation:\" and the steps in words,\n"
    "one a line, each two blanks further in than the step it is part of: the rule and\n"
    "what it makes of the expression (\"product rule: d(x*sin(x)) = x*d(sin(x)) +\n"
    "d(x)*sin(x)\"), the steps below it, then \"= \" and the text the step made;\n"
    "\"cleaned up: \" ends it when the clean-up changed the result. diff explains the\n"
    "derivative of the calculated form, which \"Calculation: \" gives first; calc\n"
    "explains the folding of numbers. With --steps the listings come first. In JSON\n"
    "the object adds \"explanation\", an array of objects with \"depth\", \"rule\",\n"
    "\"expression\" and \"derivative\" (diff) or \"result\" (calc), empty when nothing was\n"
    "worked out or when the steps would be longer than 10,000,000 characters (which\n"
    "the text says in a line of its own).\n"
    "With --latex the result is printed as LaTeX, and a result that is no expression\n"
    "(a message) as it is; listings and explanations stay as they are. In JSON the\n"
    "object adds \"latex\": the LaTeX, or null.\n"
    "\n"
    "Exit status: 0 when every input succeeded, 1 when some input failed (its message\n"
    "is still printed), 2 for a usage error.\n"
    "\n"
    "Options:\n"
    "  -h, --help      Displays help on commandline options.\n"
    "  --help-all      Displays help including Qt specific options.\n"
    "  -v, --version   Displays version information.\n"
    "  --steps         Print the listing after each result (calc, diff).\n"
    "  --json          One JSON object per input, on one line.\n"
    "  --no-simplify   Leave results as formed, without the clean-up (calc, diff).\n"
    "  --no-calculate  Differentiate the text as given, not its calculated form\n"
    "                  (diff).\n"
    "  --explain       Explain each step in words after the result (calc, diff).\n"
    "  --latex         Print the result as LaTeX (calc, diff).\n"
    "  --at <X>        Evaluate with x = X, a number such as -1.5, 2e-3 or pi\n"
    "                  (eval).\n"
    "\n"
    "Arguments:\n"
    "  command         calc, diff, eval, simplify or plot.\n"
    "  expressions     The expressions, or - for standard input.\n";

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

// A sign, then "e", "pi" or a decimal number with an optional exponent, and nothing else.
bool IsNumberArgument(std::string_view text) {
  std::string_view rest = text;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    rest.remove_prefix(1);
  }
  if (rest == "e" || rest == "pi") {
    return true;
  }
  // The reader also skips white space in front, which an argument may not have.
  double value = 0;
  const bool blankFirst =
      !text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r'));
  return !blankFirst && !text.empty() && ReadDecimal(text, value) == text.size();
}

// The shortest text that reads back as the same double, whatever the process locale.
std::string RoundTripText(double value) {
  std::array<char, 64> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (error != std::errc{}) {
    return "nan";
  }
  return std::string(buffer.data(), end);
}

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

Outcome Run(const Settings& settings, const std::string& input) {
  Outcome outcome;
  if (settings.command != Command::kSimplify) {
    if (const SyntaxFault fault = CheckSyntax(input); fault.code != 0) {
      outcome.result = SyntaxErrorText(input, fault);
      outcome.position = fault.position;
      outcome.failed = true;
      return outcome;
    }
  }
  // Listings are written only where they are printed.
  const bool listings = settings.steps || settings.json;
  std::string* listing = listings ? &outcome.listing : nullptr;
  // So are explanations.
  ExplainedCalculation* calculationSteps = settings.explain ? &outcome.calculationSteps : nullptr;
  ExplainedDerivation* derivationSteps = settings.explain ? &outcome.derivationSteps : nullptr;
  int failure = 0;
  switch (settings.command) {
    case Command::kCalc:
      outcome.result = Calculate(input, listing, settings.simplify, &failure, calculationSteps);
      break;
    case Command::kDiff: {
      if (!settings.calculate) {
        outcome.result =
            Differentiate(input, listing, settings.simplify, &failure, derivationSteps);
        outcome.differentiated = true;
        break;
      }
      CalculatedDerivative formed =
          CalculateAndDifferentiate(input, settings.simplify, listings, derivationSteps);
      outcome.calculation = std::move(formed.calculation);
      outcome.calculationListing = std::move(formed.calculationListing);
      outcome.result = std::move(formed.derivative);
      outcome.listing = std::move(formed.derivativeListing);
      outcome.differentiated = formed.calculationFailure == 0;
      failure = formed.failure;
      break;
    }
    case Command::kEval: {
      double value = 0;
      failure =
          settings.at ? EvaluateAtX(input, *settings.at, 32, value) : EvaluateAt(input, value);
      if (failure < 0) {
        outcome.result = ErrorText(failure);
      } else {
        outcome.value = value;
        outcome.result = RoundTripText(value);
      }
      break;
    }
    case Command::kSimplify:
      outcome.result = input;
      SimplifyResult(outcome.result);
      break;
  }
  outcome.failed = failure < 0;
  return outcome;
}

// The result as LaTeX, or as it is when it is no expression (a message).
std::optional<std::string> LatexResult(const Outcome& outcome) {
  std::string latex = LatexOf(outcome.result);
  if (latex.empty()) {
    return std::nullopt;
  }
  return latex;
}

std::string PlainText(const Settings& settings, const Outcome& outcome) {
  std::string text =
      (settings.latex ? LatexResult(outcome).value_or(outcome.result) : outcome.result) + "\n";
  // A text that is no expression was never calculated: it has nothing to show.
  const bool calculated = settings.command == Command::kCalc && !outcome.position;
  if (settings.steps) {
    if (outcome.calculation) {
      if (settings.command == Command::kDiff) {
        text += "Calculation: " + *outcome.calculation + "\n";
      }
      text += "Calculation Stack:\n" + TerminalLines(outcome.calculationListing);
    }
    if (calculated) {
      text += "Calculation Stack:\n" + TerminalLines(outcome.listing);
    } else if (outcome.differentiated) {
      text += "Differentiation Stack:\n" + TerminalLines(outcome.listing);
    }
  }
  if (settings.explain) {
    if (outcome.calculation && !settings.steps) {
      text += "Calculation: " + *outcome.calculation + "\n";
    }
    if (calculated) {
      text += "Explanation:\n" +
              TerminalLines(ExplanationText(outcome.calculationSteps, outcome.result));
    } else if (outcome.differentiated) {
      text += "Explanation:\n" +
              TerminalLines(ExplanationText(outcome.derivationSteps, outcome.result));
    }
  }
  return text;
}

const std::string& StepResult(const DerivationStep& step) { return step.derivative; }
const std::string& StepResult(const CalculationStep& step) { return step.result; }

// The steps for JSON: the step's text under `resultKey`.
template <class Explained>
std::vector<JsonLine> JsonSteps(const Explained& explained, std::string_view resultKey) {
  std::vector<JsonLine> steps;
  for (const auto& step : explained.steps) {
    JsonLine& object = steps.emplace_back();
    object.AddInteger("depth", step.depth);
    object.AddText("rule", RuleText(step));
    object.AddText("expression", step.expression);
    object.AddText(resultKey, StepResult(step));
  }
  return steps;
}

std::string JsonText(const Settings& settings, const std::string& input, const Outcome& outcome) {
  JsonLine line;
  line.AddText("input", input);
  line.AddText("result", outcome.result);
  line.AddText("listing", outcome.listing);
  line.AddFlag("failed", outcome.failed);
  if (outcome.calculation) {
    line.AddText("calculation", *outcome.calculation);
    line.AddText("calculationListing", outcome.calculationListing);
  }
  if (settings.command == Command::kEval) {
    line.AddNumber("value", outcome.value);
  }
  if (outcome.position) {
    line.AddInteger("position", static_cast<long long>(*outcome.position));
  }
  if (settings.explain) {
    line.AddObjects("explanation", settings.command == Command::kCalc
                                       ? JsonSteps(outcome.calculationSteps, "result")
                                       : JsonSteps(outcome.derivationSteps, "derivative"));
  }
  if (settings.latex) {
    line.AddTextOrNull("latex", LatexResult(outcome));
  }
  return line.Line();
}

// The lines of standard input, without their "\n" or "\r\n"; a last line without a line
// break counts too. Before it waits for more input, the output written so far is flushed,
// so a program that feeds one line at a time gets each answer at once, while a file is
// answered in large writes.
class StandardInputLines {
 public:
  bool Next(std::string& line) {
    line.clear();
    for (;;) {
      const std::size_t end = m_strBuffer.find('\n', m_nStart);
      if (end != std::string::npos) {
        line.assign(m_strBuffer, m_nStart, end - m_nStart);
        m_nStart = end + 1;
        break;
      }
      if (m_bEnded) {
        if (m_nStart >= m_strBuffer.size()) {
          return false;
        }
        line.assign(m_strBuffer, m_nStart);
        m_nStart = m_strBuffer.size();
        break;
      }
      m_strBuffer.erase(0, m_nStart);
      m_nStart = 0;
      std::fflush(stdout);
      std::array<char, 1 << 16> chunk;
      const auto read = ReadStandardInput(chunk.data(), chunk.size());
      if (read <= 0) {
        m_bEnded = true;
      } else {
        m_strBuffer.append(chunk.data(), static_cast<std::size_t>(read));
      }
    }
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    return true;
  }

 private:
  static long ReadStandardInput(char* buffer, std::size_t size) {
#ifdef _WIN32
    return _read(0, buffer, static_cast<unsigned>(size));
#else
    ssize_t read = 0;
    do {
      read = ::read(0, buffer, size);
    } while (read < 0 && errno == EINTR);
    return static_cast<long>(read);
#endif
  }

  std::string m_strBuffer;
  std::size_t m_nStart = 0;
  bool m_bEnded = false;
};

void Write(std::string_view text, std::FILE* stream = stdout) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

int UsageError(const std::string& message) {
  Write("dervala: " + message + "\nTry 'dervala --help' for more information.\n", stderr);
  return kUsageError;
}

int PlotUsageError(const std::string& message) {
  Write("dervala plot: " + message +
            "\nusage: dervala plot EXPR [--derivative] --output FILE.png|FILE.svg [--size WxH]\n",
        stderr);
  return kUsageError;
}

// Options go to the option parser; expressions keep their bytes as given. Every argument
// that starts with a single "-" (a signed expression such as -x^2) is an expression,
// except the short options -h, -? and -v and "-" itself (standard input). The argument
// after an option that takes a value is its value, whatever it looks like: it is joined
// to the option as "--at=VALUE".
struct SplitArguments {
  std::vector<std::string> options;
  std::vector<std::string> words;
};

constexpr std::array<std::string_view, 3> kValueOptions = {"--at", "--output", "--size"};

SplitArguments Split(int argc, char* argv[]) {
  SplitArguments split;
  bool onlyWords = false;
  for (int k = 1; k < argc; ++k) {
    const std::string_view argument = argv[k];
    if (onlyWords) {
      split.words.emplace_back(argument);
    } else if (argument == "--") {
      onlyWords = true;
    } else if (argument == "-?") {
      // Help, where that is the custom; elsewhere an option the program does not know.
#ifdef _WIN32
      split.options.emplace_back("--help");
#else
      split.options.emplace_back(argument);
#endif
    } else if (std::find(kValueOptions.begin(), kValueOptions.end(), argument) !=
                   kValueOptions.end() &&
               k + 1 < argc) {
      split.options.push_back(std::string(argument) + "=" + argv[++k]);
    } else if (argument.starts_with("--") || argument == "-h" || argument == "-v") {
      split.options.emplace_back(argument);
    } else {
      split.words.emplace_back(argument);
    }
  }
  return split;
}

struct Options {
  bool help = false;
  bool version = false;
  bool steps = false;
  bool json = false;
  bool noSimplify = false;
  bool noCalculate = false;
  bool explain = false;
  bool latex = false;
  bool derivative = false;
  std::optional<std::string> at;
  std::optional<std::string> output;
  std::optional<std::string> size;
};

// The name of an option argument, as messages give it: "--steps=1" is "steps".
std::string OptionName(std::string_view argument) {
  argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
  return std::string(argument.substr(0, argument.find('=')));
}

// The parser's verdict in the words the program has always used: the last option given a
// value it takes none of ("--steps=", "--json=1") or missing its value, else every unknown
// option. `plot` takes options of its own and none of the others'.
std::optional<std::string> ParseOptions(const SplitArguments& split, bool plot, Options& options) {
  CLI::App parser;
  parser.set_help_flag();
  parser.allow_extras();
  std::vector<std::pair<const char*, bool*>> flags = {{"-h,--help,--help-all", &options.help},
                                                      {"-v,--version", &options.version}};
  std::vector<std::pair<std::string, std::optional<std::string>*>> values;
  if (plot) {
    flags.emplace_back("--derivative", &options.derivative);
    values = {{"output", &options.output}, {"size", &options.size}};
  } else {
    flags.insert(flags.end(), {{"--steps", &options.steps},
                               {"--json", &options.json},
                               {"--no-simplify", &options.noSimplify},
                               {"--no-calculate", &options.noCalculate},
                               {"--explain", &options.explain},
                               {"--latex", &options.latex}});
    values = {{"at", &options.at}};
  }
  for (const auto& [names, value] : flags) {
    parser.add_flag(names, *value);
  }
  std::optional<std::string> valueError;
  std::vector<std::string> rest;
  for (const std::string& argument : split.options) {
    const std::string name = OptionName(argument);
    const auto value = std::find_if(values.begin(), values.end(),
                                    [&](const auto& option) { return option.first == name; });
    const std::size_t equals = argument.find('=');
    if (value != values.end() && argument.starts_with("--")) {
      if (equals == std::string::npos) {
        valueError = "Missing value after '--" + name + "'.";
      } else {
        *value->second = argument.substr(equals + 1);
      }
    } else if (equals != std::string::npos && parser.get_option_no_throw("--" + name) != nullptr) {
      valueError = "Unexpected value after '--" + name + "'.";
    } else {
      rest.push_back(argument);
    }
  }
  if (valueError) {
    return valueError;
  }
  // The parser takes its arguments last first.
  std::vector<std::string> reversed(rest.rbegin(), rest.rend());
  try {
    parser.parse(reversed);
  } catch (const CLI::ParseError& error) {
    return std::string(error.what());
  }
  std::vector<std::string> unknown;
  for (const std::string& extra : parser.remaining()) {
    unknown.push_back(OptionName(extra));
  }
  if (unknown.size() == 1) {
    return "Unknown option '" + unknown.front() + "'.";
  }
  if (unknown.size() > 1) {
    std::string message = "Unknown options: ";
    for (std::size_t k = 0; k < unknown.size(); ++k) {
      message += (k > 0 ? ", " : "") + unknown[k];
    }
    return message + ".";
  }
  return std::nullopt;
}

// `dervala plot EXPR [--derivative] --output FILE.png|FILE.svg [--size WxH]`: checked
// here, drawn by the window program, which gets the checked values in a fixed order.
int RunPlot(const std::vector<std::string>& words, const Options& options) {
  if (words.size() != 2) {
    return PlotUsageError(words.size() < 2 ? "EXPR is missing" : "one EXPR only");
  }
  if (!options.output) {
    return PlotUsageError("--output FILE is missing");
  }
  const std::string& path = *options.output;
  const auto endsWith = [&](std::string_view suffix) {
    if (path.size() < suffix.size()) {
      return false;
    }
    for (std::size_t k = 0; k < suffix.size(); ++k) {
      const char c = path[path.size() - suffix.size() + k];
      if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != suffix[k]) {
        return false;
      }
    }
    return true;
  };
  if (!endsWith(".png") && !endsWith(".svg")) {
    return PlotUsageError("the output file must end in .png or .svg");
  }
  // Width and height of 1 to 6 digits each, from 1 to kLargestPlotSide.
  const std::string size = options.size.value_or("800x600");
  const std::size_t times = size.find('x');
  const auto side = [&](std::string_view digits, int& value) {
    if (digits.empty() || digits.size() > 6) {
      return false;
    }
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc{} && end == digits.data() + digits.size() && value >= 1 &&
           value <= kLargestPlotSide;
  };
  int width = 0;
  int height = 0;
  if (times == std::string::npos || !side(std::string_view(size).substr(0, times), width) ||
      !side(std::string_view(size).substr(times + 1), height)) {
    return PlotUsageError("--size must be WxH, each from 1 to " + std::to_string(kLargestPlotSide));
  }
  const std::string& input = words[1];
  // A text that is no expression has nothing to draw: no file is written, so that no
  // picture of a made-up curve stands where the script expects the plot.
  if (const SyntaxFault fault = CheckSyntax(input); fault.code != 0) {
    Write("dervala plot: " + SyntaxErrorText(input, fault) + "\n", stderr);
    return kSomeInputFailed;
  }
  std::fflush(stdout);
  std::vector<std::string> arguments = {"dervala",
                                        "plot",
                                        path,
                                        std::to_string(width),
                                        std::to_string(height),
                                        options.derivative ? "1" : "0",
                                        input};
  std::vector<char*> pointers;
  for (std::string& argument : arguments) {
    pointers.push_back(argument.data());
  }
  pointers.push_back(nullptr);
  return RunWindowProgram(static_cast<int>(arguments.size()), pointers.data());
}

}  // namespace

int RunCommandLine(int argc, char* argv[]) {
#ifdef _WIN32
  // Lines end in "\n" alone, as on every system.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  // Output waits in a large buffer; it is flushed before any wait for input.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  SplitArguments split = Split(argc, argv);
  const bool plot = !split.words.empty() && split.words.front() == "plot";
  Options options;
  if (const std::optional<std::string> error = ParseOptions(split, plot, options)) {
    return plot ? PlotUsageError(*error) : UsageError(*error);
  }
  if (options.help) {
    Write("Usage: " + std::string(argv[0]) + " [options] command EXPR...\n");
    Write(kHelp);
    return kSuccess;
  }
  if (options.version) {
    Write("dervala " DERVALA_VERSION "\n");
    return kSuccess;
  }
  if (split.words.empty()) {
    return UsageError("no command given");
  }
  if (plot) {
    return RunPlot(split.words, options);
  }
  const std::optional<Command> command = CommandNamed(split.words.front());
  if (!command) {
    return UsageError("unknown command '" + split.words.front() + "'");
  }
  split.words.erase(split.words.begin());
  if (split.words.empty()) {
    return UsageError("no expression given");
  }

  Settings settings;
  settings.command = *command;
  settings.steps = options.steps;
  settings.json = options.json;
  settings.simplify = !options.noSimplify;
  settings.calculate = !options.noCalculate;
  settings.explain = options.explain;
  settings.latex = options.latex;
  const bool listings = *command == Command::kCalc || *command == Command::kDiff;
  if (settings.steps && !listings) {
    return UsageError("--steps applies to calc and diff only");
  }
  if (settings.explain && !listings) {
    return UsageError("--explain applies to calc and diff only");
  }
  if (settings.latex && !listings) {
    return UsageError("--latex applies to calc and diff only");
  }
  if (!settings.simplify && !listings) {
    return UsageError("--no-simplify applies to calc and diff only");
  }
  if (!settings.calculate && *command != Command::kDiff) {
    return UsageError("--no-calculate applies to diff only");
  }
  if (options.at) {
    if (*command != Command::kEval) {
      return UsageError("--at applies to eval only");
    }
    std::string at = *options.at;
    for (char& c : at) {
      c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (!IsNumberArgument(at)) {
      return UsageError("--at needs a number, not '" + *options.at + "'");
    }
    const double x = ReadNumber(at);
    if (!std::isfinite(x)) {
      return UsageError("--at needs a finite number, not '" + at + "'");
    }
    settings.at = x;
  }

  bool anyFailed = false;
  bool first = true;
  const auto handle = [&](const std::string& input) {
    const Outcome outcome = Run(settings, input);
    anyFailed = anyFailed || outcome.failed;
    if (settings.json) {
      Write(JsonText(settings, input, outcome));
    } else {
      if ((settings.steps || settings.explain) && !first) {
        Write("\n");
      }
      Write(PlainText(settings, outcome));
    }
    first = false;
  };
  for (const std::string& word : split.words) {
    if (word != "-") {
      handle(word);
      continue;
    }
    StandardInputLines lines;
    std::string line;
    while (lines.Next(line)) {
      handle(line);
    }
  }
  std::fflush(stdout);
  return anyFailed ? kSomeInputFailed : kSuccess;
}

}  // namespace dervala
