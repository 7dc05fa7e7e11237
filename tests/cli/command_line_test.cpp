// The command-line mode, run as the user runs it: the program as a subprocess, its
// standard output, standard error and exit status. Standard C++ only, so that the same
// cases run on Linux and, built for Windows, under Wine.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "context/context.h"
#include "decimal_comma_locale.h"
#include "plot_request.h"
#include "program_run.h"

namespace {

using dervala::DecimalCommaLocale;
using dervala::EnvironmentChanges;
using Finished = dervala::FinishedRun;
using Arguments = std::vector<std::string>;
using Json = nlohmann::json;
using Keys = std::vector<std::string>;

// Runs the program once to its end and returns its standard output, standard error and exit
// status. With the defaults, standard input is empty and the environment is unchanged. Two tests
// do not go through here: the one that answers line by line needs the program still running
// between writes, and the plot test starts it from another path.
Finished RunDervala(const Arguments& arguments, std::string input = {},
                    EnvironmentChanges environment = {}) {
  return dervala::RunProgram(DERVALA_PROGRAM, arguments,
                             {.input = std::move(input), .environment = std::move(environment)});
}

// Joins the arguments with one blank between them, so {"calc", "2*pi"} gives "calc 2*pi". Nothing
// is quoted, so the text serves as a label in a failure message and not as a command line to
// paste: an argument that holds blanks, such as "SIN( X )", looks like several.
std::string Joined(const Arguments& arguments) {
  std::string joined;
  for (const std::string& argument : arguments) {
    // The brackets around the choice are needed because + binds tighter than ?:. Without them the
    // first argument would be replaced by "", joined would stay empty, and so would the whole
    // label.
    joined += (joined.empty() ? "" : " ") + argument;
  }
  return joined;
}

// Cuts the output at its newlines and parses each line that is not empty. A line that is no JSON
// object fails the test and still adds an empty object, so the index of an object goes on matching
// the index of its input.
std::vector<Json> JsonLines(const std::string& out) {
  std::vector<Json> objects;
  for (std::size_t start = 0; start < out.size();) {
    // find gives npos when the last line has no newline, and the minimum turns that into the end
    // of the text. For "{}" the end is 2, the line is "{}", the start becomes 3 and the loop
    // stops.
    const std::size_t end = std::min(out.find('\n', start), out.size());
    const std::string line = out.substr(start, end - start);
    // The start moves on before the empty line is skipped; moved after the continue, a blank line
    // would be read again without end.
    start = end + 1;
    if (line.empty()) {
      continue;
    }
    // With false as the third argument, parse returns a discarded value instead of throwing, so a
    // malformed line is reported with its text and the lines after it are still read.
    const Json object = Json::parse(line, nullptr, false);
    EXPECT_FALSE(object.is_discarded()) << line;
    EXPECT_TRUE(object.is_object()) << line;
    // An empty object takes the place of what is no object because the tests look values up by
    // name: on an array that lookup throws, on an empty object it gives null and a comparison that
    // fails.
    objects.push_back(object.is_object() ? object : Json::object());
  }
  return objects;
}

// The names of an object's keys, in order.
Keys KeysOf(const Json& object) {
  Keys keys;
  // nlohmann::json keeps an object's keys sorted by name, whatever order the program printed them
  // in. The lists of keys that the tests expect must therefore be alphabetical, and a new key goes
  // to its place in the alphabet, not to the end.
  for (const auto& [key, value] : object.items()) {
    keys.push_back(key);
  }
  return keys;
}

// Standard error as the program writes `lines`: a text stream on Windows, whose lines end
// in "\r\n" there, while standard output is written as bytes, "\n" on every system.
std::string AsStandardError(std::string lines) {
#ifdef _WIN32
  // Inserting "\r" pushes the newline to at + 1, so the search goes on at at + 2; from at + 1 it
  // would find the same newline for ever. In "a\nb\n" the first newline is at 1, the text becomes
  // "a\r\nb\n", and the next search starts at 3 and finds 4.
  for (std::size_t at = lines.find('\n'); at != std::string::npos; at = lines.find('\n', at + 2)) {
    lines.insert(at, 1, '\r');
  }
#endif
  // On other systems than Windows the text comes back as it was given, so the tests can pass each
  // expected message through here without asking where they run.
  return lines;
}

// A text of `count` copies of `part`.
std::string Repeated(const std::string& part, std::size_t count) {
  // The string constructor that takes a count repeats a single character only, while the callers
  // here repeat pairs such as "x+" and "+x". A count of 0 gives the empty text.
  std::string text;
  for (std::size_t k = 0; k < count; ++k) {
    text += part;
  }
  return text;
}

// One run and what it must give. The input comes last and has a default, so a row that reads
// nothing from standard input ends with its status. The status is 0 when each input has a result
// and 1 when one of them fails; status 2, for a wrong command line, is tested in loops of its own.
struct Case {
  Arguments arguments;
  std::string out;
  int status;
  std::string input = {};
};

// Each case prints exactly its output, with its exit status and nothing on standard error.
void ExpectOutputs(const std::vector<Case>& cases) {
  // The checks are EXPECT and not ASSERT, so one wrong row does not hide the rows after it, and
  // the trace names the row by its arguments. Because standard error must be empty, an input that
  // draws a note, such as 3x^2, cannot be a row here; the test of the notes compares both streams.
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    const Finished finished = RunDervala(c.arguments, c.input);
    EXPECT_EQ(finished.out, c.out);
    EXPECT_EQ(finished.status, c.status);
    EXPECT_EQ(finished.err, "");
  }
}

// Fixes how results are printed: one line per input in the order given, with a failure's message
// in the place of its result. A failure does not stop the inputs after it: "2*pi", "1/0", "e"
// print three lines and end with status 1, although two of the three succeed.
TEST(CommandLine, EachCommandPrintsItsResult) {
  // calc rounds to six decimals and keeps x as a symbol, while eval needs a number and prints as
  // many digits as the double has, so pi shows as 3.141592653589793 there. The value of --at takes
  // the place of x as a unit: 1-x^2 at -3 is 1-(-3)^2 = 1-9 = -8. After "--" nothing is an option,
  // so "--x" is x with two signs that cancel.
  const std::vector<Case> cases = {
      {{"calc", "2*pi"}, "6.283185\n", 0},
      {{"calc", "2*3+x"}, "6+x\n", 0},
      {{"calc", "SIN( X )"}, "sin(x)\n", 0},
      {{"calc", "x^2+1", "--no-simplify"}, "((x^2)+1)\n", 0},
      {{"calc", "1/0"}, "Divide by zero\n", 1},
      {{"calc", "1/0+x"}, "Divide by zero\n", 1},
      {{"calc", "sin(sqrt(-1))"}, "Invalid argument\n", 1},
      {{"calc", "2*pi", "1/0", "e"}, "6.283185\nDivide by zero\n2.718282\n", 1},
      // A signed expression is an expression, not an option.
      {{"calc", "-pi"}, "-3.141593\n", 0},
      {{"calc", "--", "--x"}, "x\n", 0},
      {{"diff", "x^2"}, "2*x\n", 0},
      {{"diff", "x^2", "--no-simplify"}, "2*x^1*1\n", 0},
      {{"diff", "2*3*x"}, "6\n", 0},
      {{"diff", "sign(cos(x))"}, "0\n", 0},
      // The calculation's failure is reported, not differentiated.
      {{"diff", "1/0+x"}, "Divide by zero\n", 1},
      {{"diff", "sin(sqrt(-1))"}, "Invalid argument\n", 1},
      {{"diff", "--no-calculate", "x^2"}, "2*x\n", 0},
      {{"diff", "-"}, "3*x^2\ncos(x)\n", 0, "x^3\nsin(x)\n"},
      {{"eval", "2*0.5"}, "1\n", 0},
      {{"eval", "0.1+0.2"}, "0.30000000000000004\n", 0},
      {{"eval", "1/3"}, "0.3333333333333333\n", 0},
      {{"eval", "2*x"}, "Not numeric\n", 1},
      {{"eval", "sqrt(-4)"}, "Invalid argument\n", 1},
      {{"eval", "1/0"}, "Divide by zero\n", 1},
      // A negative x goes in brackets: a leading sign binds tighter than "^".
      {{"eval", "1+x^2", "--at", "-3"}, "10\n", 0},
      {{"eval", "1-x^2", "--at=-3"}, "-8\n", 0},
      {{"eval", "x", "--at", "pi"}, "3.141592653589793\n", 0},
      {{"eval", "x*1000", "--at", "1.5e-3"}, "1.5\n", 0},
      {{"eval", "x^2", "sqrt(x)", "--at", "-2"}, "4\nInvalid argument\n", 1},
      {{"eval", "x^2", "--at", "3"}, "9\n", 0},
      {{"simplify", "2*x^1*1"}, "2*x\n", 0},
      {{"simplify", "((x))"}, "x\n", 0},
      {{"simplify", "((x))*1"}, "x\n", 0},
      // JSON lines byte for byte, the listings' "\r\n" as the engine writes them.
      {{"diff", "--json", "x^2"},
       R"json({"calculation":"x^2","calculationListing":"^\r\nc(x) = x\r\nc(2) = 2\r\n",)json"
       R"json("failed":false,"input":"x^2","listing":"^\r\nd(x)/dx = 1\r\nd(2)/dx = 0\r\n",)json"
       R"json("result":"2*x"})json"
       "\n",
       0},
      {{"eval", "--json", "sqrt(x)", "--at", "-1"},
       R"json({"failed":true,"input":"sqrt(x)","listing":"","result":"Invalid argument","value":null})json"
       "\n",
       1},
  };
  ExpectOutputs(cases);
}

