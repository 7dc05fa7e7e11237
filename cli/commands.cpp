/*
 * Turns a command line into checked settings, and writes the help, from two tables: one of the
 * commands and one of the options. ParseArguments is the way in: it splits the arguments into
 * options and words, takes the first word as the command, lets the CLI11 parser read the options
 * that command knows, and then tests counts, applicability, required options and values, ending at
 * the first error. The option table points at the fields of Settings that each option fills, so
 * the parsing code names almost none of them. Its order matters too, because the value checks run
 * in that order and some build on the results of earlier ones. Names, usage lines, messages and
 * most of the option help are derived from the same tables, while the long middle part of the help
 * is fixed text.
 */
#include "commands.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "analysis/analysis.h"
#include "differentiate/differentiate.h"
#include "language/language.h"
#include "plot_request.h"

namespace dervala {
namespace {

// Joining Command values with | gives a Commands set, and these sets are what the option table
// uses to say where an option applies. A command added to one of them gains the options declared
// with that set, and CommandList then names it in their messages and help.
constexpr Commands kListingCommands = Command::kCalc | Command::kDiff;
// Part of kTextCommands, and so of the option group that the text commands share. --explain and
// --param are declared for this set as a whole.
constexpr Commands kAnalysisCommands = Command::kPoints | Command::kTangent | Command::kIntersect;
// Also part of kTextCommands. Of the three, table alone lacks --explain and --latex, so the option
// table names sketch and taylor there instead of using this set.
constexpr Commands kSketchCommands = Command::kSketch | Command::kTaylor | Command::kTable;
// The commands that work on expression texts and print their results.
constexpr Commands kTextCommands =
    kListingCommands | Command::kEval | Command::kSimplify | kAnalysisCommands | kSketchCommands;
// The commands that take --from and --to. tangent and taylor are absent because they work at one
// point, given with --at. Membership only permits the two options; whether they must be given is
// said by requiredBy, which leaves sketch out.
constexpr Commands kRangeCommands =
    Command::kPoints | Command::kIntersect | Command::kSketch | Command::kTable;
// Adds plot, which otherwise has options of its own. --help and --version are declared for this
// set so that they are known whichever option group ParseArguments picks.
constexpr Commands kEveryCommand = kTextCommands | Command::kPlot;

// One entry of the command table. The two counts are read by ParseArguments only, and they exclude
// each other in use: an entry sets `expressions` for a fixed count or `mostExpressions` for an
// upper bound, and leaves both at 0 when one or more will do.
struct CommandDeclaration {
  // DeclarationOf searches by this value and CommandNamed by the name, so both have to be unique
  // in the table.
  Command command;
  std::string_view name;
  // Also the tail of the usage line that UsageLine builds, so it reads on directly after the name:
  // "dervala tangent EXPR... --at X".
  std::string_view synopsis;  // what follows the name in the help
  // The help's lines for it, each ending in "\n".
  std::string_view description;
  // ParseArguments compares this with 1 and with 2 explicitly, each with its own message. Any
  // other fixed count would need a test of its own there, or it would pass as "at least one".
  int expressions = 0;  // exactly this many EXPR, or 0 for at least one
  // At most this many EXPRs, and at least one; 0 for no bound.
  std::size_t mostExpressions = 0;
};

// The order here is the order of the commands in the help and in the lists that CommandList
// writes, whatever order a set was joined in. Each value of Command needs an entry, since
// DeclarationOf relies on finding one, and each description has to end in "\n", since HelpText
// cuts it line by line at that character.
constexpr std::array kCommandDeclarations = {
    CommandDeclaration{Command::kCalc, "calc", "EXPR...",
                       "the calculated form: numeric parts folded, the rest kept\n"},
    CommandDeclaration{Command::kDiff, "diff", "EXPR...",
                       "the derivative, as the Differentiate button forms it: the\n"
                       "calculated form first, then its derivative; when the\n"
                       "calculation fails, its message instead of a derivative\n"},
    CommandDeclaration{Command::kEval, "eval", "EXPR... [--at X]",
                       "the value; with --at, x is replaced by X as the plot does\n"
                       "(32 decimals, a negative number in brackets); the value is\n"
                       "printed in the shortest form that reads back exactly\n"},
    CommandDeclaration{Command::kSimplify, "simplify", "TEXT...",
                       "the clean-up of a result text, as given\n"},
    CommandDeclaration{Command::kPlot, "plot",
                       "EXPR... [--derivative] [--modern] --output FILE.png|FILE.svg [--size WxH]",
                       "draws the expression (and its derivative) into a file; with\n"
                       "--modern in the window's modern drawing. Up to 16 EXPRs are\n"
                       "drawn side by side, each in its colour, named in the legend\n",
                       0, kMaxPlotFunctions},
    CommandDeclaration{Command::kPoints, "points", "EXPR... --from A --to B",
                       "the roots, minima, maxima and inflection points in\n"
                       "[A, B], and the poles, jumps and holes, found from the\n"
                       "exact derivatives: one a line, its kind, x and f(x)\n"},
    CommandDeclaration{Command::kTangent, "tangent", "EXPR... --at X",
                       "the tangent at x = X, y = f(X) + f'(X)(x - X) from the\n"
                       "exact derivative, written as \"y = 2*x - 1\"\n"},
    CommandDeclaration{Command::kIntersect, "intersect", "F G --from A --to B",
                       "where the curves of F and G meet in [A, B]: the roots\n"
                       "of F - G, found as points finds roots, one a line:\n"
                       "\"intersection x = 1, y = 1\", \"touch x = 1, y = 1\"\n",
                       2},
    CommandDeclaration{Command::kSketch, "sketch", "EXPR... [--from A --to B]",
                       "the curve sketch: domain, symmetry and period, intercepts,\n"
                       "asymptotes, sign tables of f' and f'', extrema, inflection\n"
                       "points and range, each said to be found from the tree, by\n"
                       "the analysis of the range or numerically\n"},
    CommandDeclaration{Command::kTaylor, "taylor", "EXPR... --at A --order N",
                       "the Taylor polynomial of order N (0 to 8) at x = A, from\n"
                       "the exact derivatives, exact fractions where the values are\n"},
    CommandDeclaration{Command::kTable, "table", "EXPR... --from A --to B --step H",
                       "the values of f, f' and f'' at x = A + k*H up to B, one row\n"
                       "each, a failure as its message; --csv for CSV\n"},
};

// A value's check: writes what the value means into the settings, or returns why it is no
// such value.
using ValueCheck = std::optional<std::string> (*)(Settings&);

// One entry of the option table. The member pointers say where the result goes: a plain flag sets
// `flag`, an option with a value sets `value`, a repeatable one sets `values`, and a flag with an
// optional value sets both `flag` and `value`. ParseOptions registers the entry as a flag whenever
// `flag` is set. The entries are written with designated initialisers, which C++ requires in the
// order of the members here.
struct OptionDeclaration {
  // As the parser takes them, the short name first: "-h,--help". Messages name the last.
  std::string_view names = {};
  // Besides naming the value in the help, this makes TakesValue treat the next argument as the
  // value, and it is the word in the message "--at X is missing". An option with an optional value
  // has a name here too, so the emptiness of this field alone does not tell a flag apart;
  // valueOptional has to be looked at as well.
  std::string_view valueName = {};  // empty for a flag
  // A flag that may be given a value as well, "--explain=all"; then `value` gets it. The
  // next argument is never its value.
  bool valueOptional = false;
  // The help's line, without its full stop; empty when the option is not listed there
  // (a command's synopsis names it).
  std::string_view help = {};
  // Used twice: ParseOptions registers an option only if this set meets the option group of the
  // command, and ParseArguments then refuses a registered option whose set lacks the command
  // itself.
  Commands commands = {};  // the commands it applies to
  // A pointer to a member, not to an object, so that one constant table can serve whichever
  // Settings object is being filled.
  bool Settings::*flag = nullptr;
  std::optional<std::string> Settings::*value = nullptr;
  // An option that may be given again and again: every value, in order.
  std::vector<std::string> Settings::*values = nullptr;
  // Should be a subset of `commands`: a command that requires an option it does not take could
  // never be satisfied, as the option is refused when given and missed when not.
  Commands requiredBy = {};  // the commands that need it
  // Run only for an option that was given, after ParseOptions has stored its text and after the
  // tests for required options. That is why a check may dereference its own text without asking
  // whether it is there, but has to test the text of another option that may be left out.
  ValueCheck check = nullptr;
};

// A sign, then "e", "pi" or a decimal number with an optional exponent, and nothing else.
bool IsNumberArgument(std::string_view text) {
  // The sign is cut off only for the comparison with the two constants, so "-pi" and "+e" are
  // numbers. ReadDecimal further down gets the whole text, sign included.
  std::string_view rest = text;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    rest.remove_prefix(1);
  }
  // Only lower case is compared. CheckNumber lowers the text before it asks, which is what lets
  // "PI" through.
  if (rest == "e" || rest == "pi") {
    return true;
  }
  // The reader also skips white space in front, which an argument may not have.
  double value = 0;
  // The range from '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage
  // return. With the blank these are the white space characters of the C locale, tested here
  // without depending on the current locale.
  const bool blankFirst =
      !text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r'));
  // The reader has to consume the text to its end: for "2x" it stops before the x, the counts
  // differ, and the text is refused. An empty text is excluded by itself, since nothing read out
  // of a length of nothing would otherwise count as a match.
  return !blankFirst && !text.empty() && ReadDecimal(text, value) == text.size();
}

// The finite number that the value of option `name` gives, or why it gives none.
std::optional<std::string> CheckNumber(std::string_view name, const std::string& text,
                                       double& number) {
  // A lowered copy is read, so that "1E5" and "Pi" are accepted, while the message about a
  // malformed number still quotes what was typed.
  std::string lower = text;
  for (char& c : lower) {
    // Only A to Z are changed and other bytes stay as they are, which keeps the result independent
    // of the locale and leaves multi-byte characters intact.
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  // The shape is tested before the value is read, so ReadNumber is never asked about a text with
  // something left over at its end.
  if (!IsNumberArgument(lower)) {
    return std::string(name) + " needs a number, not '" + text + "'";
  }
  const double x = ReadNumber(lower);
  // A text can have the shape of a number and still not give a finite one. Refusing that here is
  // what lets the later range and step checks compare their values without regard to infinities or
  // NaN.
  if (!std::isfinite(x)) {
    return std::string(name) + " needs a finite number, not '" + lower + "'";
  }
  // The target is written on success only; after an error it keeps what it held before.
  number = x;
  return std::nullopt;
}

// Dereferences the text of --at, which is there because a check runs only for an option that was
// given. The number is stored only when the text passed.
std::optional<std::string> CheckAt(Settings& settings) {
  double x = 0;
  std::optional<std::string> error = CheckNumber("--at", *settings.atText, x);
  if (!error) {
    settings.at = x;
  }
  return error;
}

// Runs before CheckTo, which compares against the start of the range that is stored here.
std::optional<std::string> CheckFrom(Settings& settings) {
  // A sketch takes both ends or neither.
  if (settings.command == Command::kSketch && !settings.toText) {
    // The other range commands list --to in requiredBy, so ParseArguments has already reported it
    // for them, in these same words. For sketch the option is not required, and giving --from
    // alone can only be caught here.
    return "--to B is missing";
  }
  // A failed check leaves the start of the range as it was, and its message ends the parsing, so
  // CheckTo does not go on to compare with a stale value.
  return CheckNumber("--from", *settings.fromText, settings.from);
}

// Checked after --from, which is declared before it.
std::optional<std::string> CheckTo(Settings& settings) {
  // Reached with no --from only for sketch, the one range command that does not require it. For
  // that command this is the counterpart of the test in CheckFrom: together they make the two ends
  // come as a pair.
  if (!settings.fromText) {
    return "--from A is missing";
  }
  // The number has to be stored before the comparison below, which reads both ends from the
  // settings.
  if (std::optional<std::string> error = CheckNumber("--to", *settings.toText, settings.to)) {
    return error;
  }
  // Both ends are finite; the width may not be (from -1e308 to 1e308), which the analysis
  // takes.
  if (!(settings.from < settings.to)) {
    // Equal ends are refused as well as reversed ones: --from 2 --to 2 ends here, since 2 < 2 is
    // false.
    return "--from must be less than --to, and the range finite";
  }
  return std::nullopt;
}

// Each NAME=VALUE a parameter of that value, as the engine declares it.
std::optional<std::string> CheckParameters(Settings& settings) {
  // The texts come in the order given on the command line, and the first bad one ends the check.
  // Parameters declared before it stay in the settings, which matters little because the error
  // ends the parsing.
  for (const std::string& declaration : settings.parameterTexts) {
    // Only the first "=" separates name and value. "a=2" splits into "a" and "2", while "a=2=3"
    // gives the value text "2=3", which CheckNumber refuses.
    const std::size_t equals = declaration.find('=');
    // Position 0 means that there is nothing before the sign, so "=2" is refused here with the
    // text as typed, before an empty name can reach Declare.
    if (equals == std::string::npos || equals == 0) {
      return "--param needs NAME=VALUE, not '" + declaration + "'";
    }
    const std::string name = declaration.substr(0, equals);
    double value = 0;
    // The name is made part of the option's name, so that the message says which of several
    // parameters is wrong: "--param a needs a number, not 'z'".
    if (std::optional<std::string> error =
            CheckNumber("--param " + name, declaration.substr(equals + 1), value)) {
      return error;
    }
    // Whether the name may be used is left to Declare. A negative code is its refusal, which
    // ParameterErrorText puts into words; zero and above count as accepted.
    if (const int code = settings.parameters.Declare(name, value); code < 0) {
      return "--param: " + ParameterErrorText(code, name);
    }
  }
  return std::nullopt;
}

// Depends on settings.command, which ParseArguments sets before it runs the checks: --order means
// the order of a derivative for diff and the degree of the polynomial for taylor, with different
// bounds.
std::optional<std::string> CheckOrder(Settings& settings) {
  const std::string& text = *settings.orderText;
  int order = 0;
  // A Taylor polynomial of order 0 is the value at the point.
  const int lowest = settings.command == Command::kTaylor ? 0 : 1;
  // Each command has a constant of its own for the upper bound, and the message below is built
  // from the bounds chosen here, so it stays right when one of them changes. The option's help and
  // the long help text spell the bounds out and have to be changed by hand.
  const int highest = settings.command == Command::kTaylor ? kMaxTaylorOrder : kMaxDerivativeOrder;
  // from_chars skips no white space and takes no plus sign, so " 3" and "+3" are refused. For
  // "2.5" it stops at the point, short of the end, and a number too large for an int comes back as
  // an error. "-1" is read as a number and then fails the lower bound.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), order);
  if (error != std::errc{} || end != text.data() + text.size() || order < lowest ||
      order > highest) {
    return "--order needs a whole number from " + std::to_string(lowest) + " to " +
           std::to_string(highest) + ", not '" + text + "'";
  }
  // Set only after every part of the test has passed, so a refused text does not change the order
  // held in the settings.
  settings.order = order;
  return std::nullopt;
}

// Checked after --from and --to, which are declared before it.
std::optional<std::string> CheckStep(Settings& settings) {
  // Stores the step as it checks it; the sign test and the row count below both use the stored
  // number.
  if (std::optional<std::string> error = CheckNumber("--step", *settings.stepText, settings.step)) {
    return error;
  }
  // A step of 0 would never leave the start of the range and a negative one would move away from
  // its end, so both are refused before the rows are counted.
  if (!(settings.step > 0)) {
    return "--step must be above 0";
  }
  // Needs both ends of the range already checked and stored, which the place of --step after
  // --from and --to in the option table ensures. The count gets the numbers and the texts they
  // were read from. table requires --from and --to, so their texts are present whenever this check
  // runs.
  const std::size_t rows = TableRowCount({.function = {},
                                          .from = settings.from,
                                          .to = settings.to,
                                          .step = settings.step,
                                          .fromText = settings.fromText.value_or(""),
                                          .toText = settings.toText.value_or(""),
                                          .stepText = *settings.stepText});
  // Refused here as a usage error, before any value of the table is worked out. The limit is
  // spelled out in the message, and again in the help text, so both have to follow the constant if
  // it changes.
  if (rows > kMaxTableRows) {
    return "--step gives more than 100,000 rows from --from to --to; take a larger step";
  }
  return std::nullopt;
}

// The parser has set all flags before the first check runs, so the order of --csv and --json on
// the command line makes no difference. One check is enough for the pair, as table is the only
// command that takes --csv.
std::optional<std::string> CheckCsv(Settings& settings) {
  if (settings.json) {
    return "--csv and --json exclude each other";
  }
  return std::nullopt;
}

// The format follows from the ending of the file name, so a name without a known ending is refused
// before anything is drawn. Whether the file can be written is not tested here.
std::optional<std::string> CheckOutput(Settings& settings) {
  if (!PlotFileFormatOf(*settings.output)) {
    return "the output file must end in .png or .svg";
  }
  return std::nullopt;
}

// Width and height of 1 to 6 digits each, each a plot's side.
std::optional<std::string> CheckSize(Settings& settings) {
  // A view into the text held by the settings; it stays valid because the text is not changed
  // while this check runs.
  const std::string_view size = *settings.sizeText;
  const std::size_t times = size.find('x');
  // Reads one side and stores it directly in the settings. The target may have been written
  // although the side is then refused as too large or followed by other characters, which is
  // harmless only because the caller turns that into an error.
  const auto side = [&](std::string_view digits, int& value) {
    if (digits.empty() || digits.size() > 6) {
      return false;
    }
    // The whole part has to be digits of one number. In "800x600x2" the second part is "600x2",
    // reading stops at the x, and the size is refused.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc{} && end == digits.data() + digits.size() && IsPlotSide(value);
  };
  // The test for a missing "x" has to come first. Without it both substr calls would return the
  // whole text, since npos + 1 wraps round to 0, and --size 500 would pass as 500 by 500. With
  // "800x600" the x is at 3, which gives "800" and "600".
  if (times == std::string_view::npos || !side(size.substr(0, times), settings.width) ||
      !side(size.substr(times + 1), settings.height)) {
    return "--size must be WxH, each from 1 to " + std::to_string(kLargestPlotSide);
  }
  return std::nullopt;
}

// The value is absent for a bare --explain, which then means the same as --explain=main. This
// relies on ParseOptions storing the absence of a value as such and not as some default text.
std::optional<std::string> CheckExplain(Settings& settings) {
  if (!settings.explainText || *settings.explainText == "main") {
    settings.explainLevel = ExplanationLevel::kMain;
  } else if (*settings.explainText == "all") {
    settings.explainLevel = ExplanationLevel::kAll;
  } else {
    return "--explain takes main or all, not '" + *settings.explainText + "'";
  }
  return std::nullopt;
}

// The order is part of the logic. ParseOptions collects the given options in this order and
// ParseArguments runs their checks in it, so --from has to stand before --to, and both before
// --step. It is also the order of the help, and decides which of several missing options is
// reported. Code elsewhere identifies an option by the address of its entry, so entries must be
// passed by pointer or reference, not copied.
const std::array kOptionDeclarations = {
    OptionDeclaration{.names = "-h,--help",
                      .help = "Displays help on commandline options",
                      .commands = kEveryCommand,
                      .flag = &Settings::help},
    // A second name for the help, which scripts may use.
    OptionDeclaration{.names = "--help-all", .commands = kEveryCommand, .flag = &Settings::help},
    OptionDeclaration{.names = "-v,--version",
                      .help = "Displays version information",
                      .commands = kEveryCommand,
                      .flag = &Settings::version},
    OptionDeclaration{.names = "--steps",
                      .help = "Print the listing after each result",
                      .commands = kListingCommands,
                      .flag = &Settings::steps},
    OptionDeclaration{.names = "--json",
                      .help = "One JSON object per input, on one line",
                      .commands = kTextCommands,
                      .flag = &Settings::json},
    OptionDeclaration{.names = "--no-simplify",
                      .help = "Leave results as formed, without the clean-up",
                      .commands = kListingCommands,
                      .flag = &Settings::noSimplify},
    OptionDeclaration{.names = "--no-calculate",
                      .help = "Differentiate the text as given, not its calculated form",
                      .commands = Command::kDiff,
                      .flag = &Settings::noCalculate},
    OptionDeclaration{
        .names = "--explain",
        .valueName = "LEVEL",
        .valueOptional = true,
        .help = "Explain each step in words after the result; for calc and diff "
                "LEVEL main (the default) tells the rules that carry the work, all "
                "every step",
        .commands = kListingCommands | kAnalysisCommands | Command::kSketch | Command::kTaylor,
        .flag = &Settings::explain,
        .value = &Settings::explainText,
        .check = CheckExplain},
    OptionDeclaration{.names = "--latex",
                      .help = "Print the result as LaTeX",
                      .commands = kListingCommands | Command::kSketch | Command::kTaylor,
                      .flag = &Settings::latex},
    OptionDeclaration{.names = "--tidy",
                      .help = "Print the tidy form after the result: the same function, "
                              "written as short as a careful person writes it",
                      .commands = kListingCommands,
                      .flag = &Settings::tidy},
    OptionDeclaration{.names = "--at",
                      .valueName = "X",
                      .help = "Evaluate with x = X, a number such as -1.5, 2e-3 or pi",
                      .commands = Command::kEval | Command::kTangent | Command::kTaylor,
                      .value = &Settings::atText,
                      .requiredBy = Command::kTangent | Command::kTaylor,
                      .check = CheckAt},
    OptionDeclaration{.names = "--order",
                      .valueName = "N",
                      .help = "The Nth derivative, 1 to 8: each order the derivative of "
                              "the one before, as if typed in again; for taylor the order of "
                              "the polynomial, 0 to 8",
                      .commands = Command::kDiff | Command::kTaylor,
                      .value = &Settings::orderText,
                      .requiredBy = Command::kTaylor,
                      .check = CheckOrder},
    OptionDeclaration{.names = "--from",
                      .valueName = "A",
                      .help = "The start of the range, a number",
                      .commands = kRangeCommands,
                      .value = &Settings::fromText,
                      .requiredBy = Command::kPoints | Command::kIntersect | Command::kTable,
                      .check = CheckFrom},
    OptionDeclaration{.names = "--to",
                      .valueName = "B",
                      .help = "The end of the range, a number above A",
                      .commands = kRangeCommands,
                      .value = &Settings::toText,
                      .requiredBy = Command::kPoints | Command::kIntersect | Command::kTable,
                      .check = CheckTo},
    OptionDeclaration{.names = "--step",
                      .valueName = "H",
                      .help = "The step of the table's x, a number above 0",
                      .commands = Command::kTable,
                      .value = &Settings::stepText,
                      .requiredBy = Command::kTable,
                      .check = CheckStep},
    OptionDeclaration{.names = "--csv",
                      .help = "The table as CSV: a header row, then one row per x",
                      .commands = Command::kTable,
                      .flag = &Settings::csv,
                      .check = CheckCsv},
    OptionDeclaration{
        .names = "--param",
        .valueName = "NAME=VALUE",
        .help = "Declare NAME a parameter with the value VALUE, a number: a "
                "constant, whose derivative is 0 and whose name the results "
                "keep, and whose value stands for it wherever a number is "
                "needed; repeatable, up to 8 names",
        .commands = kListingCommands | Command::kEval | kAnalysisCommands | Command::kPlot,
        .values = &Settings::parameterTexts,
        .check = CheckParameters},
    OptionDeclaration{
        .names = "--derivative", .commands = Command::kPlot, .flag = &Settings::derivative},
    OptionDeclaration{.names = "--modern", .commands = Command::kPlot, .flag = &Settings::modern},
    OptionDeclaration{.names = "--output",
                      .valueName = "FILE",
                      .commands = Command::kPlot,
                      .value = &Settings::output,
                      .requiredBy = Command::kPlot,
                      .check = CheckOutput},
    OptionDeclaration{.names = "--size",
                      .valueName = "WxH",
                      .commands = Command::kPlot,
                      .value = &Settings::sizeText,
                      .check = CheckSize},
};

// The match is exact, with no abbreviations and no folding of case. The pointer leads into the
// constant table and stays valid for the whole run; nullptr means that the word names no command.
const CommandDeclaration* CommandNamed(std::string_view name) {
  for (const CommandDeclaration& declaration : kCommandDeclarations) {
    if (declaration.name == name) {
      return &declaration;
    }
  }
  return nullptr;
}

// Dereferences the search result without comparing it with the end, so it may only be asked about
// commands that have an entry in the table. A new value of Command has to be given one before its
// name or usage line is wanted.
const CommandDeclaration& DeclarationOf(Command command) {
  return *std::find_if(
      kCommandDeclarations.begin(), kCommandDeclarations.end(),
      [&](const CommandDeclaration& declaration) { return declaration.command == command; });
}

// The commands whose options a command knows: `plot` takes options of its own and none of
// the others', which are unknown to it, as its options are to them.
Commands OptionGroup(Command command) {
  // This decides between two messages. `eval x --steps` stays within the text group, so the option
  // is known and is refused later with "--steps applies to calc and diff only"; `plot x --steps`
  // is outside it and gives "Unknown option 'steps'."
  return HasOwnUsage(command) ? Commands(command) : kTextCommands;
}

// "--steps" of "--steps", "--version" of "-v,--version".
std::string_view LongName(std::string_view names) { return names.substr(names.rfind(',') + 1); }

// "calc and diff", "calc, diff and eval", with `last` before the last name.
std::string CommandList(Commands commands, std::string_view last = " and ") {
  // Collected first, because the word before the last name can only be placed once the number of
  // names is known.
  std::vector<std::string_view> names;
  for (const CommandDeclaration& declaration : kCommandDeclarations) {
    // Walking the table rather than the set gives the names in the order of the help.
    if (commands.Holds(declaration.command)) {
      names.push_back(declaration.name);
    }
  }
  std::string list;
  for (std::size_t k = 0; k < names.size(); ++k) {
    // The separator goes in front of each name but the first. For calc, diff and eval it is "",
    // then ", ", then `last`, which makes "calc, diff and eval"; two names get `last` alone and a
    // single name gets none.
    list += k == 0 ? "" : k + 1 == names.size() ? last : ", ";
    list += names[k];
  }
  return list;
}

// The name of an option argument, as messages give it: "--steps=1" is "steps".
std::string OptionName(std::string_view argument) {
  // Expects an argument that starts with "-", as those that Split sorts as options do. Two
  // characters go for "--steps" and one for "-v". Without "=" the search gives npos, and substr
  // then keeps the rest whole.
  argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
  return std::string(argument.substr(0, argument.find('=')));
}

// An option whose value may be the next argument.
bool TakesValue(std::string_view argument) {
  // The whole argument is compared, so "--at=2" does not match: it carries its value already and
  // must not swallow the next argument as well. The command is not known yet at this point, so an
  // option counts whichever command it belongs to.
  return std::any_of(kOptionDeclarations.begin(), kOptionDeclarations.end(),
                     [&](const OptionDeclaration& option) {
                       // Leaving out the options with an optional value is what keeps x^2 an
                       // expression in `diff --explain x^2`.
                       return !option.valueName.empty() && !option.valueOptional &&
                              LongName(option.names) == argument;
                     });
}

// Options go to the option parser; expressions keep their bytes. An argument starting with a
// single "-" (a signed expression such as -x^2) is an expression, but for -h, -?, -v and "-"
// (standard input). The argument after an option that takes a value is its value, joined as
// "--at=VALUE" whatever it looks like.
struct SplitArguments {
  // Each entry is one complete argument, with a value already joined by "=", so ParseOptions never
  // has to look at the entry that follows.
  std::vector<std::string> options;
  // The first is the command and the others are its expressions, in the order given. Options may
  // stand anywhere among them, also before the command.
  std::vector<std::string> words;
};

// Works by the look of each argument alone and reports no errors; whatever is wrong with an option
// is left to ParseOptions. `eval -x^2 --at -1.5` becomes the words "eval" and "-x^2" and the
// option "--at=-1.5".
SplitArguments Split(int argc, char* argv[]) {
  SplitArguments split;
  // Set by the first "--", which is itself dropped. Everything after it is a word, including a
  // further "--" or something that looks like an option.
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
      // Passed on as an option so that it ends in the message about an unknown option instead of
      // being taken for a signed expression.
      split.options.emplace_back(argument);
#endif
    } else if (TakesValue(argument) && k + 1 < argc) {
      // This test stands before the one for "--", so a value that looks like an option is still
      // taken as the value. When nothing follows, the option falls through to the next branch
      // bare, and ParseOptions reports the missing value.
      split.options.push_back(std::string(argument) + "=" + argv[++k]);
    } else if (argument.starts_with("--") || argument == "-h" || argument == "-v") {
      split.options.emplace_back(argument);
    } else {
      // Takes in the command, the expressions, "-" for standard input, and every other argument
      // with a single "-", so "-x^2" needs no quoting against the option parser.
      split.words.emplace_back(argument);
    }
  }
  return split;
}

