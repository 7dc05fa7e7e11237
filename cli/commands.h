#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "explain/explain.h"
#include "language/language.h"

// Every command and option of `dervala`, declared once: parsing, value checks, the
// commands each option applies to and the help all come from these declarations.
namespace dervala {

enum class Command : std::uint8_t {
  kCalc,
  kDiff,
  kEval,
  kSimplify,
  kPlot,
  kPoints,
  kTangent,
  kIntersect,
  kSketch,
  kTaylor,
  kTable
};

class Commands {
 public:
  constexpr Commands() = default;
  constexpr Commands(Command command) : m_nBits(Bit(command)) {}  // NOLINT: a set of one
  constexpr Commands operator|(Commands other) const { return Commands(m_nBits | other.m_nBits); }
  constexpr Commands operator&(Commands other) const { return Commands(m_nBits & other.m_nBits); }
  constexpr bool Holds(Command command) const { return (m_nBits & Bit(command)) != 0; }
  constexpr bool Empty() const { return m_nBits == 0; }
  constexpr bool operator==(const Commands&) const = default;

 private:
  constexpr explicit Commands(unsigned bits) : m_nBits(bits) {}
  static constexpr unsigned Bit(Command command) { return 1u << static_cast<unsigned>(command); }
  unsigned m_nBits = 0;
};

constexpr Commands operator|(Command a, Command b) { return Commands(a) | Commands(b); }

// What the arguments ask for: the command, its expressions, and every option as given and,
// once checked, as meant.
struct Settings {
  Command command = Command::kCalc;
  std::vector<std::string> expressions;  // in order; "-" is standard input
  bool help = false;
  bool version = false;
  bool steps = false;
  bool json = false;
  bool noSimplify = false;
  bool noCalculate = false;
  bool explain = false;
  bool latex = false;
  bool tidy = false;
  bool derivative = false;
  bool modern = false;
  bool csv = false;
  // Values as given; the checks write what they mean below.
  std::optional<std::string> atText;
  std::optional<std::string> output;
  std::optional<std::string> sizeText;
  std::optional<std::string> explainText;  // the LEVEL of --explain=LEVEL
  std::optional<std::string> orderText;
  std::optional<std::string> fromText;
  std::optional<std::string> toText;
  std::optional<std::string> stepText;
  std::vector<std::string> parameterTexts;  // each --param NAME=VALUE, in order
  std::optional<double> at;
  ExplanationLevel explainLevel = ExplanationLevel::kMain;
  int width = 800;
  int height = 600;
  std::optional<int> order;  // diff's and taylor's --order, when given
  double from = 0;           // the range of points, intersect, sketch and table
  double to = 0;
  double step = 0;        // table's step
  Parameters parameters;  // as declared by --param
};

// The parameters that --param declared, or null for none: the engine's calls then run as
// they do without any.
inline const Parameters* DeclaredParameters(const Settings& settings) {
  return settings.parameters.Empty() ? nullptr : &settings.parameters;
}

// Whether a command prints its usage line with its errors (as `plot` does) or points to
// --help.
bool HasOwnUsage(Command command);
// "plot"
std::string_view CommandName(Command command);
// "dervala plot EXPR [--derivative] [--modern] --output FILE.png|FILE.svg [--size WxH]"
std::string UsageLine(Command command);

// The settings the arguments ask for, or the usage error's message, with `command` the command
// named (if any) so the error is shown as that command shows it. Help and version are only
// parsed.
struct ParsedArguments {
  Settings settings;
  std::optional<std::string> error;
  std::optional<Command> command;
};
ParsedArguments ParseArguments(int argc, char* argv[]);

// Everything the help prints after its usage line.
std::string HelpText();

}  // namespace dervala