// Listings end their lines in "\n" on every system, so that scripts read the same bytes.
TEST(CommandLine, StepsPrintTheListingsWithTheirTabs) {
  // The tabs in a listing show depth: for x*sin(x) the two factors stand at the margin below their
  // "*", and the x inside sin(x) one tab further in. For diff the "Calculation:" line gives the
  // form that is then differentiated, so it and its listing are absent with --no-calculate.
  const std::vector<Case> cases = {
      {{"diff", "--steps", "x*sin(x)"},
       "x*cos(x)+sin(x)\nCalculation: x*sin(x)\nCalculation Stack:\n*\nc(x) = x\n"
       "c(sin(x)) = sin(x)\n\tc(x) = x\nDifferentiation Stack:\n*\nd(x)/dx = 1\n"
       "d(sin(x))/dx = 1*cos(x)\n\td(x)/dx = 1\n",
       0},
      {{"calc", "--steps", "x^2"}, "x^2\nCalculation Stack:\n^\nc(x) = x\nc(2) = 2\n", 0},
      {{"diff", "--steps", "sin(cos(x))"},
       "-sin(x)*cos(cos(x))\n"
       "Calculation: sin(cos(x))\n"
       "Calculation Stack:\n"
       "c(sin(cos(x))) = sin(cos(x))\n\tc(cos(x)) = cos(x)\n\t\tc(x) = x\n"
       "Differentiation Stack:\n"
       "d(sin(cos(x)))/dx = 1*-sin(x)*cos(cos(x))\n\td(cos(x))/dx = 1*-sin(x)\n\t\td(x)/dx = 1\n",
       0},
      {{"diff", "--steps", "--no-calculate", "x"}, "1\nDifferentiation Stack:\nd(x)/dx = 1\n", 0},
      // A failed calculation shows its listing and no derivative's.
      {{"diff", "--steps", "1/0"},
       "Divide by zero\nCalculation: Divide by zero\nCalculation Stack:\n/\nc(1) = 1\nc(0) = 0\n",
       1},
      // A text that is no expression has no listing.
      {{"calc", "--steps", "sin(", "x"},
       "Syntax error at 4: \"(\" is not closed\n\nx\nCalculation Stack:\nc(x) = x\n",
       1},
      {{"diff", "--steps", "sin("}, "Syntax error at 4: \"(\" is not closed\n", 1},
      // Inputs are separated by a blank line.
      {{"calc", "--steps", "2", "x"},
       "2\nCalculation Stack:\nc(2) = 2\n\nx\nCalculation Stack:\nc(x) = x\n",
       0},
  };
  // This loop compares the output and the status only; unlike ExpectOutputs it makes no demand on
  // standard error.
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    const Finished finished = RunDervala(c.arguments);
    EXPECT_EQ(finished.out, c.out);
    EXPECT_EQ(finished.status, c.status);
  }
}

// Each input gives one object, failed or not. In calc the listing belongs to the calculation and
// is there even for 1/0. In diff that one moves to calculationListing, and listing is the
// derivative's, which is empty when the calculation failed and there was nothing to differentiate.
TEST(CommandLine, JsonGivesOneObjectPerInputWithTheEngineListing) {
  const Finished calc = RunDervala({"calc", "--json", "x^2", "1/0"});
  EXPECT_EQ(calc.status, 1);
  // The vector is not const, so looking up a key that is absent gives null and a failed
  // comparison. On a const object the same lookup has no defined result.
  std::vector<Json> calcObjects = JsonLines(calc.out);
  // The count is an ASSERT because the lines below index into the vector; with too few objects
  // they would read past its end.
  ASSERT_EQ(calcObjects.size(), 2u);
  // The keys are compared before the first lookup by name. On an object that is not const,
  // operator[] adds a missing key with the value null, so a list of keys taken afterwards could
  // hold names that the program never wrote.
  EXPECT_EQ(KeysOf(calcObjects[0]), (Keys{"failed", "input", "listing", "result"}));
  EXPECT_EQ(calcObjects[0]["input"], "x^2");
  EXPECT_EQ(calcObjects[0]["result"], "x^2");
  // In JSON the listing keeps the engine's "\r\n"; the text output of --steps prints the same
  // lines with "\n".
  EXPECT_EQ(calcObjects[0]["listing"], "^\r\nc(x) = x\r\nc(2) = 2\r\n");
  // Comparing with Json(false) tells false from absent: a key that is not there reads as null, and
  // null is not equal to false.
  EXPECT_EQ(calcObjects[0]["failed"], Json(false));
  EXPECT_EQ(calcObjects[1]["result"], "Divide by zero");
  EXPECT_EQ(calcObjects[1]["listing"], "/\r\nc(1) = 1\r\nc(0) = 0\r\n");
  EXPECT_EQ(calcObjects[1]["failed"], Json(true));

  const Finished diff = RunDervala({"diff", "--json", "sin(x)", "1/0"});
  std::vector<Json> diffObjects = JsonLines(diff.out);
  ASSERT_EQ(diffObjects.size(), 2u);
  EXPECT_EQ(diffObjects[0]["result"], "cos(x)");
  EXPECT_EQ(diffObjects[0]["calculation"], "sin(x)");
  EXPECT_EQ(diffObjects[0]["calculationListing"], "c(sin(x)) = sin(x)\r\n\tc(x) = x\r\n");
  EXPECT_EQ(diffObjects[0]["listing"], "d(sin(x))/dx = 1*cos(x)\r\n\td(x)/dx = 1\r\n");
  EXPECT_EQ(diffObjects[1]["result"], "Divide by zero");
  // The message of the failed calculation is the result, and the derivative's listing is an empty
  // string, not null.
  EXPECT_EQ(diffObjects[1]["listing"], "");
  EXPECT_EQ(diffObjects[1]["failed"], Json(true));

  const Finished noCalculate = RunDervala({"diff", "--json", "--no-calculate", "x"});
  std::vector<Json> noCalculateObjects = JsonLines(noCalculate.out);
  ASSERT_EQ(noCalculateObjects.size(), 1u);
  // contains looks without adding the key. With --no-calculate the key is left out, not set to
  // null, because no calculation was made.
  EXPECT_FALSE(noCalculateObjects[0].contains("calculation"));
}

TEST(CommandLine, JsonValueHasFullPrecisionAndIsNullForAFailure) {
  // The value of --at goes to each of the five inputs, also those without x. 10^400 is beyond the
  // largest double, about 1.8e308, and 0^-1-0^-1 is the difference of two infinities, which is no
  // number; both are reported as "Overflow".
  const Finished eval =
      RunDervala({"eval", "--json", "1/3", "x", "10^400", "x+0.1", "0^-1-0^-1", "--at", "0.2"});
  EXPECT_EQ(eval.status, 1);
  std::vector<Json> objects = JsonLines(eval.out);
  ASSERT_EQ(objects.size(), 5u);
  EXPECT_EQ(objects[0]["value"].get<double>(), 1.0 / 3.0);
  EXPECT_EQ(objects[0]["result"], "0.3333333333333333");
  EXPECT_EQ(objects[1]["value"].get<double>(), 0.2);
  // A value too large for a number, or none at all, fails as the calculation's does.
  for (const std::size_t k : {2u, 4u}) {
    EXPECT_TRUE(objects[k]["value"].is_null());
    EXPECT_EQ(objects[k]["result"], "Overflow");
    EXPECT_EQ(objects[k]["failed"], Json(true));
  }
  // Exact equality is meant here. 0.2 + 0.1 is 0.30000000000000004 as a double, so a value rounded
  // to 0.3 on its way through the JSON text would fail.
  EXPECT_EQ(objects[3]["value"].get<double>(), 0.2 + 0.1);

  const Finished failed = RunDervala({"eval", "--json", "x"});
  std::vector<Json> failedObjects = JsonLines(failed.out);
  ASSERT_EQ(failedObjects.size(), 1u);
  // contains must come before the lookup in the next line, which would itself add a missing
  // "value" as null and so pass whether or not the program wrote the key.
  EXPECT_TRUE(failedObjects[0].contains("value"));
  EXPECT_TRUE(failedObjects[0]["value"].is_null());
  EXPECT_EQ(failedObjects[0]["result"], "Not numeric");
  EXPECT_EQ(failedObjects[0]["failed"], Json(true));
}

// A program that writes one line and waits for its answer must get it before it writes
// the next.
TEST(CommandLine, AnswersEachLineOfStandardInputAsItArrives) {
  // The second line is written only after the answer to the first has been read. A program that
  // kept its output back until the end of its input would pass the tests that hand over the whole
  // input at once, and fail this one.
  dervala::RunningProgram running(DERVALA_PROGRAM, {"diff", "-"});
  ASSERT_TRUE(running.Started());
  // The first pair spells out its type because the element type of the braced list is taken from
  // it; the second pair is a plain braced list and is converted to that type.
  for (const auto& [line, answer] :
       {std::pair<std::string, std::string>{"x^2\n", "2*x\n"}, {"sin(x)\n", "cos(x)\n"}}) {
    ASSERT_TRUE(running.Write(line));
    EXPECT_EQ(running.ReadOutputThrough('\n', 30), answer);
  }
  EXPECT_EQ(running.Finish(30).status, 0);
}

// The commands need no window: they must start without loading any of Qt, whose
// libraries cost more time than the work of a short batch.
TEST(CommandLine, CommandsLoadNoQtLibrary) {
#ifdef _WIN32
  // GTEST_SKIP leaves the test at once, so nothing below it runs on Windows and the test is
  // reported as skipped, not as passed.
  GTEST_SKIP() << "the loader's report of the libraries it loads is Linux's";
#endif
  // With LD_DEBUG set to libs, the Linux loader writes its search for each shared library to
  // standard error. Standard error is therefore not empty in these runs and cannot be compared
  // with "".
  const EnvironmentChanges environment = {{"LD_DEBUG", "libs"}};
  for (const Arguments& arguments : {Arguments{"calc", "1"},
                                     {"diff", "--json", "x^2"},
                                     {"eval", "x", "--at", "2"},
                                     {"simplify", "1*x"},
                                     {"points", "sin(x)", "--from", "-1", "--to", "1"},
                                     {"tangent", "x^2", "--at", "1"}}) {
    SCOPED_TRACE(Joined(arguments));
    const Finished run = RunDervala(arguments, {}, environment);
    EXPECT_EQ(run.status, 0);
    // The loader's report names every library it loads; without it the check proves nothing.
    ASSERT_NE(run.err.find("libc.so"), std::string::npos) << run.err.substr(0, 500);
    // The search is for the common start of the Qt libraries' file names, so it catches whichever
    // of them is loaded, also one pulled in by another library.
    EXPECT_EQ(run.err.find("libQt"), std::string::npos);
  }
}

TEST(CommandLine, DashReadsOneExpressionPerLineFromStandardInput) {
  // A blank line counts as an input and its derivative prints as 0, so the answers stay in step
  // with the lines. The "\r" before a newline is dropped, and the last line counts though no
  // newline ends it: four lines in, four results out.
  const Finished diff = RunDervala({"diff", "-"}, "x^2\n\nsin(x)\r\n1/0");
  EXPECT_EQ(diff.out, "2*x\n0\ncos(x)\nDivide by zero\n");
  EXPECT_EQ(diff.status, 1);

  // A line longer than what one read gives, from the middle of one to the middle of
  // another, comes whole.
  const std::string deep = std::string(40000, '(') + "x" + std::string(40000, ')');
  // The long line has 40,000 + 1 + 40,000 = 80,001 characters. Its brackets cancel to x only if
  // they balance, so a piece lost from one side would show as a syntax error, and the short lines
  // around it show that the reading resumes at the right place.
  const Finished spanning = RunDervala({"calc", "-"}, "1\n" + deep + "\r\n2*3");
  EXPECT_EQ(spanning.out, "1\nx\n6\n");

  // The lines of standard input take the place of "-" among the arguments, here between 2 and 3.
  // The newline after x ends that line and does not start a further, empty input.
  const Finished mixed = RunDervala({"calc", "2", "-", "3"}, "x\n");
  EXPECT_EQ(mixed.out, "2\nx\n3\n");
  EXPECT_EQ(mixed.status, 0);

  const Finished json = RunDervala({"eval", "--json", "-"}, "1+1\n2*x\n");
  std::vector<Json> objects = JsonLines(json.out);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]["value"].get<double>(), 2.0);
  EXPECT_EQ(objects[1]["failed"], Json(true));
  EXPECT_EQ(json.status, 1);
}