// The parser's verdict in fixed words: the last option given a value it takes none of
// ("--steps=", "--json=1") or missing its value, else every unknown option. `given` gets each
// declaration the arguments name.
std::optional<std::string> ParseOptions(const std::vector<std::string>& arguments, Commands group,
                                        Settings& settings,
                                        std::vector<const OptionDeclaration*>& given) {
  // A fresh parser is built on each call, holding only the options of the group. It writes the
  // flags straight into the settings while it parses; the other values are copied over at the end.
  CLI::App parser;
  // Removes the help option that CLI11 adds by itself. The table declares --help as an ordinary
  // flag, which would clash with the built-in one, and the program prints its own help.
  parser.set_help_flag();
  // Makes the parser collect what it does not know instead of throwing, so that all unknown
  // options can be named in one message further down.
  parser.allow_extras();
  std::vector<std::pair<const OptionDeclaration*, CLI::Option*>> known;
  for (const OptionDeclaration& option : kOptionDeclarations) {
    // An option that no command of the group takes is not registered at all, which makes it
    // unknown to the parser.
    if ((option.commands & group).Empty()) {
      continue;
    }
    const std::string names(option.names);
    // A flag is bound to its field in the settings, while an option with a value is registered
    // unbound and read after parsing. When an option is repeated, TakeLast keeps the last value,
    // so `--at 1 --at 2` means 2, and TakeAll keeps all of them for --param.
    CLI::Option* parsed =
        option.flag != nullptr
            ? parser.add_flag(names, settings.*option.flag, std::string(option.help))
            : parser.add_option(names)
                  ->description(std::string(option.help))
                  ->multi_option_policy(option.values != nullptr
                                            ? CLI::MultiOptionPolicy::TakeAll
                                            : CLI::MultiOptionPolicy::TakeLast);
    // Links the table entry with the parser's own object. The list keeps the order of the table,
    // on which the order of `given` depends.
    known.emplace_back(&option, parsed);
  }
  std::optional<std::string> valueError;
  std::vector<std::string> rest;
  // The values of the flags that may have one, as the last of each said.
  std::vector<std::pair<const OptionDeclaration*, std::optional<std::string>>> optionalValues;
  // Goes through the arguments before the parser sees them, so that errors about values are worded
  // here, and so that a flag with an optional value reaches the parser as a plain flag.
  for (const std::string& argument : arguments) {
    const std::string name = OptionName(argument);
    // Looked up by the long form only. "-h" is therefore sought as "--h", finds nothing, and
    // passes on unchanged to the parser, which knows the short name.
    const CLI::Option* parsed = parser.get_option_no_throw("--" + name);
    const auto declared = std::find_if(known.begin(), known.end(),
                                       [&](const auto& option) { return option.second == parsed; });
    // Nothing in `known` holds a null pointer, so an unknown name finds no entry and leaves this
    // null; the tests below allow for that.
    const OptionDeclaration* option = declared == known.end() ? nullptr : declared->first;
    const bool mayTakeValue = option != nullptr && option->valueOptional;
    const bool takesValue = option != nullptr && !option->valueName.empty() && !mayTakeValue;
    const std::size_t equals = argument.find('=');
    // The value is taken off and kept aside, and the parser gets only the bare flag. Left in
    // place, "=all" would be read by the parser as the value of a flag, which it expects to be
    // something like true or false.
    if (mayTakeValue && argument.starts_with("--")) {
      std::optional<std::string> value;
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
      }
      const auto earlier = std::find_if(optionalValues.begin(), optionalValues.end(),
                                        [&](const auto& given) { return given.first == option; });
      if (earlier == optionalValues.end()) {
        optionalValues.emplace_back(option, std::move(value));
      } else {
        // The last mention decides even when it has no value: after `--explain=all --explain` the
        // stored value is empty again, and CheckExplain chooses the main level.
        earlier->second = std::move(value);
      }
      rest.push_back("--" + name);
    } else if (takesValue && argument.starts_with("--") && equals == std::string::npos) {
      // Split joins a value whenever an argument follows, so this arises when the option is the
      // last argument.
      valueError = "Missing value after '--" + name + "'.";
    } else if (!takesValue && equals != std::string::npos && parsed != nullptr) {
      // Tested for known options only; "--foo=1" passes on and is reported as unknown by its name.
      // Without this test the parser could accept a form such as "--json=false", since CLI11 lets
      // flags carry a value.
      valueError = "Unexpected value after '--" + name + "'.";
    } else {
      rest.push_back(argument);
    }
  }
  // Comes before the parser runs, so a value error is reported in preference to unknown options,
  // and no flag has been set in the settings by then.
  if (valueError) {
    return valueError;
  }
  // The parser takes its arguments last first.
  std::vector<std::string> reversed(rest.rbegin(), rest.rend());
  try {
    // Sets the bound flags in the settings. What remains to be read from the parser are the
    // counts, the values and the unknown arguments.
    parser.parse(reversed);
  } catch (const CLI::ParseError& error) {
    return std::string(error.what());
  }
  // Each is reduced to its bare name, so "--foo=1" is reported as 'foo'.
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
  // Walks the options in the order of the table, not in that of the command line, which gives
  // `given` the order that the checks in ParseArguments depend on.
  for (const auto& [option, parsed] : known) {
    // The count tells an option that was given from one that was not, which the settings alone
    // would not show for options with defaults.
    if (parsed->count() == 0) {
      continue;
    }
    given.push_back(option);
    if (option->valueOptional) {
      for (const auto& [declared, value] : optionalValues) {
        if (declared == option) {
          // -> binds tighter than .*, so this reads the member pointer from the table entry and
          // applies it to the settings. The value assigned may be absent, which stands for the
          // bare flag.
          settings.*option->value = value;
        }
      }
    } else if (option->value != nullptr) {
      // Yields a single text, the last one given, because of the TakeLast policy the option was
      // registered with.
      settings.*option->value = parsed->as<std::string>();
    } else if (option->values != nullptr) {
      settings.*option->values = parsed->as<std::vector<std::string>>();
    }
  }
  return std::nullopt;
}

