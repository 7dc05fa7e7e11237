// The request between `dervala plot` and the window program: what goes in comes out, and
// the window program refuses what the command line would not have sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/context.h"
#include "plot_request.h"

namespace dervala {
namespace {

// The path holds a backslash, a blank and an equals sign, so each round trip also tests that the
// output field survives them. Width and height sit on the two ends of their range, 8192 and 1, and
// modern keeps its default.
PlotRequest Request(std::string expression) {
  return {.output = "C:\\plots\\a b=c.SVG",
          .width = 8192,
          .height = 1,
          .derivative = true,
          .expression = std::move(expression)};
}

TEST(PlotRequest, AnyExpressionTextComesBackAsItWasSent) {
  // Several texts imitate the format itself: "x\nwidth=1\n" would turn into a second width line if
  // its line ends were sent raw. The string with a zero byte is built with its length, since the
  // literal alone would end at that byte. The last text is exactly as long as allowed: 2 + (limit
  // - 4) + 2.
  const std::vector<std::string> expressions = {
      "sin(x)/x",   "",
      "-x^2",       "--output=a.png",
      "a=b=c",      "x\nwidth=1\n",
      "x\\n\r\n\\", std::string("x\0y", 3),
      "\xCF\x80*x", "x+" + std::string(kMaxExpressionLength - 4, '0') + "+x",
  };
  for (const std::string& expression : expressions) {
    SCOPED_TRACE(expression.substr(0, 40));
    const PlotRequest sent = Request(expression);
    const EncodedPlotRequest encoded = EncodePlotRequest(sent);
    ASSERT_FALSE(encoded.error) << *encoded.error;
    // One line a field, whatever the expression holds.
    EXPECT_EQ(std::count(encoded.text.begin(), encoded.text.end(), '\n'), 6);
    const DecodedPlotRequest decoded = DecodePlotRequest(encoded.text);
    ASSERT_FALSE(decoded.error) << *decoded.error;
    EXPECT_EQ(decoded.request, sent);
  }
  // Pins the exact text, and with it the order of the fields and the defaults for those left
  // unset.
  const PlotRequest plain = {.output = "a.png", .expression = "x"};
  EXPECT_EQ(EncodePlotRequest(plain).text,
            "output=a.png\nwidth=800\nheight=600\nderivative=0\nmodern=0\nexpression=x\n");
}

// The further functions are a line each, in their order; none at all for a single plot,
// whose request stays as it was.
TEST(PlotRequest, FurtherFunctionsComeBackInTheirOrder) {
  PlotRequest sent = Request("sin(x)");
  // An empty function still takes a line of its own, the one with a line end inside must not split
  // into two, and the last is exactly at the length limit.
  sent.functions = {"cos(x)", "", "x\nfunction=y", std::string(kMaxExpressionLength, '1')};
  const EncodedPlotRequest encoded = EncodePlotRequest(sent);
  ASSERT_FALSE(encoded.error) << *encoded.error;
  EXPECT_EQ(std::count(encoded.text.begin(), encoded.text.end(), '\n'), 6 + 4);
  const DecodedPlotRequest decoded = DecodePlotRequest(encoded.text);
  ASSERT_FALSE(decoded.error) << *decoded.error;
  EXPECT_EQ(decoded.request, sent);

  PlotRequest many = Request("x");
  // The expression counts towards the limit too: 16 further functions make 17 in all and are
  // refused, and dropping one leaves 1 + 15 = 16, which passes.
  many.functions.assign(kMaxPlotFunctions, "x");
  const std::string error = "a plot holds at most 16 functions";
  EXPECT_EQ(EncodePlotRequest(many).error, error);
  many.functions.pop_back();
  const EncodedPlotRequest sixteen = EncodePlotRequest(many);
  ASSERT_FALSE(sixteen.error);
  // One more line appended by hand makes a seventeenth function, so the decoder has to count for
  // itself.
  EXPECT_EQ(DecodePlotRequest(sixteen.text + "function=x\n").error, error);
  PlotRequest tooLong = Request("x");
  tooLong.functions = {std::string(kMaxExpressionLength + 1, 'x')};
  EXPECT_EQ(EncodePlotRequest(tooLong).error, "Expression too long");
  // Cutting at the first "function=" keeps the six leading lines, and the overlong function then
  // follows as the only further one.
  EXPECT_EQ(DecodePlotRequest(sixteen.text.substr(0, sixteen.text.find("function=")) +
                              "function=" + tooLong.functions[0] + "\n")
                .error,
            "Expression too long");
}

// The parameters are a line each, read back exactly; one that cannot be declared is refused
// on both sides.
TEST(PlotRequest, ParametersComeBackAsTheyWereDeclared) {
  PlotRequest sent = Request("a*x+b");
  sent.parameters = {"a=2", "b=-0.1"};
  const EncodedPlotRequest encoded = EncodePlotRequest(sent);
  ASSERT_FALSE(encoded.error) << *encoded.error;
  // The leading line end pins both as whole lines, one right after the other. The value holds an
  // equals sign itself, so a field's name ends at the first one in its line.
  EXPECT_NE(encoded.text.find("\nparameter=a=2\nparameter=b=-0.1\n"), std::string::npos);
  const DecodedPlotRequest decoded = DecodePlotRequest(encoded.text);
  ASSERT_FALSE(decoded.error) << *decoded.error;
  EXPECT_EQ(decoded.request, sent);
  // In turn: the variable's name, a name without a value, two declarations in one, nothing at all,
  // and a value that is not finite.
  for (const std::string bad : {"x=1", "a", "a=2;b=3", "", "a=inf"}) {
    SCOPED_TRACE(bad);
    PlotRequest refused = Request("x");
    refused.parameters = {bad};
    const std::string error = "the parameter \"" + bad + "\" cannot be declared";
    EXPECT_EQ(EncodePlotRequest(refused).error, error);
    EXPECT_EQ(
        DecodePlotRequest(EncodePlotRequest(Request("x")).text + "parameter=" + bad + "\n").error,
        error);
  }
  // Parameter names ignore case, so a and A are one name declared twice.
  PlotRequest twice = Request("x");
  twice.parameters = {"a=1", "A=2"};
  EXPECT_TRUE(EncodePlotRequest(twice).error);
}

// Both sides check the same fields: the command line sends no request that the window
// program would refuse, and the window program draws none that the command line would not
// have sent.
TEST(PlotRequest, BothSidesRefuseAFieldOutOfItsBounds) {
  // Sizes are tried just outside their range, 0 and 8193, and the expression one character over
  // its limit. The name "png" has no dot and so no extension.
  const struct {
    PlotRequest request;
    std::string error;
  } cases[] = {
      {{.output = "a.txt", .expression = "x"},
       "the output file \"a.txt\" ends in neither .png nor .svg"},
      {{.output = "png", .expression = "x"},
       "the output file \"png\" ends in neither .png nor .svg"},
      {{.output = "a.png", .width = 0, .expression = "x"}, "the width 0 is not from 1 to 8192"},
      {{.output = "a.png", .height = 8193, .expression = "x"},
       "the height 8193 is not from 1 to 8192"},
      {{.output = "a.png", .expression = std::string(kMaxExpressionLength + 1, 'x')},
       "Expression too long"},
  };
  for (const auto& example : cases) {
    SCOPED_TRACE(example.error);
    const EncodedPlotRequest encoded = EncodePlotRequest(example.request);
    EXPECT_EQ(encoded.error, example.error);
    // A refused request leaves no partial text that could be sent by mistake.
    EXPECT_EQ(encoded.text, "");
    // The same request written by hand, as a sender without the check would.
    std::string text = "output=" + example.request.output +
                       "\nwidth=" + std::to_string(example.request.width) +
                       "\nheight=" + std::to_string(example.request.height) +
                       "\nderivative=0\nmodern=0\nexpression=" + example.request.expression + "\n";
    // The text is put together without escaping, which works because no case holds a backslash or
    // a line end.
    EXPECT_EQ(DecodePlotRequest(text).error, example.error);
  }
}

TEST(PlotRequest, TextThatIsNoRequestIsRefused) {
  // Five complete lines with only the expression left out, so each case below decides how the
  // request ends.
  const std::string fields = "output=a.png\nwidth=800\nheight=600\nderivative=0\nmodern=0\n";
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "the field \"output\" is missing"},
      {fields, "the field \"expression\" is missing"},
      {fields + "expression=x", "the request ends inside a line"},
      {fields + "expression=x\nexpression=y\n", "the field \"expression\" is given twice"},
      {fields + "expression=x\ncolour=red\n", "no field \"colour\" in a plot request"},
      {fields + "expression\n", "no field \"expression\" in a plot request"},
      {fields + "expression=x\\q\n", "the field \"expression\" holds no value of its kind"},
      {fields + "expression=x\\\n", "the field \"expression\" holds no value of its kind"},
      // A line end turned into "\r\n" on the way.
      {fields + "expression=x\r\n", "the field \"expression\" holds no value of its kind"},
  };
  // The closing line end is required, which is how a request cut short is noticed. A line without
  // an equals sign is taken whole as a field name, hence "no field" even for "expression". Unknown
  // escapes, a lone backslash at the end and a raw carriage return are all refused as values.
  for (const auto& example : cases) {
    SCOPED_TRACE(example.text);
    EXPECT_EQ(DecodePlotRequest(example.text).error, example.error);
  }
  // A width is digits only, without sign, blank or unit, and 99999999999 is more than a 32-bit int
  // holds. These are faults of form; a readable number such as 0 gets the range message instead.
  for (const char* width : {"", "-5", "+5", "5px", " 5", "99999999999"}) {
    SCOPED_TRACE(width);
    EXPECT_EQ(DecodePlotRequest("output=a.png\nwidth=" + std::string(width) +
                                "\nheight=600\nderivative=0\nmodern=0\nexpression=x\n")
                  .error,
              "the field \"width\" holds no value of its kind");
  }
  // A flag is exactly "0" or "1"; even "01" is refused, though it would read as the number 1.
  for (const char* flag : {"", "2", "true", "01"}) {
    SCOPED_TRACE(flag);
    EXPECT_EQ(DecodePlotRequest(fields.substr(0, fields.find("derivative=")) +
                                "derivative=" + flag + "\nmodern=0\nexpression=x\n")
                  .error,
              "the field \"derivative\" holds no value of its kind");
  }
}

// Only the end of the path counts, in either case of letters: "dir.svg/a.png" is a PNG, and
// "a.png.txt" has no format. The dot is needed, so ".svg" serves while "svg" does not.
TEST(PlotRequest, TheExtensionNamesTheFormat) {
  const struct {
    const char* path;
    std::optional<PlotFileFormat> format;
  } cases[] = {
      {"a.png", PlotFileFormat::kPng},
      {"A.PNG", PlotFileFormat::kPng},
      {"a.Svg", PlotFileFormat::kSvg},
      {".svg", PlotFileFormat::kSvg},
      {"dir.svg/a.png", PlotFileFormat::kPng},
      {"a.svgz", std::nullopt},
      {"a.png.txt", std::nullopt},
      {"svg", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& example : cases) {
    SCOPED_TRACE(example.path);
    EXPECT_EQ(PlotFileFormatOf(example.path), example.format);
  }
}

}  // namespace
}  // namespace dervala