TEST(CommandLine, TextThatIsNoExpressionGetsWhereItGoesWrongInsteadOfAResult) {
  const std::vector<Case> cases = {
      {{"calc", "2*/3"}, "Syntax error at 3: \"/\" has nothing on its left\n", 1},
      {{"diff", "sin("}, "Syntax error at 4: \"(\" is not closed\n", 1},
      {{"diff", "--no-calculate", "(x+1)(x-1)"},
       "Syntax error at 6: an operator is missing before \"(\"\n",
       1},
      {{"eval", "3,5*2"},
       "Syntax error at 2: \",\" cannot be used in an expression; the decimal separator is \".\"\n",
       1},
      // The text as typed is checked, not the one with x replaced.
      {{"eval", "x(2)", "--at", "3"},
       "Syntax error at 2: an operator is missing before \"(\"\n",
       1},
      {{"calc", "x^2", "x+", "1"},
       "x^2\nSyntax error at 2: \"+\" has nothing on its right\n1\n",
       1},
      // The clean-up of a text as given checks nothing.
      {{"simplify", "2*/3"}, "2*/3\n", 0},
  };
  ExpectOutputs(cases);

  // Positions refer to the line as typed, leading blanks included: in "  sin()" the closing
  // bracket is character 7. The last line starts with the two bytes of a UTF-8 pi; the message
  // names the character by its code point, as one unit.
  const Finished json = RunDervala({"diff", "--json", "-"}, "x^2\n  sin()\n\xCF\x80*x\n");
  EXPECT_EQ(json.status, 1);
  std::vector<Json> objects = JsonLines(json.out);
  ASSERT_EQ(objects.size(), 3u);
  // The "position" key is written only for a syntax error, so a script can tell by its presence
  // that the text itself was refused and not its calculation.
  EXPECT_FALSE(objects[0].contains("position"));
  EXPECT_EQ(objects[1]["input"], "  sin()");
  EXPECT_EQ(objects[1]["result"], "Syntax error at 7: nothing between \"(\" and \")\"");
  EXPECT_EQ(objects[1]["position"], Json(7));
  EXPECT_EQ(objects[1]["failed"], Json(true));
  EXPECT_EQ(objects[1]["listing"], "");
  EXPECT_FALSE(objects[1].contains("calculation"));
  EXPECT_EQ(objects[2]["result"],
            "Syntax error at 1: \"\xCF\x80\" (U+03C0) cannot be used in an expression");
  EXPECT_EQ(objects[2]["position"], Json(1));

  const Finished eval = RunDervala({"eval", "--json", "x*"});
  std::vector<Json> evalObjects = JsonLines(eval.out);
  ASSERT_EQ(evalObjects.size(), 1u);
  EXPECT_TRUE(evalObjects[0]["value"].is_null());
  // The position is that of the operator that lacks its right side, the "*" at 2, and not of the
  // place behind the text where an operand would have to stand.
  EXPECT_EQ(evalObjects[0]["position"], Json(2));
}

TEST(CommandLine, TooLargeInputGetsAMessageNotACrash) {
  // 60,000 copies of "x+" and a last x make 120,001 characters. They go through standard input
  // because a Windows command line could not hold them. The answer is a message with status 1,
  // like other failures of an expression.
  const std::string longSum = Repeated("x+", 60000) + "x\n";
  const Finished calc = RunDervala({"diff", "--no-calculate", "-"}, longSum);
  EXPECT_EQ(calc.out, "Expression too long\n");
  EXPECT_EQ(calc.status, 1);

  // Depth is tested apart from length: 10,000 brackets on each side of x are 20,001 characters,
  // and this input must still be worked out. The derivative of the bracketed x is 1.
  const std::string deep = Repeated("(", 10000) + "x" + Repeated(")", 10000);
  const Finished nested = RunDervala({"diff", "-"}, deep + "\n");
  EXPECT_EQ(nested.out, "1\n");
  EXPECT_EQ(nested.status, 0);
}