// The help's words wrapped to lines of at most 79 characters, the lines after the first
// indented to `column`.
std::string Wrapped(std::string_view words, std::size_t column, std::size_t used) {
  // `used` is the width already taken on the first line by text that the caller has written; it is
  // counted here but not part of the result.
  std::string text;
  std::size_t width = used;
  // True while nothing stands on the current line. It suppresses both the separating blank and the
  // line break, so a word too long for any line is placed on a line by itself instead of causing
  // empty ones.
  bool lineStart = true;
  while (!words.empty()) {
    const std::size_t end = std::min(words.find(' '), words.size());
    const std::string_view word = words.substr(0, end);
    // The last word has no blank after it, and remove_prefix must not be given more than the size,
    // hence the lower of the two.
    words.remove_prefix(std::min(end + 1, words.size()));
    // The 1 is the blank before the word. At width 70 a word of 8 characters still fits, as 70 + 1
    // + 8 is 79, while one of 9 moves to the next line, where the width starts again at `column`.
    // Width is counted in bytes, which equals characters for the ASCII texts of the option table.
    if (!lineStart && width + 1 + word.size() > 79) {
      text += "\n" + std::string(column, ' ');
      width = column;
      lineStart = true;
    }
    if (!lineStart) {
      text += ' ';
      ++width;
    }
    text += word;
    width += word.size();
    lineStart = false;
  }
  return text + "\n";
}

}  // namespace

