#include "command_line.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "analysis_commands.h"
#include "commands.h"
#include "context/context.h"
#include "evaluate/evaluate.h"
#include "expression_commands.h"
#include "language/language.h"
#include "plot_request.h"
#include "sketch_commands.h"
#include "standard_input.h"
#include "window_program.h"

namespace dervala {
namespace {

void Write(std::string_view text, std::FILE* stream = stdout) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// A usage error as the command shows it: with its own usage line, or with a pointer to
// the help.
int UsageError(const std::optional<Command>& command, const std::string& message) {
  if (command && HasOwnUsage(*command)) {
    Write("dervala " + std::string(CommandName(*command)) + ": " + message +
              "\nusage: " + UsageLine(*command) + "\n",
          stderr);
  } else {
    Write("dervala: " + message + "\nTry 'dervala --help' for more information.\n", stderr);
  }
  return kUsageError;
}

// Each parameter as a line of the plot request: "a=2".
std::vector<std::string> ParameterLines(const Parameters& parameters) {
  std::vector<std::string> lines;
  for (const Parameter& parameter : parameters.List()) {
    Parameters one;
    one.Declare(parameter.name, parameter.value);
    lines.push_back(ParametersText(one));
  }
  return lines;
}

// `dervala plot`: checked here, drawn by the window program, which gets the request on its
// standard input.
int RunPlot(const Settings& settings) {
  std::vector<std::string> inputs = settings.expressions;
  // "-" is the one line of standard input, and the one EXPR.
  if (std::find(inputs.begin(), inputs.end(), "-") != inputs.end()) {
    if (inputs.size() != 1) {
      return UsageError(Command::kPlot, "- stands for the one EXPR");
    }
    StandardInputLines lines;
    std::string extra;
    if (!lines.Next(inputs.front())) {
      return UsageError(Command::kPlot, "EXPR is missing");
    }
    if (lines.Next(extra)) {
      return UsageError(Command::kPlot, "one EXPR only");
    }
  }
  // Nothing to draw for a text that is no expression, whose points could fail for its length
  // alone, or that the request cannot carry: no file, so no made-up curve stands in for the plot.
  for (const std::string& input : inputs) {
    if (const SyntaxFault fault = CheckSyntax(input); fault.code != 0) {
      Write("dervala plot: " + SyntaxErrorText(input, fault) + "\n", stderr);
      return kSomeInputFailed;
    }
    if (PointEvaluator(input, 32, DeclaredParameters(settings)).MayBeTooLong()) {
      Write("dervala plot: " + ErrorText(kTooLong) + "\n", stderr);
      return kSomeInputFailed;
    }
  }
  const EncodedPlotRequest request =
      EncodePlotRequest({.output = *settings.output,
                         .width = settings.width,
                         .height = settings.height,
                         .derivative = settings.derivative,
                         .modern = settings.modern,
                         .expression = inputs.front(),
                         .functions = std::vector<std::string>(inputs.begin() + 1, inputs.end()),
                         .parameters = ParameterLines(settings.parameters)});
  if (request.error) {
    Write("dervala plot: " + *request.error + "\n", stderr);
    return kSomeInputFailed;
  }
  for (const std::string& input : inputs) {
    for (const ReadingNote& note : ReadingNotes(input)) {
      Write(ReadingNoteText(note) + "\n", stderr);
    }
  }
  std::fflush(stdout);
  return RunWindowProgram({"plot"}, request.text);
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
  const ParsedArguments parsed = ParseArguments(argc, argv);
  if (parsed.error) {
    return UsageError(parsed.command, *parsed.error);
  }
  const Settings& settings = parsed.settings;
  if (settings.help) {
    Write("Usage: " + std::string(argv[0]) + " [options] command EXPR...\n");
    Write(HelpText());
    return kSuccess;
  }
  if (settings.version) {
    Write("dervala " DERVALA_VERSION "\n");
    return kSuccess;
  }
  switch (settings.command) {
    case Command::kPlot:
      return RunPlot(settings);
    case Command::kPoints:
    case Command::kTangent:
      return RunAnalysisCommand(settings);
    case Command::kSketch:
    case Command::kTaylor:
    case Command::kTable:
      return RunSketchCommand(settings);
    case Command::kIntersect:
      return RunIntersectCommand(settings);
    case Command::kCalc:
    case Command::kDiff:
    case Command::kEval:
    case Command::kSimplify:
      return RunExpressionCommand(settings);
  }
  return kUsageError;
}

}  // namespace dervala