// `dervala plot` hands the window program its request whole: an expression that starts
// like an option, holds "=" or is as long as the engine takes, checked fields and all.
TEST(CommandLine, PlotHandsTheWindowProgramItsRequestWhole) {
  // A sum whose every term counts, of `length` characters.
  const auto sum = [](std::size_t length) { return "x^10" + Repeated("+x", (length - 4) / 2); };
  // The sum starts with the four characters of "x^10" and adds two for each "+x", so an even
  // length is met exactly: for 32,000 there are 15,998 copies, 31,996 + 4 characters. An odd
  // length comes out one short, and a length below 4 would wrap around in the unsigned
  // subtraction.
  const std::string longest = sum(dervala::kMaxExpressionLength);
  // A command line of Windows holds at most 32,767 characters; standard input takes any.
#ifdef _WIN32
  const std::string longestArgument = sum(32'000);
#else
  const std::string longestArgument = longest;
#endif
  // Fields that a row leaves out of its request keep the defaults of PlotRequest. The first row,
  // with only the output and the expression, thus also checks that options not given arrive with
  // their defaults, and the second that 8192x1 is split into width and height.
  const struct {
    Arguments arguments;
    std::string input;
    dervala::PlotRequest request;
  } cases[] = {
      {{"plot", "sin(x)/x", "--output", "a.png"},
       "",
       {.output = "a.png", .expression = "sin(x)/x"}},
      {{"plot", "--derivative", "--modern", "--size", "8192x1", "--output", "a b=c.SVG", "--",
        "-x^2"},
       "",
       {.output = "a b=c.SVG",
        .width = 8192,
        .height = 1,
        .derivative = true,
        .modern = true,
        .expression = "-x^2"}},
      {{"plot", longestArgument, "--output", "long.png"},
       "",
       {.output = "long.png", .expression = longestArgument}},
      {{"plot", "-", "--output", "read.png"},
       longest + "\n",
       {.output = "read.png", .expression = longest}},
  };
  for (const auto& example : cases) {
    // The label is cut to 80 characters because two of the rows carry expressions of many thousand
    // characters, which would bury the failure they belong to. substr takes a shorter text whole.
    SCOPED_TRACE(Joined(example.arguments).substr(0, 80));
    // Started from this path, the command's standard output is the encoded request itself.
    // Decoding it with DecodePlotRequest gives the fields back for comparison, without a picture
    // being needed.
    const Finished run =
        dervala::RunProgram(DERVALA_BESIDE_STAND_IN, example.arguments, {.input = example.input});
    EXPECT_EQ(run.err, "");
    // Both this check and the one on the decoding error stop the test: after a failed run there is
    // no request to decode, and after a failed decoding no fields worth comparing.
    ASSERT_EQ(run.status, 0);
    const dervala::DecodedPlotRequest arrived = dervala::DecodePlotRequest(run.out);
    ASSERT_FALSE(arrived.error) << *arrived.error;
    EXPECT_TRUE(arrived.request == example.request);
  }
}

// A command line that cannot be carried out gives status 2, a message on standard error and
// nothing on standard output. That keeps it apart from an expression that fails, which gives
// status 1 and prints its message as the result.
TEST(CommandLine, UsageErrorsGoToStandardErrorWithStatusTwo) {
  // The rows cover an unknown command, a missing expression, an option the command does not take,
  // and bad values. Values are read more strictly than expressions: --at refuses 1.5.2, while the
  // expression 1.2.3 is read as 1.2 with a note. 1e999 is too large for a double, and a range from
  // 2 to 1 runs backwards.
  const std::vector<Arguments> cases = {
      {"frobnicate"},
      {"bogus"},
      {"calc"},
      {"--json"},
      {"--bogus", "calc", "x"},
      {"calc", "--at", "2", "x"},
      {"eval", "x", "--at"},
      {"eval", "x", "--at", "two"},
      {"eval", "x", "--at", "1.5.2"},
      {"eval", "x", "--at", "1e999"},
      {"simplify", "--steps", "x"},
      {"eval", "--no-simplify", "x"},
      {"calc", "--no-calculate", "x"},
      {"calc", "--order", "2", "x"},
      {"diff", "--order", "9", "x"},
      {"diff", "--order", "1.5", "x"},
      {"points", "x"},
      {"points", "x", "--from", "1"},
      {"points", "x", "--from", "2", "--to", "1"},
      {"points", "x", "--from", "a", "--to", "1"},
      {"diff", "--from", "1", "x"},
      {"tangent", "x"},
      {"tangent", "x", "--at", "y"},
  };
  for (const Arguments& arguments : cases) {
    SCOPED_TRACE(Joined(arguments));
    const Finished finished = RunDervala(arguments);
    EXPECT_EQ(finished.status, 2);
    EXPECT_EQ(finished.out, "");
    // Only the prefix is checked here. The tests of the single options compare their messages word
    // for word.
    EXPECT_NE(finished.err.find("dervala: "), std::string::npos) << finished.err;
  }
}

TEST(CommandLine, HelpAndVersion) {
  const Finished help = RunDervala({"--help"});
  EXPECT_EQ(help.status, 0);
  // The help is checked by fragments, so its other wording may change freely. The two sentences
  // that end in "\n" must also end their line there, so adding words behind them fails the test.
  for (const char* word :
       {"calc EXPR", "diff EXPR", "eval EXPR", "--at", "simplify TEXT",
        "plot EXPR... [--derivative] [--modern] --output FILE.png|FILE.svg [--size WxH]", "--steps",
        "--json", "--no-simplify", "--no-calculate", "Differentiation Stack:", "Exit status",
        // One line each for what the Help page tells more of.
        "Operators, loosest first: + -, * /, ^ %; 2^3^2 is (2^3)^2 and -x^2 is (-x)^2.\n",
        "Plot: drag or wheel zooms, middle drag moves; all its keys on the Help page.\n"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  // The command line loads no Qt, so the help offers none of its options; the old name of
  // the help still answers.
  EXPECT_EQ(help.out.find("Qt"), std::string::npos);
  // The older option must print the same text to the byte, not just a text like it.
  EXPECT_EQ(RunDervala({"--help-all"}).out, help.out);
  const Finished version = RunDervala({"--version"});
  EXPECT_EQ(version.status, 0);
  // The number is written out here, so a change of the program's version needs this line changed
  // with it.
  EXPECT_EQ(version.out, "dervala 1.0.0\n");
}

// Qt sets the process locale from the environment; numbers must still be written and
// read with a decimal point.
TEST(CommandLine, NumbersUseADecimalPointUnderADecimalCommaLocale) {
  // The locale is generated for the test. Where that does not succeed, the test is skipped, since
  // runs without it would pass and show nothing.
  const DecimalCommaLocale locale;
  if (!locale.Available()) {
    GTEST_SKIP() << "could not generate de_DE.UTF-8";
  }
  // LOCPATH tells the C library in which folder to look for locales, and LC_ALL overrides the
  // other locale variables, so settings of the machine the test runs on cannot win.
  const EnvironmentChanges environment = {{"LOCPATH", locale.Folder()},
                                          {"LC_ALL", DecimalCommaLocale::kName}};

  // Reading and writing are both at stake. A conversion that followed the locale would stop at the
  // point and read 2.5 as 2, giving 6 for 2.5*3, and one that printed by it would write 7,5. The
  // empty braces stand for the input, so that the environment reaches the third parameter.
  const Finished calc = RunDervala({"calc", "2.5*3", "pi", "0.5*x"}, {}, environment);
  EXPECT_EQ(calc.out, "7.5\n3.141593\n0.5*x\n");
  const Finished diff = RunDervala({"diff", "sin(2.5*x)"}, {}, environment);
  EXPECT_EQ(diff.out, "2.5*cos(2.5*x)\n");
  const Finished eval = RunDervala({"eval", "x/4", "--at", "-2.5"}, {}, environment);
  EXPECT_EQ(eval.out, "-0.625\n");
  const Finished json = RunDervala({"eval", "--json", "1/4"}, {}, environment);
  std::vector<Json> objects = JsonLines(json.out);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]["value"].get<double>(), 0.25);
  EXPECT_NE(json.out.find("0.25"), std::string::npos);
}

TEST(CommandLine, ExplainPrintsTheStepsInWordsAfterTheResult) {
  // The two levels differ in what they leave out. For x*sin(x), "main" has already put 1 for d(x)
  // and drops the steps for plain variables, while "all" writes d(x)*sin(x), gives each variable a
  // line, shows the raw sum and then the clean-up. Two blanks of indent stand for one level of
  // depth, and a line that starts with "=" closes the steps above it.
  const std::vector<Case> cases = {
      // Main steps unless all are asked for; "--explain x" is no value but an expression.
      {{"diff", "--explain", "x*sin(x)"},
       "x*cos(x)+sin(x)\n"
       "Calculation: x*sin(x)\n"
       "Explanation:\n"
       "product rule: d(x*sin(x)) = x*d(sin(x)) + sin(x)\n"
       "  sin rule: d(sin(x)) = cos(x)\n"
       "= x*cos(x)+sin(x)\n",
       0},
      {{"diff", "--explain=main", "--no-calculate", "x"},
       "1\nExplanation:\nthe derivative of x is 1: d(x) = 1\n",
       0},
      {{"calc", "--explain", "2*pi", "x"},
       "6.283185\nExplanation:\nnumbers folded: 2*pi = 6.283185\n\n"
       "x\nExplanation:\nno numbers to fold: x\n",
       0},
      // The last of several says which.
      {{"diff", "--explain", "--explain=all", "x"},
       "1\nCalculation: x\nExplanation:\nvariable: d(x) = 1\n",
       0},
      {{"diff", "--explain=all", "x*sin(x)"},
       "x*cos(x)+sin(x)\n"
       "Calculation: x*sin(x)\n"
       "Explanation:\n"
       "product rule: d(x*sin(x)) = x*d(sin(x)) + d(x)*sin(x)\n"
       "  variable: d(x) = 1\n"
       "  chain rule (sin: cos(U)\u00B7U\u2032): d(sin(x)) = d(x)*cos(x)\n"
       "    variable: d(x) = 1\n"
       "  = 1*cos(x)\n"
       "= (x*1*cos(x)+1*sin(x))\n"
       "cleaned up: x*cos(x)+sin(x)\n",
       0},
      // The derivative of the calculated form is explained; without the clean-up there is
      // nothing to add at the end.
      {{"diff", "--explain=all", "--no-simplify", "2*3*x"},
       "6*1\nCalculation: (6*x)\nExplanation:\n"
       "brackets: d((6*x)) = d(6*x)\n"
       "  product rule, left derivative 0: d(6*x) = 6*d(x)\n"
       "    constant: d(6) = 0\n    variable: d(x) = 1\n  = 6*1\n= 6*1\n",
       0},
      {{"diff", "--explain=all", "--no-calculate", "x"},
       "1\nExplanation:\nvariable: d(x) = 1\n",
       0},
      {{"calc", "--explain=all", "2*pi", "x"},
       "6.283185\nExplanation:\nnumbers folded: 2*pi\n  number: 2\n  number: pi = 3.141593\n"
       "= 6.283185\n\n"
       "x\nExplanation:\nno number, kept: x\n",
       0},
      {{"calc", "--explain=all", "1/0"},
       "Divide by zero\nExplanation:\nnumbers folded: 1/0\n  number: 1\n  number: 0\n"
       "fails: Divide by zero\n",
       1},
      // A failed calculation leaves no derivation, a text that is no expression nothing.
      {{"diff", "--explain", "1/0"}, "Divide by zero\nCalculation: Divide by zero\n", 1},
      {{"calc", "--explain", "sin("}, "Syntax error at 4: \"(\" is not closed\n", 1},
      // The listings come first, then the explanation.
      {{"diff", "--steps", "--explain=all", "--no-calculate", "x"},
       "1\nDifferentiation Stack:\nd(x)/dx = 1\nExplanation:\nvariable: d(x) = 1\n",
       0},
  };
  ExpectOutputs(cases);
}

TEST(CommandLine, LatexPrintsTheResultAsLatexAndAMessageAsItIs) {
  // A result that LaTeX cannot express counts as a failure: y2*x calculates well, yet its place is
  // taken by a message and the status is 1. In the align* block the step stands before "&&" and
  // its rule behind it, "\\quad" indents by depth, and the row separator follows each row but the
  // last.
  const std::vector<Case> cases = {
      {{"calc", "--latex", "x^2/2", "sqrt(x)", "1/0"},
       "\\frac{x^{2}}{2}\n\\sqrt{x}\nDivide by zero\n",
       1},
      {{"diff", "--latex", "x^3"}, "3x^{2}\n", 0},
      // A name with digits is no expression LaTeX could say: printed as it is, the text
      // would pass for LaTeX.
      {{"calc", "--latex", "y2*x", "x"}, "No LaTeX can be written for \"y2*x\"\nx\n", 1},
      // The explanation as an align* environment, at either level.
      {{"diff", "--latex", "--explain", "--no-calculate", "x^2"},
       "2x\nExplanation:\n\\begin{align*}\n"
       "&\\frac{d}{dx}\\left(x^{2}\\right) = 2x &&\\text{power rule}\n"
       "\\end{align*}\n",
       0},
      {{"calc", "--latex", "--explain=all", "2*pi"},
       "6.283185\nExplanation:\n\\begin{align*}\n"
       "&2\\pi &&\\text{numbers folded}\\\\\n"
       "&\\quad 2 &&\\text{number}\\\\\n"
       "&\\quad \\pi = 3.141593 &&\\text{number}\\\\\n"
       "&= 6.283185\n"
       "\\end{align*}\n",
       0},
  };
  ExpectOutputs(cases);
}

TEST(CommandLine, JsonAddsTheExplanationAndTheLatex) {
  // The second input fails in its calculation, so one run shows what the added keys hold with a
  // derivation and without one.
  const Finished diff = RunDervala({"diff", "--json", "--explain", "--latex", "x*sin(x)", "1/0"});
  EXPECT_EQ(diff.status, 1);
  std::vector<Json> objects = JsonLines(diff.out);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]["latex"], "x\\cos\\left(x\\right)+\\sin\\left(x\\right)");
  const Json steps = objects[0]["explanation"];
  // The four steps are the product rule, the variable x, the chain rule for sin and the x inside
  // it, in the order the "all" text tells them. The array has all four even though this run asks
  // for the main level, whose text leaves out both variable steps.
  ASSERT_EQ(steps.size(), 4);
  const Json top = steps[0];
  EXPECT_EQ(KeysOf(top), (Keys{"depth", "derivative", "expression", "rule"}));
  EXPECT_EQ(top["depth"].get<int>(), 0);
  EXPECT_EQ(top["rule"], "product rule");
  EXPECT_EQ(top["expression"], "x*sin(x)");
  // A step holds the derivative as first built, before the clean-up. The factors 1 are still
  // there, which the result x*cos(x)+sin(x) no longer has.
  EXPECT_EQ(top["derivative"], "(x*1*cos(x)+1*sin(x))");
  EXPECT_EQ(steps[2]["rule"], "chain rule (sin: cos(U)\u00B7U\u2032)");
  EXPECT_EQ(steps[3]["depth"].get<int>(), 2);
  // The array holds every step at either level; the text and its LaTeX are the level's.
  EXPECT_EQ(objects[0]["explanationLevel"], "main");
  EXPECT_EQ(objects[0]["explanationText"],
            "product rule: d(x*sin(x)) = x*d(sin(x)) + sin(x)\r\n"
            "  sin rule: d(sin(x)) = cos(x)\r\n"
            "= x*cos(x)+sin(x)\r\n");
  EXPECT_TRUE(
      objects[0]["explanationLatex"].get<std::string>().starts_with("\\begin{align*}\r\n&"));
  // A result that is no expression has no LaTeX; a failed calculation no derivation.
  EXPECT_TRUE(objects[1]["latex"].is_null());
  // Without a derivation the array and the text are empty while the LaTeX is null, so a reader can
  // loop over the steps without asking first but has to test the LaTeX.
  EXPECT_EQ(objects[1]["explanation"].size(), 0);
  EXPECT_EQ(objects[1]["explanationText"], "");
  EXPECT_TRUE(objects[1]["explanationLatex"].is_null());
  const Finished all = RunDervala({"diff", "--json", "--explain=all", "x*sin(x)"});
  std::vector<Json> allObjects = JsonLines(all.out);
  ASSERT_EQ(allObjects.size(), 1u);
  // The level changes the text, not the array: the steps from --explain and from --explain=all
  // must be equal as a whole.
  EXPECT_EQ(allObjects[0]["explanation"], objects[0]["explanation"]);
  EXPECT_EQ(allObjects[0]["explanationLevel"], "all");
  EXPECT_TRUE(allObjects[0]["explanationText"].get<std::string>().starts_with(
      "product rule: d(x*sin(x)) = x*d(sin(x)) + d(x)*sin(x)\r\n"));
  // The LaTeX of the explanation needs both options; --explain alone leaves the key out instead of
  // setting it to null.
  EXPECT_FALSE(allObjects[0].contains("explanationLatex"));

  const Finished calc = RunDervala({"calc", "--json", "--explain", "sin(2)"});
  std::vector<Json> calcObjects = JsonLines(calc.out);
  ASSERT_EQ(calcObjects.size(), 1u);
  EXPECT_FALSE(calcObjects[0].contains("latex"));
  const Json calcSteps = calcObjects[0]["explanation"];
  // sin(2) gives two steps, the function and the number inside it. A step of calc has a "result"
  // where a step of diff has a "derivative", and it is rounded to six decimals like the results of
  // calc.
  ASSERT_EQ(calcSteps.size(), 2);
  EXPECT_EQ(KeysOf(calcSteps[0]), (Keys{"depth", "expression", "result", "rule"}));
  EXPECT_EQ(calcSteps[0]["rule"], "sin of a number");
  EXPECT_EQ(calcSteps[0]["result"], "0.909297");
}