// Decides two things that belong together: which options a command knows, through OptionGroup, and
// whether a usage error shows the command's own usage line or a pointer to the general help.
bool HasOwnUsage(Command command) { return command == Command::kPlot; }

// The view refers to a string literal in the command table, so it remains valid after the call.
std::string_view CommandName(Command command) { return DeclarationOf(command).name; }

// Built from the same synopsis that the help prints, which keeps the two from drifting apart. For
// kTangent it gives "dervala tangent EXPR... --at X".
std::string UsageLine(Command command) {
  const CommandDeclaration& declaration = DeclarationOf(command);
  return "dervala " + std::string(declaration.name) + " " + std::string(declaration.synopsis);
}

// The order of the tests is the order of precedence of the messages, as the first error returns at
// once: option syntax and unknown options, the command, the number of expressions, options that do
// not apply, options that are missing, and last the values. After an error the settings may be
// partly filled and are not meant to be used.
ParsedArguments ParseArguments(int argc, char* argv[]) {
  ParsedArguments parsed;
  Settings& settings = parsed.settings;
  SplitArguments split = Split(argc, argv);
  const CommandDeclaration* named =
      split.words.empty() ? nullptr : CommandNamed(split.words.front());
  if (named != nullptr) {
    // Set before anything can fail, so that an error found while parsing the options can already
    // be shown with the usage line of the command.
    parsed.command = named->command;
  }
  // Without a known command the options are read as for the text commands, with calc standing for
  // that group. This is what lets `dervala --help` and `dervala --version` work with no command at
  // all.
  const Commands group = OptionGroup(named != nullptr ? named->command : Command::kCalc);
  std::vector<const OptionDeclaration*> given;
  // The assignment is intended, and the inner brackets mark it as such: the message is stored and
  // tested for presence in one step.
  if ((parsed.error = ParseOptions(split.options, group, settings, given))) {
    return parsed;
  }
  // Help and version need neither a command nor expressions, so they return before those tests,
  // and even an unknown command is not reported beside them. settings.command has not been set
  // from the command line at this point.
  if (settings.help || settings.version) {
    return parsed;
  }
  if (split.words.empty()) {
    parsed.error = "no command given";
    return parsed;
  }
  if (named == nullptr) {
    parsed.error = "unknown command '" + split.words.front() + "'";
    return parsed;
  }
  // Has to precede the checks at the end, because CheckFrom and CheckOrder act according to the
  // command.
  settings.command = named->command;
  // Drops the command itself. An expression of "-" is kept as it is and counts as one expression
  // here, whatever standard input may hold.
  settings.expressions.assign(split.words.begin() + 1, split.words.end());
  // Only plot declares an upper bound, so this gives it a message of its own in place of the
  // general one for missing expressions.
  if (named->mostExpressions != 0 && settings.expressions.empty()) {
    parsed.error = "EXPR is missing";
    return parsed;
  }
  if (named->mostExpressions != 0 && settings.expressions.size() > named->mostExpressions) {
    parsed.error = "at most " + std::to_string(named->mostExpressions) + " EXPRs";
    return parsed;
  }
  if (named->expressions == 1 && settings.expressions.size() != 1) {
    parsed.error = settings.expressions.empty() ? "EXPR is missing" : "one EXPR only";
    return parsed;
  }
  // Covers intersect, whose two curves are both needed. An input of "-" counts as one of the two.
  if (named->expressions == 2 && settings.expressions.size() != 2) {
    parsed.error = std::string(named->name) + " needs two expressions, F and G";
    return parsed;
  }
  // Reached with no expressions only by commands that declare neither a fixed count nor a bound.
  if (settings.expressions.empty()) {
    parsed.error = "no expression given";
    return parsed;
  }
  // The options here are known to the group but perhaps not meant for this command, so the message
  // says where the option does belong.
  for (const OptionDeclaration* option : given) {
    if (!option->commands.Holds(settings.command)) {
      parsed.error = std::string(LongName(option->names)) + " applies to " +
                     CommandList(option->commands) + " only";
      return parsed;
    }
  }
  // The loop variable has to be a reference: its address is compared with the pointers in `given`,
  // which lead into the table, and a copy would match none of them. For `tangent x^2` the message
  // is "--at X is missing".
  for (const OptionDeclaration& option : kOptionDeclarations) {
    if (option.requiredBy.Holds(settings.command) &&
        std::find(given.begin(), given.end(), &option) == given.end()) {
      parsed.error =
          std::string(LongName(option.names)) + " " + std::string(option.valueName) + " is missing";
      return parsed;
    }
  }
  // By now each option that was given applies to the command and none that it requires is missing,
  // which the checks build on. They run in the order of the table, so a bad --from is reported
  // before a bad --to, however the two were typed.
  for (const OptionDeclaration* option : given) {
    if (option->check != nullptr) {
      if ((parsed.error = option->check(settings))) {
        return parsed;
      }
    }
  }
  return parsed;
}