// Here the status and "failed" part ways. The calculation of y2*x succeeded, so its result stands
// and "failed" is false, but the LaTeX that was asked for is missing, and that alone makes the
// status 1.
TEST(CommandLine, JsonLatexIsNullAndTheStatusOneWhereNoLatexCanBeWritten) {
  const Finished calc = RunDervala({"calc", "--json", "--latex", "y2*x", "x"});
  EXPECT_EQ(calc.status, 1);
  std::vector<Json> objects = JsonLines(calc.out);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_TRUE(objects[0]["latex"].is_null());
  EXPECT_EQ(objects[0]["result"], "y2*x");
  EXPECT_FALSE(objects[0]["failed"].get<bool>());
  EXPECT_EQ(objects[1]["latex"], "x");
}

// What the language reads otherwise than a person would gets a note on standard error
// after the result, or in the JSON object's "notes"; the results and the exit status stay.
TEST(CommandLine, NotesNameWhatTheLanguageReadsOtherwise) {
  // A note leaves its result in place: 3x^2 is printed as read, and 2 3 becomes 23. The position
  // points at the place of the misreading, the x in "3x" and the blank in "2 3". The status 1
  // comes from the unclosed bracket in the last input, not from the notes.
  const Finished calc = RunDervala({"calc", "--", "3x^2", "x^2", "2 3", "(x"});
  EXPECT_EQ(calc.out, "3x^2\nx^2\n23\nSyntax error at 1: \"(\" is not closed\n");
  EXPECT_EQ(
      calc.err,
      AsStandardError("Note at 2: \"3x\" is read as one name: write 3*x for a product\n"
                      "Note at 2: \"2 3\" is read as 23: a blank inside a number is removed\n"));
  EXPECT_EQ(calc.status, 1);
  // The result shows why the notes matter: exp(x) and sin x were read as the names expx and sinx,
  // so their derivatives stay unknown symbols. Position 11 is the blank between sin and x, counted
  // over the whole text. Notes alone leave the status at 0.
  const Finished diff = RunDervala({"diff", "exp(x)+sin x"});
  EXPECT_EQ(diff.out, "dexpx/dx+dsinx/dx\n");
  EXPECT_EQ(
      diff.err,
      AsStandardError("Note at 1: \"exp(x)\" is read as one name: write e^(x) for the exponential\n"
                      "Note at 11: \"sin x\" is read as the name sinx: write sin(x)\n"));
  EXPECT_EQ(diff.status, 0);

  // With --json the notes go into the object of their input and standard error stays empty.
  // Position 4 is the second point of 1.2.3, where the reading of the number stops.
  const Finished json = RunDervala({"eval", "--json", "1.2.3", "2"});
  EXPECT_EQ(json.err, "");
  std::vector<Json> objects = JsonLines(json.out);
  ASSERT_EQ(objects.size(), 2u);
  const Json notes = objects[0]["notes"];
  ASSERT_EQ(notes.size(), 1);
  EXPECT_EQ(KeysOf(notes[0]), (Keys{"message", "position"}));
  EXPECT_EQ(notes[0]["position"].get<int>(), 4);
  EXPECT_EQ(notes[0]["message"], "\"1.2.3\" is read as 1.2: a number has one point");
  EXPECT_EQ(objects[0]["value"].get<double>(), 1.2);
  // A text without notes keeps its line as it was.
  EXPECT_FALSE(objects[1].contains("notes"));
}

// A value that a calculation would write as "inf" or "nan" fails, as failures do.
TEST(CommandLine, OverflowFailsWithItsMessage) {
  // What counts is the value to be written, not a step on the way: 10^400 is infinite as a double
  // and fails, but 1 divided by it is 0 and is printed. cosh(1000) is too large as well, since e^x
  // passes the range of a double near x = 709.
  const std::vector<Case> cases = {
      {{"calc", "10^400"}, "Overflow\n", 1},
      {{"diff", "cosh(1000)*x"}, "Overflow\n", 1},
      {{"calc", "1/10^400"}, "0\n", 0},
  };
  ExpectOutputs(cases);
  // 0 to the power -1 is infinite without a division being written, so it is reported as
  // "Overflow" and not as "Divide by zero".
  const Finished json = RunDervala({"diff", "--json", "0^-1"});
  std::vector<Json> objects = JsonLines(json.out);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_TRUE(objects[0]["failed"].get<bool>());
  EXPECT_EQ(objects[0]["result"], "Overflow");
}

// The tidy form follows the result where it agreed with it at the sample points, with
// the points where it has a value that the result lacks.
TEST(CommandLine, TidyFollowsTheResultWhereItWasChecked) {
  // The derivative of x/x prints as (x-x*1)/x^2, which is 0/0 at x = 0, while the tidy 0 has a
  // value there; hence the addition x ≠ 0. sqrt(x-1000) has no value where the samples are taken,
  // so its "Tidy:" line is left out, but the blank line between inputs remains.
  const std::vector<Case> cases = {
      {{"diff", "--tidy", "sqrt(1+x^2)", "x/x"},
       "2*x*1/(2*sqrt(1+(x^2)))\nTidy: x/sqrt(x^2+1)\n\n(x-x*1)/x^2\nTidy: 0 (x \u2260 0)\n",
       0},
      {{"calc", "--tidy", "(x+1)*(x+1)"}, "(x+1)*(x+1)\nTidy: (x+1)^2\n", 0},
      {{"diff", "--tidy", "x^x"}, "x*x^(x-1)+x^x*ln(x)\nTidy: x^x*(ln(x)+1)\n", 0},
      // Nothing to check it at, or no result: no tidy form.
      {{"calc", "--tidy", "sqrt(x-1000)", "1/0"}, "sqrt(x-1000)\n\nDivide by zero\n", 1},
      // After the result, before the listing.
      {{"diff", "--tidy", "--steps", "--no-calculate", "x*1"},
       "1\nTidy: 1\nDifferentiation Stack:\n*\nd(x)/dx = 1\nd(1)/dx = 0\n",
       0},
  };
  ExpectOutputs(cases);
  // A result too long to tidy says so.
  std::string sum = "x";
  // Each round adds two characters to the first x, so the sum ends at 3,001 characters and is
  // still short enough to be calculated and printed in full before the tidy form is withheld.
  while (sum.size() < 3000) {
    sum += "+x";
  }
  const Finished withheld = RunDervala({"calc", "--tidy", sum});
  EXPECT_TRUE(withheld.out.ends_with("+x\nTidy: withheld (longer than 5,000 characters)\n"))
      << withheld.out.substr(withheld.out.size() - 100);

  // "tidy" and "tidyWithheld" exclude each other: where there is a tidy form the reason is null,
  // and where there is none the form is null and the reason says why.
  const Finished diff = RunDervala({"diff", "--json", "--tidy", "x^x", "1/0"});
  std::vector<Json> objects = JsonLines(diff.out);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]["tidy"], "x^x*(ln(x)+1)");
  EXPECT_EQ(objects[0]["tidyNotes"].size(), 0);
  EXPECT_EQ(objects[0]["tidySteps"].front(), "x*x^(x-1) = x^x");
  EXPECT_TRUE(objects[0]["tidyWithheld"].is_null());
  EXPECT_TRUE(objects[1]["tidy"].is_null());
  EXPECT_EQ(objects[1]["tidyWithheld"], "the result is a message");
  // The keys come only with --tidy.
  EXPECT_FALSE(JsonLines(RunDervala({"diff", "--json", "x"}).out)[0].contains("tidy"));

  // eval knows the option but does not take it, so this is a usage error with status 2, and the
  // message names the commands that do.
  const Finished eval = RunDervala({"eval", "--tidy", "x"});
  EXPECT_EQ(eval.status, 2);
  EXPECT_EQ(eval.err, AsStandardError("dervala: --tidy applies to calc and diff only\n"
                                      "Try 'dervala --help' for more information.\n"));
}

TEST(CommandLine, ExplainAndLatexApplyToCalcAndDiffOnly) {
  // The messages are compared word for word, list of commands included, so giving an option to a
  // further command means changing these rows and the help text below. An empty value, as in
  // "--explain=", is refused and not taken for the plain option.
  const std::vector<std::pair<Arguments, std::string>> cases = {
      {{"eval", "--explain", "x"},
       "dervala: --explain applies to calc, diff, points, tangent, intersect, sketch and taylor "
       "only\n"},
      {{"simplify", "--explain", "x"},
       "dervala: --explain applies to calc, diff, points, tangent, intersect, sketch and taylor "
       "only\n"},
      {{"eval", "--latex", "x"},
       "dervala: --latex applies to calc, diff, sketch and taylor only\n"},
      {{"simplify", "--latex", "x"},
       "dervala: --latex applies to calc, diff, sketch and taylor only\n"},
      {{"calc", "--explain=1", "x"}, "dervala: --explain takes main or all, not '1'\n"},
      {{"diff", "--explain=", "x"}, "dervala: --explain takes main or all, not ''\n"},
      {{"eval", "--explain=all", "x"},
       "dervala: --explain applies to calc, diff, points, tangent, intersect, sketch and taylor "
       "only\n"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(Joined(arguments));
    const Finished finished = RunDervala(arguments);
    EXPECT_EQ(finished.status, 2);
    EXPECT_EQ(finished.out, "");
    EXPECT_EQ(finished.err,
              AsStandardError(message + "Try 'dervala --help' for more information.\n"));
  }
  const Finished help = RunDervala({"--help"});
  // The first fragment spans several lines with their indents, so wrapping that paragraph of the
  // help anew fails the test even when no word changes.
  for (const char* words :
       {"--explain[=LEVEL]\n"
        "                  Explain each step in words after the result; for calc and\n"
        "                  diff LEVEL main (the default) tells the rules that carry the\n"
        "                  work, all every step (calc, diff, points, tangent, intersect,\n"
        "                  sketch, taylor).",
        "--latex         Print the result as LaTeX (calc, diff, sketch, taylor).",
        "\"explanation\"", "\"latex\""}) {
    EXPECT_NE(help.out.find(words), std::string::npos) << words;
  }
}

// Each order differentiates the result of the order before, as typed in again; the last
// order's walk is what --steps and --explain show.
TEST(CommandLine, OrderDifferentiatesThePreviousOrdersResult) {
  // The second derivative of x^3 is printed as 3*2*x: the first result 3*x^2 is differentiated,
  // and the last derivative is cleaned up but not calculated again. The eighth derivative of x^8
  // is 8! = 40320. With --steps and --explain, "Calculation:" shows the form that the last order
  // started from, 2*x for x^2.
  const std::vector<Case> cases = {
      {{"diff", "--order", "2", "x^3", "sin(x)"}, "3*2*x\n-sin(x)\n", 0},
      {{"diff", "--order", "8", "x^8"}, "40320\n", 0},
      {{"diff", "--order", "2", "sin(x)"}, "-sin(x)\n", 0},
      {{"diff", "--order=1", "x^2"}, "2*x\n", 0},
      {{"diff", "--order", "2", "--no-calculate", "x^3"}, "3*2*x\n", 0},
      {{"diff", "--order", "2", "--steps", "x^2"},
       "2\nCalculation: 2*x\nCalculation Stack:\n*\nc(2) = 2\nc(x) = x\n"
       "Differentiation Stack:\n*\nd(2)/dx = 0\nd(x)/dx = 1\n",
       0},
      {{"diff", "--order", "2", "--explain=all", "x^2"},
       "2\nCalculation: 2*x\nExplanation:\n"
       "product rule, left derivative 0: d(2*x) = 2*d(x)\n"
       "  constant: d(2) = 0\n  variable: d(x) = 1\n= 2*1\ncleaned up: 2\n",
       0},
      // Derivatives grow with each order; a long one ends at the length limit.
      {{"diff", "--order", "8", "x^sin(x)"}, "Expression too long\n", 1},
      {{"diff", "--order", "3", "1/0"}, "Divide by zero\n", 1},
  };
  ExpectOutputs(cases);
  // The order holds for inputs from standard input too: the second derivative of x is 0. The
  // "calculation" of the first object is the calculated first derivative, 3*(x^2), and not the x^3
  // that was typed.
  const Finished json = RunDervala({"diff", "--json", "--order", "2", "x^3", "-"}, "x\n");
  std::vector<Json> objects = JsonLines(json.out);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]["order"], Json(2));
  EXPECT_EQ(objects[0]["result"], "3*2*x");
  EXPECT_EQ(objects[0]["calculation"], "3*(x^2)");
  EXPECT_EQ(objects[1]["input"], "x");
  EXPECT_EQ(objects[1]["result"], "0");
  // Without --order the object stays as it was.
  EXPECT_FALSE(JsonLines(RunDervala({"diff", "--json", "x^3"}).out).at(0).contains("order"));
}