// Returns everything after the "Usage:" line, which RunCommandLine writes first with the name the
// program was called by.
std::string HelpText() {
  std::string text =
      "Calculates and differentiates expressions in one variable x.\n"
      "\n"
      "Commands:\n";
  // The descriptions start after this many characters. Their line breaks are fixed in the command
  // table, so a wider column would make the lines longer instead of wrapping them anew.
  constexpr std::size_t kCommandColumn = 22;
  for (const CommandDeclaration& declaration : kCommandDeclarations) {
    std::string line =
        "  " + std::string(declaration.name) + " " + std::string(declaration.synopsis);
    // Pads only if at least two blanks remain before the column. "  calc EXPR..." has 14
    // characters and gets 8 blanks; "  eval EXPR... [--at X]" has 23, so its description starts on
    // the next line.
    line += line.size() + 2 <= kCommandColumn ? std::string(kCommandColumn - line.size(), ' ')
                                              : "\n" + std::string(kCommandColumn, ' ');
    std::string_view lines = declaration.description;
    for (bool first = true; !lines.empty(); first = false) {
      // A description without a final "\n" would make find return npos, and npos + 1 is 0: nothing
      // would be cut off and the loop would not end.
      const std::size_t end = lines.find('\n') + 1;
      // The first line of a description follows the name and synopsis; the later ones are indented
      // to the same column.
      text += (first ? line : std::string(kCommandColumn, ' ')) + std::string(lines.substr(0, end));
      lines.remove_prefix(end);
    }
  }
  // Fixed text that nothing ties to the code: limits such as 100,000 rows, 8 parameter names or
  // the orders 0 to 8, and the messages it quotes, have to be changed here by hand along with the
  // code they describe. Its lines are broken by hand too, and do not go through Wrapped.
  text +=
      "\n"
      "An EXPR of \"-\" reads one expression per line from standard input, every line\n"
      "counting (an empty one calculates to 0); plot reads its one line. An EXPR may\n"
      "start with a sign (-x^2); put \"--\" before expressions that should never be\n"
      "read as options.\n"
      "Operators, loosest first: + -, * /, ^ %; 2^3^2 is (2^3)^2 and -x^2 is (-x)^2.\n"
      "Plot: drag or wheel zooms, middle drag moves; all its keys on the Help page.\n"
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
      "evaluation failed (\"result\" then says why).\n"
      "A text that is no expression (calc, diff, eval) fails with a message that says\n"
      "what is wrong and where; its JSON object adds \"position\", the character at\n"
      "fault counted from 1. A value too large for a number (10^400) fails with\n"
      "\"Overflow\", in eval as in a result, and so does a derivative whose own\n"
      "calculation would fail (the derivative of x/0 with \"Divide by zero\").\n"
      "One length limit holds for every command: a text, or a result, longer than\n"
      "100,000 characters gets \"Expression too long\", so that every result is\n"
      "accepted as input again; eval --at, points, tangent and plot need no written\n"
      "number for x and have values wherever the text's functions do.\n"
      "Where the language reads a text otherwise than a person would (\"3x\" is one\n"
      "name, \"2e-3\" the name 2e and then -3, \"exp(x)\" and \"f(x)\" names, \"sin x\" the\n"
      "name sinx, \"2 3\" the number 23, \"1.2.3\" the number 1.2), a note says so and\n"
      "what to write, one line each on standard error after the result (\"Note at 2:\n"
      "...\"); with --json the object adds \"notes\", an array of objects with\n"
      "\"position\" and \"message\". Notes change no result and no exit status.\n"
      "\n"
      "With --explain each result is followed by \"Explanation:\" and the steps in words,\n"
      "one a line, each two blanks further in than the step it is part of: the rule and\n"
      "what it makes of the expression, the steps below it, then \"= \" and the text the\n"
      "step made. --explain=main, the default, tells the rules that carry the work in\n"
      "plain words (\"product rule: d(x*sin(x)) = x*d(sin(x)) + sin(x)\", \"chain rule\n"
      "with u = x^2\"), brackets, constants and the variable folded into their rule's\n"
      "line, and shows its forms without factors of one and brackets that change\n"
      "nothing. --explain=all tells every step of the walk with the texts the walk wrote\n"
      "(\"product rule: d(x*sin(x)) = x*d(sin(x)) + d(x)*sin(x)\"); \"cleaned up: \" ends\n"
      "it when the clean-up changed the result. diff explains the derivative of the\n"
      "calculated form, which \"Calculation: \" gives first; calc explains the folding of\n"
      "numbers. With --steps the listings come first. In JSON the object adds\n"
      "\"explanation\", an array of every step of the walk whatever the level, objects\n"
      "with \"depth\", \"rule\", \"expression\" and \"derivative\" (diff) or \"result\"\n"
      "(calc), empty when nothing was worked out or when the steps would be longer than\n"
      "10,000,000 characters (which the text says in a line of its own);\n"
      "\"explanationLevel\", \"main\" or \"all\"; and \"explanationText\", the explanation\n"
      "at that level as the engine writes it (lines ending in \"\\r\\n\").\n"
      "With --latex the result is printed as LaTeX, and a result that is no expression\n"
      "(a message) as it is; an explanation is printed as a LaTeX align* environment,\n"
      "one line per step, with the rules' words in \\text{}. Listings stay as they are.\n"
      "A result that LaTeX cannot say (juxtaposed operands such as 2x, a name with\n"
      "digits) fails with \"No LaTeX can be written for\" and the result. In JSON the\n"
      "object adds \"latex\": the LaTeX, or null; with --explain also\n"
      "\"explanationLatex\". \"%\" is written as the remainder (rem) of the operands\n"
      "truncated toward zero (trunc), which keeps the dividend's sign.\n"
      "With --tidy each result is followed by \"Tidy: \" and its tidy form: the same\n"
      "function written as short as a careful person would write it, in this language\n"
      "(numbers folded, factors and powers of one dropped, like terms and factors\n"
      "collected, common factors cancelled, quotients kept as quotients), then in\n"
      "brackets the points where tidying gave it a value that the result lacks\n"
      "(\"x \u2260 0\" for x/x). It is shown only when it agreed with the result at\n"
      "sample points; otherwise the line is left out, but for a result longer than\n"
      "5,000 characters, which gets \"Tidy: withheld (longer than 5,000 characters)\".\n"
      "Inputs are then separated by a blank line. In JSON the object adds \"tidy\"\n"
      "(the form, or null), \"tidyNotes\", \"tidySteps\" (the tidying steps by name,\n"
      "such as \"cancel 2\") and \"tidyWithheld\" (why there is no form, or null).\n"
      "\n"
      "diff --order N differentiates N times, each time the result of the time before,\n"
      "as a user who types it in again gets it; --steps and --explain show the last\n"
      "time, and the JSON object adds \"order\".\n"
      "\n"
      "points samples [A, B] (any finite range) in 1920 columns and follows the sign of\n"
      "f, f' and f'', counting only signs that rounding cannot have made. Each change\n"
      "of sign is narrowed to full precision by Newton steps on the next derivative,\n"
      "guarded by bisection, then judged: where f is continuous, a change of f is a\n"
      "root, of f' a minimum or maximum, of f'' an inflection point; where f is not, it\n"
      "is a pole (|f| grows without bound beside it), a jump (f steps by more than\n"
      "rounding explains) or a hole (f has no value at one point but the same limit\n"
      "from both sides). A root where f touches zero without crossing is found as an\n"
      "extremum where f is 0. Each point is a line:\n"
      "\"root x = 1.4142135623730951, f(x) = 4.440892098500626e-16\",\n"
      "\"pole x = 1.5707963267948966\", \"jump x = 0, f from -1 to 1\",\n"
      "\"hole x = 0, f \u2192 1\"; \"none\" when there is none. Where f, f' or f'' changes\n"
      "sign in more places than the columns can tell apart, the list is incomplete and\n"
      "says so on standard error:\n"
      "\"more sign changes than can be told apart: listed 411; narrow the range\".\n"
      "With --explain each point is followed by how it was found, two blanks in: the\n"
      "text whose sign changed, the samples, the Newton and bisection steps, the\n"
      "verdict. Inputs are separated by a blank line. Its JSON object has \"input\",\n"
      "\"failed\", \"from\", \"to\", \"complete\" (false for an incomplete list) and\n"
      "\"points\", an array of objects with \"kind\", \"x\" and \"value\" (f(x), the limit\n"
      "for a hole, or null for a pole or a jump, which add \"left\" and \"right\", f just\n"
      "beside x), and \"explanation\" with --explain; \"result\" holds the message when\n"
      "it failed, and \"complete\" is left out then.\n"
      "tangent's JSON object has \"input\", \"result\" (the equation or the message),\n"
      "\"failed\", \"point\" ({\"x\", \"y\"}), \"slope\" and \"intercept\", null where the\n"
      "tangent is refused, and \"explanation\" with --explain. Where f jumps, has a pole\n"
      "or has a corner at X, there is no tangent: \"No tangent at x = 0: f jumps there\"\n"
      "(\"... f has a pole there\", \"... f has a corner there\"). Where f' has no value\n"
      "at X but its limits from both sides agree (x*abs(x) at 0), they give the slope;\n"
      "else, where f or f' has no value at X, the tangent is refused with the message\n"
      "(\"Divide by zero\").\n"
      "\n"
      "intersect F G lists where the curves of F and G meet in [A, B]: the roots of\n"
      "h = F - G, each of F and G evaluated as it is, then subtracted, found and judged\n"
      "as points finds and judges roots on h's exact derivatives. One a line:\n"
      "\"intersection x = 1, y = 1\" where they cross (y is F there), \"touch x = 1,\n"
      "y = 1\" where they touch without crossing (h reaches 0 without changing sign, as\n"
      "x^2 and 2*x-1 at 1), \"coincide from x = -1 to x = 1\" where h is 0 within its\n"
      "rounding at every sample of a stretch (F and G cannot be told apart there), and\n"
      "\"none\". Where F or G has no value, or h changes sign across a pole or a jump,\n"
      "they do not meet. A failure is named by its expression (\"G: Syntax error at\n"
      "4: ...\"), and so are the notes on standard error; an incomplete list says so\n"
      "there as points' does. With --explain each point is followed by how it was found:\n"
      "h's text, the search of its root, and f there. An F or G of \"-\" is the next\n"
      "line of standard input. Its JSON object has \"f\", \"g\", \"failed\", \"from\",\n"
      "\"to\", \"complete\" and \"points\", objects with \"kind\" (\"intersection\",\n"
      "\"touch\" or \"coincide\"), \"x\", \"y\", \"value\" (F - G there) and for a\n"
      "stretch \"end\" ({\"x\", \"y\"}); \"result\" and \"position\" for a failure,\n"
      "\"notes\" with \"expression\" (\"F\" or \"G\").\n"
      "\n"
      "--param NAME=VALUE (repeatable, up to 8 names) declares NAME a parameter: a\n"
      "constant. Its derivative is 0 through every rule (the derivative of a*x^2 is\n"
      "a*2*x, the explanation says \"a is a parameter: d(a)/dx = 0\"), the calculated\n"
      "and derived texts keep its name, and its value stands for it wherever a number\n"
      "is needed: eval, points, tangent, intersect, plot and the tidy form's check. A\n"
      "name is a letter, then letters and digits, without x, and not e, pi or a\n"
      "function; VALUE is a number as for --at. JSON adds \"parameters\", the values\n"
      "used ({\"a\": 2}), only when there are some. Without --param every other name\n"
      "is a symbol, whose derivative is a name (d(a)/dx is da/dx).\n"
      "\n"
      "sketch writes the curve sketch, one statement a line: \"Sketched on\" the range\n"
      "(without --from and --to it chooses one: [-10, 10], widened to hold every root\n"
      "and pole of a rational function, narrowed to the domain, or [-T, T] for a\n"
      "period T, and says so), \"Domain\" (\"x \u2260 0\", \"x > 0\", \"x \u2208 (-1, 1)\",\n"
      "\"all x except x = \u03c0/2 + k\u03c0\"), \"Symmetry\" (even, odd, neither or not\n"
      "decided), \"Period\", \"y-intercept\", \"Roots\", \"Vertical asymptotes\" with\n"
      "where f goes on either side, \"As x \u2192 -\u221e\" and \"As x \u2192 \u221e\" with the\n"
      "limits of f, f/x and f - m*x and the horizontal or oblique asymptote,\n"
      "\"Monotonicity\" and \"Convexity\", the sign tables of f' and f'' (one interval a\n"
      "line, two blanks in, with its sign and a sample: \"(1, \u221e): f\u2032 > 0, rising\n"
      "(f\u2032(2) = 9)\"), \"Extrema\" (local or global), \"Inflection points\" and\n"
      "\"Range\". Domain, parity, period and the limits of rational functions come\n"
      "from the tree and hold for all x; points from the analysis of the range, as\n"
      "points finds them; a statement about the range only says \"on [A, B]\". What\n"
      "rests on values along a sequence to 1e300 (a limit, a sign beyond the range)\n"
      "says \"numerically\"; what nothing decides says \"not decided\". --explain adds\n"
      "how each statement was found, two blanks in; --latex writes a LaTeX fragment,\n"
      "ASCII only, with the sign tables as arrays. Its JSON object has \"input\",\n"
      "\"failed\", \"from\", \"to\", \"chosenRange\", \"whole\", \"wholeNumerically\",\n"
      "\"complete\", \"derivative\", \"secondDerivative\", \"domain\", \"symmetry\",\n"
      "\"period\", \"intercepts\", \"asymptotes\", \"monotonicity\", \"convexity\",\n"
      "\"extrema\", \"inflections\" and \"range\" (the README lists their keys).\n"
      "taylor writes T_N(x) = sum of f^(k)(A)(x - A)^k/k! for k = 0 to N, with the\n"
      "exact derivatives of diff --order, in the language: sin(x) at 0 of order 5 is\n"
      "\"x-x^3/6+x^5/120\". Where f or a derivative jumps, has a pole or a corner at\n"
      "A there is none (\"No Taylor polynomial at x = 0: f has a corner there\").\n"
      "--explain gives the table of derivatives at A; JSON has \"result\", \"at\",\n"
      "\"order\" and \"terms\" ({\"order\", \"derivative\", \"value\", \"coefficient\",\n"
      "\"exact\"}).\n"
      "table writes a header and one row per x = A + k*H (at most 100,000 rows), tab\n"
      "between the columns x, f(x), f'(x) and f''(x), a value that fails as its\n"
      "message; --csv separates them by commas. JSON has \"rows\" ({\"x\", \"f\",\n"
      "\"first\", \"second\", null where it fails, and \"fFailure\", \"firstFailure\",\n"
      "\"secondFailure\" with the message}).\n"
      "\n"
      "Exit status: 0 when every input succeeded, 1 when some input failed (its message\n"
      "is still printed), 2 for a usage error.\n"
      "\n"
      "Options:\n";
  // Padding and line breaks follow the same rule as for the commands. "  --no-calculate" has 16
  // characters and just fits with two blanks, while "  --explain[=LEVEL]" has 19 and takes a line
  // of its own.
  constexpr std::size_t kOptionColumn = 18;
  for (const OptionDeclaration& option : kOptionDeclarations) {
    // Passes over --help-all and the options that only plot takes, which are shown in its synopsis
    // among the commands.
    if (option.help.empty()) {
      continue;
    }
    std::string names;
    // Puts a blank after each comma, so "-h,--help" becomes "-h, --help". The lower of the two
    // bounds ends the loop after the last name, where no comma follows.
    for (std::string_view rest = option.names; !rest.empty();) {
      const std::size_t comma = std::min(rest.find(','), rest.size());
      names += (names.empty() ? "" : ", ") + std::string(rest.substr(0, comma));
      rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    // Tested first because such an option has a value name as well. The square brackets with "="
    // show that the value can only be joined on, as in "--explain[=LEVEL]".
    if (option.valueOptional) {
      names += "[=" + std::string(option.valueName) + "]";
    } else if (!option.valueName.empty()) {
      names += " <" + std::string(option.valueName) + ">";
    }
    // A name too long for its column stands on a line of its own.
    std::string line = "  " + names;
    line += line.size() + 2 <= kOptionColumn ? std::string(kOptionColumn - line.size(), ' ')
                                             : "\n" + std::string(kOptionColumn, ' ');
    std::string words(option.help);
    // The commands are listed only when some text command does not take the option. --steps gets "
    // (calc, diff)", while --json, which all of them take, gets nothing. Options of plot alone do
    // not come this far, as they have no help line.
    if ((option.commands & kTextCommands) != kTextCommands) {
      words += " (" + CommandList(option.commands, ", ") + ")";
    }
    // The line ends exactly at the column in both cases, by padding or after a line break, so the
    // width already used is the column itself. The full stop is added here, after the list of
    // commands, which is why the help texts in the table have none.
    text += line + Wrapped(words + ".", kOptionColumn, kOptionColumn);
  }
  // The list of commands is derived from the table, so a new command shows up here once it is part
  // of kEveryCommand. The blanks written by hand after "command" and "expressions" match
  // kOptionColumn.
  text +=
      "\n"
      "Arguments:\n"
      "  command         " +
      Wrapped(CommandList(kEveryCommand, " or ") + ".", kOptionColumn, kOptionColumn) +
      "  expressions     The expressions, or - for standard input.\n";
  return text;
}

}  // namespace dervala