TEST(CommandLine, PointsListsEachPointWithItsKindXAndValue) {
  // Points are listed by rising x, and where one x has two kinds, as (x-1)^2 at 1, the root comes
  // before the minimum. x*e^(-x) has the derivative (1-x)*e^(-x), so its maximum is at 1 with the
  // value 1/e, and its inflection is at 2. tan(x) changes sign at its pole without being 0 there,
  // so a change of sign alone makes no root.
  const std::vector<Case> cases = {
      {{"points", "x^2-1", "--from", "-2", "--to", "2"},
       "root x = -1, f(x) = 0\nminimum x = 0, f(x) = -1\nroot x = 1, f(x) = 0\n",
       0},
      {{"points", "x*e^(-x)", "--from=-3", "--to=3"},
       "root x = 0, f(x) = 0\nmaximum x = 1, f(x) = 0.36787944117144233\n"
       "inflection x = 2, f(x) = 0.2706705664732254\n",
       0},
      // Poles and jumps are listed, and are no roots.
      {{"points", "tan(x)", "--from", "1", "--to", "2"}, "pole x = 1.5707963267948966\n", 0},
      {{"points", "sign(x)", "--from", "-1", "--to", "1"}, "jump x = 0, f from -1 to 1\n", 0},
      {{"points", "(x-1)^2", "--from", "-1", "--to", "2"},
       "root x = 1, f(x) = 0\nminimum x = 1, f(x) = 0\n",
       0},
      // Several inputs, one list each, separated by a blank line.
      {{"points", "e^x", "x", "--from", "-1", "--to", "1"}, "none\n\nroot x = 0, f(x) = 0\n", 0},
      {{"points", "1/0", "sin(", "x", "--from", "-1", "--to", "1"},
       "Divide by zero\n\nSyntax error at 4: \"(\" is not closed\n\nroot x = 0, f(x) = 0\n",
       1},
      {{"points", "--explain", "x^2-2", "--from", "0", "--to", "2"},
       "root x = 1.414213562373095, f(x) = -4.440892098500626e-16\n"
       "  f(x) = x^2-2 changes sign between x = 1.4135416666666667 (f = "
       "-0.0018999565972221966) and x = 1.4145833333333333 (f = 0.0010460069444442333)\n"
       "  narrowed by 4 Newton steps on f\u2032(x) = 2*x and 0 bisection steps\n"
       "  f is continuous there: a root\n",
       0},
  };
  ExpectOutputs(cases);

  const Finished json = RunDervala(
      {"points", "--json", "--explain", "sign(x)", "x^2-1", "1/0", "--from", "-2", "--to", "2"});
  EXPECT_EQ(json.status, 1);
  std::vector<Json> objects = JsonLines(json.out);
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(KeysOf(objects[0]), (Keys{"complete", "failed", "from", "input", "points", "to"}));
  EXPECT_TRUE(objects[0]["complete"].get<bool>());
  EXPECT_EQ(objects[0]["from"].get<double>(), -2);
  EXPECT_EQ(objects[0]["to"].get<double>(), 2);
  // A jump has no single value, so "value" is null and the limits from both sides stand in "left"
  // and "right". The other kinds do not have these two keys at all.
  const Json jump = objects[0]["points"].at(0);
  EXPECT_EQ(KeysOf(jump), (Keys{"explanation", "kind", "left", "right", "value", "x"}));
  EXPECT_EQ(jump["kind"], "jump");
  EXPECT_TRUE(jump["value"].is_null());
  EXPECT_EQ(jump["left"].get<double>(), -1);
  EXPECT_EQ(jump["right"].get<double>(), 1);
  EXPECT_NE(jump["explanation"].get<std::string>().find("jumps"), std::string::npos);
  // Despite its name this holds each kind of point: x^2-1 gives the root -1, the minimum 0 and the
  // root 1.
  const Json roots = objects[1]["points"];
  ASSERT_EQ(roots.size(), 3);
  EXPECT_EQ(roots[0]["kind"], "root");
  EXPECT_EQ(roots[0]["x"].get<double>(), -1);
  EXPECT_EQ(roots[1]["kind"], "minimum");
  EXPECT_EQ(roots[1]["value"].get<double>(), -1);
  EXPECT_FALSE(roots[1].contains("left"));
  EXPECT_EQ(objects[2]["failed"], Json(true));
  EXPECT_EQ(objects[2]["result"], "Divide by zero");
  // An input that fails still has its "points", as an empty array, so a script can loop over them
  // before it looks at "failed".
  EXPECT_EQ(objects[2]["points"].size(), 0);

  // A list that cannot tell every sign change apart says so, on standard error and in JSON.
  const Finished incomplete = RunDervala({"points", "sin(1/x)", "--from", "-1", "--to", "1"});
  EXPECT_EQ(incomplete.status, 0);
  // The message is checked in two parts around the number of points listed, which may change with
  // the way the range is searched.
  EXPECT_NE(incomplete.err.find("more sign changes than can be told apart: listed "),
            std::string::npos);
  EXPECT_NE(incomplete.err.find(AsStandardError("; narrow the range\n")), std::string::npos);
  // sin(1/x) has roots at 1/(k*pi), which crowd together without end towards 0. The points that
  // could be told apart are still given, the status stays 0, and "complete" says that the list is
  // not whole.
  const std::vector<Json> partial =
      JsonLines(RunDervala({"points", "--json", "sin(1/x)", "--from", "-1", "--to", "1"}).out);
  ASSERT_EQ(partial.size(), 1u);
  EXPECT_FALSE(partial[0]["complete"].get<bool>());
  EXPECT_FALSE(partial[0]["points"].empty());
}

TEST(CommandLine, TangentPrintsTheEquationOrRefusesWithTheMessage) {
  // The line is f(a) + f′(a)*(x-a): for x^2 at -3 that is 9 - 6*(x+3) = -6*x - 9. Parts that are 0
  // are left out, as in "y = x". At 0, sqrt(x) has a value but its derivative divides by zero,
  // while x*abs(x) is smooth enough there and gives y = 0.
  const std::vector<Case> cases = {
      {{"tangent", "x^2", "--at", "1"}, "y = 2*x - 1\n", 0},
      {{"tangent", "sin(x)", "x^3", "--at", "0"}, "y = x\ny = 0\n", 0},
      {{"tangent", "x^2", "--at", "-3"}, "y = -6*x - 9\n", 0},
      {{"tangent", "sqrt(x)", "log(x)", "x", "--at", "0"},
       "Divide by zero\nNo tangent at x = 0: f has a pole there\ny = x\n",
       1},
      {{"tangent", "sign(x)", "abs(x)", "x*abs(x)", "--at", "0"},
       "No tangent at x = 0: f jumps there\nNo tangent at x = 0: f has a corner there\ny = 0\n",
       1},
      {{"tangent", "--explain", "x^2", "--at", "1"},
       "y = 2*x - 1\nExplanation:\n"
       "f(x) = x^2, its derivative f\u2032(x) = 2*x\n"
       "f(1) = 1\n"
       "f\u2032(1) = 2\n"
       "y = f(1) + f\u2032(1)*(x - 1) = 1 + 2*(x - 1)\n"
       "  = 2*x - 1\n",
       0},
  };
  ExpectOutputs(cases);

  const Finished json = RunDervala({"tangent", "--json", "x^2", "sqrt(x)", "--at", "0"});
  EXPECT_EQ(json.status, 1);
  std::vector<Json> objects = JsonLines(json.out);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(KeysOf(objects[0]), (Keys{"failed", "input", "intercept", "point", "result", "slope"}));
  EXPECT_EQ(objects[0]["result"], "y = 0");
  EXPECT_EQ(objects[0]["slope"].get<double>(), 0);
  EXPECT_EQ(objects[0]["intercept"].get<double>(), 0);
  EXPECT_EQ(objects[0]["point"]["x"].get<double>(), 0);
  EXPECT_EQ(objects[0]["point"]["y"].get<double>(), 0);
  // f has a value at 0, its derivative none.
  EXPECT_EQ(objects[1]["failed"], Json(true));
  EXPECT_EQ(objects[1]["result"], "Divide by zero");
  EXPECT_TRUE(objects[1]["slope"].is_null());
  EXPECT_TRUE(objects[1]["intercept"].is_null());
  // The point is known even though the slope is not, so it is given beside the null slope and
  // intercept.
  EXPECT_EQ(objects[1]["point"]["y"].get<double>(), 0);
}

// The curve sketch as the command line prints it: one statement a line, the tables' rows
// two blanks in.
TEST(CommandLine, SketchPrintsEveryStatement) {
  // For x^3-3*x the derivative 3*x^2-3 is 0 at -1 and 1, which cuts the axis into three intervals;
  // its sign in each is read at one point, f′(-2) = 9, f′(0) = -3 and f′(2) = 9. Given a range,
  // the lines marked "on [1, 2]" and the intervals keep to it, while domain, symmetry and
  // behaviour at infinity still speak of all x.
  ExpectOutputs({
      {{"sketch", "x^3-3*x"},
       "Sketched on: [-10, 10] (chosen; it holds for all x)\n"
       "Domain: all x\n"
       "Symmetry: odd\n"
       "Period: none shown by the tree\n"
       "y-intercept: f(0) = 0\n"
       "Roots: -1.7320508075688774, 0, 1.7320508075688772\n"
       "Vertical asymptotes: none\n"
       "As x \u2192 -\u221e: f \u2192 -\u221e, f/x \u2192 \u221e: no asymptote\n"
       "As x \u2192 \u221e: f \u2192 \u221e, f/x \u2192 \u221e: no asymptote\n"
       "Monotonicity: f\u2032(x) = 3*x^2-3\n"
       "  (-\u221e, -1): f\u2032 > 0, rising (f\u2032(-2) = 9)\n"
       "  (-1, 1): f\u2032 < 0, falling (f\u2032(0) = -3)\n"
       "  (1, \u221e): f\u2032 > 0, rising (f\u2032(2) = 9)\n"
       "Convexity: f\u2033(x) = 6*x\n"
       "  (-\u221e, 0): f\u2033 < 0, concave (f\u2033(-1) = -6)\n"
       "  (0, \u221e): f\u2033 > 0, convex (f\u2033(1) = 6)\n"
       "Extrema:\n"
       "  maximum x = -1, f(x) = 2 (local)\n"
       "  minimum x = 1, f(x) = -2 (local)\n"
       "Inflection points:\n"
       "  x = 0, f(x) = 0\n"
       "Range: all y\n",
       0},
      {{"sketch", "1/x", "--from", "1", "--to", "2"},
       "Sketched on: [1, 2]\n"
       "Domain: x \u2260 0\n"
       "Symmetry: odd\n"
       "Period: none shown by the tree\n"
       "y-intercept: none (f(0): Divide by zero)\n"
       "Roots on [1, 2]: none\n"
       "Vertical asymptotes on [1, 2]: none\n"
       "As x \u2192 -\u221e: f \u2192 0: horizontal asymptote y = 0\n"
       "As x \u2192 \u221e: f \u2192 0: horizontal asymptote y = 0\n"
       "Monotonicity: f\u2032(x) = -1/x^2\n"
       "  [1, 2]: f\u2032 < 0, falling (f\u2032(1.5) = -0.4444444444444444)\n"
       "Convexity: f\u2033(x) = 2/x^3\n"
       "  [1, 2]: f\u2033 > 0, convex (f\u2033(1.5) = 0.5925925925925926)\n"
       "Extrema: none\n"
       "Inflection points: none\n"
       "Range: on [1, 2]: y \u2208 [0.5, 1]\n",
       0},
      {{"sketch", "sin("}, "Syntax error at 4: \"(\" is not closed\n", 1},
  });
  const Finished json = RunDervala({"sketch", "--json", "--explain", "--latex", "tan(x)", "x/0"});
  EXPECT_EQ(json.status, 1);
  const std::vector<Json> objects = JsonLines(json.out);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(KeysOf(objects[0]),
            (Keys{"asymptotes",  "chosenRange",     "complete",         "convexity", "derivative",
                  "domain",      "explanation",     "extrema",          "failed",    "from",
                  "inflections", "input",           "intercepts",       "latex",     "monotonicity",
                  "period",      "range",           "secondDerivative", "symmetry",  "to",
                  "whole",       "wholeNumerically"}));
  EXPECT_EQ(objects[0]["domain"]["text"], "all x except x = \u03c0/2 + k\u03c0");
  EXPECT_EQ(objects[0]["domain"]["excluded"]["text"], "pi/2+k*pi");
  EXPECT_EQ(objects[0]["period"]["text"], "pi");
  EXPECT_EQ(objects[0]["symmetry"]["kind"], "odd");
  // The domain gives the excluded points by a formula over k, while the list of vertical
  // asymptotes holds two of them. Interval 1 of the monotonicity lies between bounds that are
  // numbers, and tan(x) rises there, hence the sign 1.
  EXPECT_EQ(objects[0]["asymptotes"]["vertical"].size(), 2u);
  EXPECT_EQ(objects[0]["asymptotes"]["vertical"][0]["left"]["kind"], "infinity");
  EXPECT_EQ(objects[0]["asymptotes"]["right"]["kind"], "none");
  EXPECT_EQ(objects[0]["monotonicity"]["intervals"][1]["sign"], 1);
  EXPECT_TRUE(objects[0]["monotonicity"]["intervals"][1]["from"].is_number());
  EXPECT_NE(objects[0]["explanation"].get<std::string>().find("so f is odd"), std::string::npos);
  EXPECT_NE(objects[0]["latex"].get<std::string>().find("\\begin{array}"), std::string::npos);
  EXPECT_EQ(objects[1]["failed"], Json(true));
  EXPECT_EQ(objects[1]["result"], "Divide by zero");
}

TEST(CommandLine, TaylorWritesThePolynomialExactly) {
  // A coefficient is the derivative at the point divided by the factorial: for sin(x) at 0 that
  // gives 1, -1/3! = -1/6 and 1/5! = 1/120, and terms that are 0 are left out. -(x^2) keeps its
  // brackets because a leading sign binds tighter than "^" in this language: -x^2 would be read as
  // (-x)^2.
  ExpectOutputs({
      {{"taylor", "sin(x)", "--at", "0", "--order", "5"}, "x-x^3/6+x^5/120\n", 0},
      {{"taylor", "cos(x)", "e^x", "--at=0", "--order", "2"}, "1-x^2/2\n1+x+x^2/2\n", 0},
      {{"taylor", "-(x^2)", "--at", "0", "--order", "2"}, "-(x^2)\n", 0},
      {{"taylor", "sin(x)", "--at", "0", "--order", "3", "--latex"}, "x-\\frac{x^{3}}{6}\n", 0},
      {{"taylor", "abs(x)", "--at", "0", "--order", "1"},
       "No Taylor polynomial at x = 0: f has a corner there\n",
       1},
      {{"taylor", "x^2", "--at", "1", "--order", "2", "--explain"},
       "1+2*(x-1)+(x-1)^2\n"
       "Explanation:\n"
       "f(x) = x^2; f(1) = 1: coefficient 1\n"
       "f\u2032(x) = 2*x; f\u2032(1) = 2: coefficient 2\n"
       "f\u2033(x) = 2; f\u2033(1) = 2, divided by 2! = 2: coefficient 1\n"
       "T2(x) = 1+2*(x-1)+(x-1)^2\n",
       0},
  });
  // Every polynomial is accepted as input: its value at 0.5 is T(0.5).
  const Finished read = RunDervala({"eval", "x-x^3/6+x^5/120", "--at", "0.5"});
  EXPECT_EQ(read.out, "0.47942708333333334\n");
  const Finished json = RunDervala({"taylor", "--json", "ln(x)", "--at", "1", "--order", "2"});
  const std::vector<Json> objects = JsonLines(json.out);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]["result"], "(x-1)-(x-1)^2/2");
  // The index into the terms is the power: ln(x) has the second derivative -1 at 1, and -1 divided
  // by 2! is -1/2. The constant term 0 keeps its place in the array although the result does not
  // write it. "exact" holds the fraction as text, "coefficient" the same as a double.
  EXPECT_EQ(objects[0]["terms"][2]["exact"], "-1/2");
  EXPECT_EQ(objects[0]["terms"][2]["coefficient"].get<double>(), -0.5);
  EXPECT_EQ(objects[0]["order"], 2);
}

TEST(CommandLine, TableWritesARowPerStep) {
  // Both ends have a row, also where the step is no exact double: from 0 to 0.3 by 0.1 gives four
  // rows, and the last x is written 0.3 and not 0.30000000000000004. A cell without a value holds
  // its message and leaves the status at 0. The CSV header writes the primes as plain apostrophes.
  ExpectOutputs({
      {{"table", "1/x", "--from", "-1", "--to", "1", "--step", "1"},
       "x\tf(x)\tf\u2032(x)\tf\u2033(x)\n"
       "-1\t-1\t-1\t-2\n"
       "0\tDivide by zero\tDivide by zero\tDivide by zero\n"
       "1\t1\t-1\t2\n",
       0},
      {{"table", "x^2", "--from", "0", "--to", "0.3", "--step", "0.1", "--csv"},
       "x,f(x),f'(x),f''(x)\n0,0,0,2\n0.1,0.010000000000000002,0.2,2\n"
       "0.2,0.04000000000000001,0.4,2\n0.3,0.09,0.6,2\n",
       0},
  });
  const Finished json =
      RunDervala({"table", "--json", "sqrt(x)", "--from", "0", "--to", "1", "--step", "1"});
  const std::vector<Json> objects = JsonLines(json.out);
  ASSERT_EQ(objects.size(), 1u);
  ASSERT_EQ(objects[0]["rows"].size(), 2u);
  // sqrt(x) has a value at 0 but no slope there: the number is null and the reason stands in a key
  // of its own beside it. At 1 the slope is 1/(2*1) = 0.5.
  EXPECT_TRUE(objects[0]["rows"][0]["first"].is_null());
  EXPECT_EQ(objects[0]["rows"][0]["firstFailure"], "Divide by zero");
  EXPECT_EQ(objects[0]["rows"][1]["first"].get<double>(), 0.5);
  EXPECT_EQ(objects[0]["derivatives"].size(), 2u);
}

TEST(CommandLine, SketchTaylorAndTableRefuseWhatTheyCannotDo) {
  // The range of --order depends on the command: taylor takes 0, the constant alone, while diff
  // starts at 1. A step of 0.000001 from 0 to 1 would give 1,000,001 rows, so it is refused before
  // a row is printed.
  const std::vector<std::pair<Arguments, std::string>> cases = {
      {{"sketch", "x", "--from", "1"}, "dervala: --to B is missing\n"},
      {{"sketch", "x", "--to", "1"}, "dervala: --from A is missing\n"},
      {{"taylor", "x", "--at", "0"}, "dervala: --order N is missing\n"},
      {{"taylor", "x", "--order", "2"}, "dervala: --at X is missing\n"},
      {{"taylor", "x", "--at", "0", "--order", "9"},
       "dervala: --order needs a whole number from 0 to 8, not '9'\n"},
      {{"diff", "x", "--order", "0"},
       "dervala: --order needs a whole number from 1 to 8, not '0'\n"},
      {{"table", "x", "--from", "0", "--to", "1"}, "dervala: --step H is missing\n"},
      {{"table", "x", "--from", "0", "--to", "1", "--step", "0"},
       "dervala: --step must be above 0\n"},
      {{"table", "x", "--from", "0", "--to", "1", "--step", "0.000001"},
       "dervala: --step gives more than 100,000 rows from --from to --to; take a larger step\n"},
      {{"table", "x", "--from", "0", "--to", "1", "--step", "1", "--csv", "--json"},
       "dervala: --csv and --json exclude each other\n"},
      {{"points", "x", "--from", "0", "--to", "1", "--step", "1"},
       "dervala: --step applies to table only\n"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(Joined(arguments));
    const Finished finished = RunDervala(arguments);
    EXPECT_EQ(finished.status, 2);
    EXPECT_EQ(finished.out, "");
    EXPECT_EQ(finished.err,
              AsStandardError(message + "Try 'dervala --help' for more information.\n"));
  }
}

}  // namespace

// --param makes a name a constant for every command that differentiates or evaluates; the
// results keep its name, and without a declaration a name is a symbol as before.
TEST(CommandLine, ParamDeclaresAConstantWithItsValue) {
  // A parameter keeps its name in a derivative and gives its value only where a number is needed:
  // a*x^2 becomes a*2*x, while eval finds 2*3 = 6. Without the declaration a may depend on x,
  // hence the added da/dx*(x^2). Names ignore case, as B=3 serves b^x, and a negative value is
  // taken as a unit: (-0.5)^2 = 0.25.
  const std::vector<Case> cases = {
      {{"diff", "--param", "a=2", "a*x^2"}, "a*2*x\n", 0},
      {{"diff", "a*x^2"}, "a*2*x+da/dx*(x^2)\n", 0},
      {{"diff", "--param=a=2", "--param", "B=3", "sin(a*x)+b^x"}, "a*cos(a*x)+b^x*ln(b)\n", 0},
      {{"diff", "--order", "2", "--param", "a=2", "a*x^3"}, "(a*3)*2*x+a*0*(x^2)\n", 0},
      {{"diff", "--tidy", "--param", "a=2", "a*x^2"}, "a*2*x\nTidy: 2*x*a\n", 0},
      {{"diff", "--explain", "--param", "a=2", "a"},
       "0\nCalculation: a\nExplanation:\na is a parameter: d(a)/dx = 0\n",
       0},
      {{"calc", "--param", "a=2", "a*2*3"}, "(a*2)*3\n", 0},
      {{"eval", "--param", "a=2", "a*x", "--at", "3"}, "6\n", 0},
      {{"eval", "--param", "a=-0.5", "a^2"}, "0.25\n", 0},
      {{"eval", "a^2"}, "Not numeric\n", 1},
      {{"points", "--param", "a=4", "x^2-a", "--from", "-3", "--to", "3"},
       "root x = -2, f(x) = 0\nminimum x = 0, f(x) = -4\nroot x = 2, f(x) = 0\n",
       0},
      {{"tangent", "--param", "a=2", "a*x^2", "--at", "1"}, "y = 4*x - 2\n", 0},
      {{"intersect", "--param", "a=2", "a*x", "x^2", "--from", "-1", "--to", "3"},
       "intersection x = 0, y = 0\nintersection x = 2, y = 4\n",
       0},
  };
  ExpectOutputs(cases);
  // JSON names the values used, and only where there are some.
  for (const Arguments& arguments : std::vector<Arguments>{
           {"diff", "--json", "--param", "b=-1.5", "--param", "a=2", "a*x"},
           {"eval", "--json", "--param", "b=-1.5", "--param", "a=2", "a*b"},
           {"points", "--json", "--param", "b=-1.5", "--param", "a=2", "x-a", "--from", "0", "--to",
            "3"},
           {"tangent", "--json", "--param", "b=-1.5", "--param", "a=2", "a*x", "--at", "0"},
           {"intersect", "--json", "--param", "b=-1.5", "--param", "a=2", "x", "a", "--from", "0",
            "--to", "3"}}) {
    SCOPED_TRACE(Joined(arguments));
    const std::vector<Json> objects = JsonLines(RunDervala(arguments).out);
    ASSERT_EQ(objects.size(), 1u);
    // The declared values are listed whether or not the expression uses them: b is there for a*x
    // too. Objects compare equal whatever the order of their keys, and the integer 2 equals a 2.0,
    // so the way the program writes the number does not matter.
    EXPECT_EQ(objects[0]["parameters"], Json::parse(R"({"a": 2, "b": -1.5})"));
  }
  EXPECT_FALSE(JsonLines(RunDervala({"diff", "--json", "a*x"}).out)[0].contains("parameters"));

  // The long row declares nine names, one above the limit of 8. Its letters pass over e, which
  // this language already uses for 2.718282 and which would be refused for that reason first or
  // instead. A after a counts as declared twice because names ignore case.
  const std::vector<std::pair<Arguments, std::string>> refused = {
      {{"diff", "--param", "a", "x"}, "--param needs NAME=VALUE, not 'a'"},
      {{"diff", "--param", "=2", "x"}, "--param needs NAME=VALUE, not '=2'"},
      {{"diff", "--param", "a=two", "x"}, "--param a needs a number, not 'two'"},
      {{"diff", "--param", "a=1e999", "x"}, "--param a needs a finite number, not '1e999'"},
      {{"diff", "--param", "2a=1", "x"},
       "--param: '2a' is no name for a parameter: a letter, then letters and digits"},
      {{"diff", "--param", "x=1", "x"}, "--param: 'x' is the variable, not a parameter"},
      {{"diff", "--param", "sin=1", "x"}, "--param: 'sin' is a function, not a parameter"},
      {{"diff", "--param", "pi=1", "x"},
       "--param: 'pi' is a constant of the language, not a parameter"},
      {{"diff", "--param", "a=1", "--param", "A=2", "x"},
       "--param: 'A' is declared a parameter twice"},
      {{"diff", "--param", "a=1", "--param", "b=1", "--param", "c=1", "--param", "d=1", "--param",
        "f=1",  "--param", "g=1", "--param", "h=1", "--param", "k=1", "--param", "m=1", "x"},
       "--param: at most 8 parameters"},
      {{"simplify", "--param", "a=1", "x"},
       "--param applies to calc, diff, eval, plot, points, tangent and intersect only"},
  };
  for (const auto& [arguments, message] : refused) {
    SCOPED_TRACE(Joined(arguments));
    const Finished finished = RunDervala(arguments);
    EXPECT_EQ(finished.status, 2);
    EXPECT_EQ(finished.out, "");
    EXPECT_EQ(finished.err, AsStandardError("dervala: " + message +
                                            "\nTry 'dervala --help' for more information.\n"));
  }
}

TEST(CommandLine, IntersectListsWhereTheCurvesMeet) {
  // The curves meet where h = f - g is 0. For x^2 and 2*x-1, h is (x-1)^2, which reaches 0 without
  // changing sign, so the point is a "touch" and not an "intersection". 1/x and 0 change order at
  // the pole but never meet. Curves that agree over a stretch give its two ends, and a message
  // about the second expression starts with "G: ".
  const std::vector<Case> cases = {
      {{"intersect", "x^2", "2*x-1", "--from", "-3", "--to", "3"}, "touch x = 1, y = 1\n", 0},
      {{"intersect", "sin(x)", "cos(x)", "--from", "0", "--to", "4"},
       "intersection x = 0.7853981633974483, y = 0.7071067811865475\n"
       "intersection x = 3.9269908169872414, y = -0.7071067811865475\n",
       0},
      {{"intersect", "1/x", "0", "--from", "-1", "--to", "1"}, "none\n", 0},
      {{"intersect", "sin(x)^2+cos(x)^2", "1", "--from", "-1", "--to", "1"},
       "coincide from x = -1 to x = 1\n",
       0},
      {{"intersect", "-", "2*x-1", "--from", "-3", "--to", "3"},
       "touch x = 1, y = 1\n",
       0,
       "x^2\n"},
      {{"intersect", "x", "sin(", "--from", "0", "--to", "1"},
       "G: Syntax error at 4: \"(\" is not closed\n",
       1},
      {{"intersect", "--explain", "x^2", "x+2", "--from", "0", "--to", "3"},
       "intersection x = 2, y = 4\n"
       "  h(x) = f(x) - g(x) = (x^2)-(x+2)\n"
       "  h(x) = (x^2)-(x+2) is 0 at the sample x = 2, with opposite signs beside it at x = "
       "1.9984375 (h = -0.00468505859374968) and x = 2.0015625 (h = 0.004689941406248899); "
       "nothing to narrow\n"
       "  h is continuous there: a root\n"
       "  so f and g meet at x = 2, where f(x) = 4\n",
       0},
  };
  ExpectOutputs(cases);

  // sin(x)^2+cos(x)^2 is 1 everywhere, so the line y = x meets it once, at x = 1. The object has
  // "f" and "g" where the other commands have one "input".
  const Finished json =
      RunDervala({"intersect", "--json", "x", "sin(x)^2+cos(x)^2", "--from", "-3", "--to", "3"});
  EXPECT_EQ(json.status, 0);
  const std::vector<Json> objects = JsonLines(json.out);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(KeysOf(objects[0]), (Keys{"complete", "f", "failed", "from", "g", "points", "to"}));
  ASSERT_EQ(objects[0]["points"].size(), 1u);
  const Json point = objects[0]["points"][0];
  EXPECT_EQ(KeysOf(point), (Keys{"kind", "value", "x", "y"}));
  EXPECT_EQ(point["kind"], "intersection");
  EXPECT_EQ(point["x"].get<double>(), 1);
  EXPECT_EQ(point["y"].get<double>(), 1);
  // The point is copied out because JsonLines returns a temporary: a reference into it would
  // dangle after this statement.
  const Json same =
      JsonLines(RunDervala({"intersect", "--json", "x", "x", "--from", "-1", "--to", "1"})
                    .out)[0]["points"][0];
  EXPECT_EQ(same["kind"], "coincide");
  EXPECT_EQ(same["end"], Json::parse(R"({"x": 1, "y": 1})"));

  // Notes and the note of an incomplete list go to standard error.
  const Finished noted = RunDervala({"intersect", "x", "2x", "--from", "-1", "--to", "1"});
  // The "G: " tells which of the two expressions the note is about, and the position counts within
  // that expression alone.
  EXPECT_EQ(noted.err, AsStandardError("G: Note at 2: \"2x\" is read as one name: write 2*x for "
                                       "a product\n"));
  const Finished incomplete =
      RunDervala({"intersect", "sin(1/x)", "0", "--from", "-1", "--to", "1"});
  EXPECT_NE(incomplete.err.find("more sign changes than can be told apart: listed "),
            std::string::npos);

  // The command takes two expressions, no fewer and no more, and both ends of the range; --at does
  // not belong to it. Each of these is a usage error, so standard output stays empty.
  for (const Arguments& arguments :
       std::vector<Arguments>{{"intersect", "x", "--from", "0", "--to", "1"},
                              {"intersect", "x", "x", "x", "--from", "0", "--to", "1"},
                              {"intersect", "x", "x", "--from", "0"},
                              {"intersect", "x", "x", "--at", "0"}}) {
    SCOPED_TRACE(Joined(arguments));
    const Finished finished = RunDervala(arguments);
    EXPECT_EQ(finished.status, 2);
    EXPECT_EQ(finished.out, "");
  }
  EXPECT_EQ(RunDervala({"intersect", "x", "x", "--from", "0", "--to", "1"}, "").status, 0);
  // Only one of the two expressions may come from standard input; "-" given twice is refused with
  // status 2.
  EXPECT_EQ(RunDervala({"intersect", "-", "-", "--from", "0", "--to", "1"}, "x\n").status, 2);
}
