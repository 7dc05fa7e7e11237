/*
 * Runs the built program's plot command and compares the image it writes, pixel for pixel, with
 * what a CCurve in this process renders from the same settings. UseRange comes first: it stores
 * one range both in a settings file for the program and in a MemoryProfile for the curve, and
 * returns the environment that leads the program to that file. RunPlot then starts the program
 * with it, and WindowPaint or a CCurve built in the test gives the expected picture. Tests of
 * refused input look at the exit status, the message and the absence of a file instead.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "context/context.h"
#include "curve.h"
#include "decimal_comma_locale.h"
#include "differentiate/differentiate.h"
#include "plot_test_support.h"
#include "profile.h"
#include "program_run.h"

namespace dervala {
namespace {

// The section as MemoryProfile is asked for it, with a backslash. UseRange spells the same section
// with slashes for QSettings, so a renamed key has to change in both places.
constexpr const char* kSection = "Options\\Curve";

// Puts "plot" before the arguments and hands back the status and error text for the caller to
// check. A test that compares a picture passes the environment from UseRange, since without it the
// program is not pointed at the test's settings.
FinishedRun RunPlot(const QStringList& arguments, const EnvironmentChanges& environment = {},
                    std::string input = {}) {
  std::vector<std::string> texts = {"plot"};
  for (const QString& argument : arguments) {
    texts.push_back(argument.toStdString());
  }
  return RunProgram(DERVALA_PROGRAM, texts,
                    {.input = std::move(input), .environment = environment});
}

// A configuration folder of the test's own for the program, holding `range`, and the
// same range in `memory`. Tests run in parallel, so they share no profile file.
struct Range {
  // The limits are text, as the profile stores them as strings, so a fraction such as "-1.5"
  // arrives exactly as written here.
  const char* minX;
  const char* maxX;
  // The tests here all pass "32767", so only the x range differs between them.
  const char* maxY;
};

// The returned environment holds a path below `folder`, and QTemporaryDir removes its folder when
// it is destroyed, so `folder` has to outlive each run that uses the environment. A test may
// append further variables to the result.
EnvironmentChanges UseRange(const QTemporaryDir& folder, MemoryProfile& memory, Range range) {
  QSettings settings(folder.filePath("config/Kestrome/Dervala.conf"), QSettings::IniFormat);
  // With FirstTime at 1 the plot takes its defaults instead of the stored range, so this 0 is what
  // makes the values below count.
  settings.setValue("Options/Curve/FirstTime", 0);
  settings.setValue("Options/Curve/MinX", range.minX);
  settings.setValue("Options/Curve/MaxX", range.maxX);
  settings.setValue("Options/Curve/MaxY", range.maxY);
  settings.setValue("Options/Curve/DrawLines", 1);
  // Puts the pending keys into the file, which another process reads and which one test compares
  // byte for byte.
  settings.sync();
  // The same five values again for the curve in this process. A value changed in one half only
  // would make the pictures differ for a reason that has nothing to do with drawing.
  memory.WriteProfileInt(kSection, "FirstTime", 0);
  memory.WriteProfileString(kSection, "MinX", range.minX);
  memory.WriteProfileString(kSection, "MaxX", range.maxX);
  memory.WriteProfileString(kSection, "MaxY", range.maxY);
  memory.WriteProfileInt(kSection, "DrawLines", 1);
  // Qt adds the organisation folder and the file name below XDG_CONFIG_HOME itself, so the
  // variable names only the "config" folder above them.
  return {{"XDG_CONFIG_HOME", folder.filePath("config").toStdString()}};
}

// Gives the expected picture without showing a window. The function is added first and its
// derivative second, the order in which the curve tells the two apart.
QImage WindowPaint(MemoryProfile& profile, const std::string& input, bool derivative, QSize size) {
  CCurve curve(profile);
  curve.AddExpression(input);
  if (derivative) {
    // The derivative is taken from the text that Calculate returns, not from the raw input, and
    // its own text is then added like a typed expression.
    curve.AddExpression(Differentiate(Calculate(input).text).text);
  }
  return RenderCurve(curve, size);
}

TEST(PlotCommand, WritesWhatTheWindowPaintsOnTheProfilesRange) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  MemoryProfile memory;
  const EnvironmentChanges environment = UseRange(folder, memory, {"-2", "8", "32767"});
  const QString path = folder.filePath("plot.png");
  const FinishedRun run =
      RunPlot({"x^sin(x)", "--derivative", "--output", path, "--size", "320x240"}, environment);
  ASSERT_EQ(run.status, 0) << run.err;
  // A file that is missing or cannot be decoded gives a null image of size 0x0, so the size check
  // below catches that case too.
  const QImage written(path);
  ASSERT_EQ(written.size(), QSize(320, 240));
  // QImage finds two images unequal when their formats differ, and the PNG reader picks its own
  // format, so the loaded image is converted before the comparison.
  EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32),
            WindowPaint(memory, "x^sin(x)", true, QSize(320, 240)));

  // Covers two more rules in one run: the suffix counts in capitals too, and without --size the
  // image is 800x600.
  const QString plain = folder.filePath("plain.PNG");
  ASSERT_EQ(RunPlot({"sin(x)/x", "--output", plain}, environment).status, 0);
  const QImage defaultSize(plain);
  EXPECT_EQ(defaultSize.size(), QSize(800, 600));
  EXPECT_EQ(defaultSize.convertToFormat(QImage::Format_RGB32),
            WindowPaint(memory, "sin(x)/x", false, QSize(800, 600)));
}

TEST(PlotCommand, WritesSvgWithTheCaption) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  MemoryProfile memory;
  const EnvironmentChanges environment = UseRange(folder, memory, {"-20", "20", "32767"});
  const QString path = folder.filePath("plot.svg");
  ASSERT_EQ(RunPlot({"sin(10*x)", "--derivative", "--output", path}, environment).status, 0);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray svg = file.readAll();
  EXPECT_TRUE(svg.contains("<svg"));
  // The caption is looked for in two pieces, its left side here and the derivative below, so the
  // test does not fix how the SVG divides the text between them.
  EXPECT_TRUE(svg.contains("d(sin(10*x))/dx = "));
  EXPECT_TRUE(svg.contains("10*cos(10*x)"));
  // No --size was given, so the default 800x600 has to show up as the drawing's coordinate range.
  EXPECT_TRUE(svg.contains("viewBox=\"0 0 800 600\""));
}

TEST(PlotCommand, RefusesBadUsageAndReportsAFileItCannotWrite) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString png = folder.filePath("a.png");
  // Status 2 goes with a command line that is refused as such: no output, no expression, "-"
  // beside another expression, an unknown suffix or option, a bad size. Status 1 goes with a
  // well-formed command whose file cannot be created, here because the folder "missing" does not
  // exist, tried for both image formats.
  const struct {
    QStringList arguments;
    int status;
  } cases[] = {
      {{"x"}, 2},
      {{"--output", png}, 2},
      {{"x", "-", "--output", png}, 2},
      {{"x", "--output", folder.filePath("a.txt")}, 2},
      {{"x", "--output", png, "--size", "0x10"}, 2},
      {{"x", "--output", png, "--size", "20"}, 2},
      {{"x", "--output", png, "--size", "8193x10"}, 2},
      {{"x", "--output", png, "--colour"}, 2},
      {{"x", "--output", folder.filePath("missing/a.png")}, 1},
      {{"x", "--output", folder.filePath("missing/a.svg")}, 1},
  };
  for (const auto& example : cases) {
    SCOPED_TRACE(example.arguments.join(' ').toStdString());
    // No environment is passed, as the range has no bearing on a run that ends without an image.
    const FinishedRun run = RunPlot(example.arguments);
    EXPECT_EQ(run.status, example.status);
    EXPECT_FALSE(run.err.empty());
  }
  // The cases that name a.png are all usage errors, so one check after the loop covers them
  // together.
  EXPECT_FALSE(QFile::exists(png));
}

TEST(PlotCommand, TextThatIsNoExpressionGetsItsMessageAndNoFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath("plot.png");
  // The same broken text with and without --derivative, as asking for the derivative must not
  // change the message or the status.
  for (const QStringList& arguments : {QStringList{"sin(", "--output", path},
                                       QStringList{"sin(", "--derivative", "--output", path}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const FinishedRun run = RunPlot(arguments);
    EXPECT_EQ(run.status, 1);
    // Positions count from 1: in "sin(" the bracket is the fourth character. The text is searched
    // for, not compared whole, so other output around it does not fail the test.
    EXPECT_NE(run.err.find("dervala plot: Syntax error at 4: \"(\" is not closed\n"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(QFile::exists(path));
  }
}

// The longest text that the engine takes reaches the window program whole, through any
// system's limit on an argument's length; a longer one has nothing to draw, as a text that
// is no expression has not, and gets no file.
TEST(PlotCommand, DrawsTheLongestExpressionAndRefusesALongerOne) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  MemoryProfile memory;
  const EnvironmentChanges environment = UseRange(folder, memory, {"-2", "2", "32767"});
  // Only the whole text draws the parabola: a part of it would draw another curve or none.
  std::string longest = "x^2";
  // Each "+0" adds two characters and leaves the value of x^2 as it is, so the text grows while
  // the curve stays the same.
  while (longest.size() + 2 <= kMaxExpressionLength) {
    longest += "+0";
  }
  // Fills the one place that may be left. With a limit of 6 the loop stops at "x^2+0", five
  // characters, and this makes it "x^2+00"; with a limit of 7 the loop ends exactly there and
  // nothing is added.
  longest.resize(kMaxExpressionLength, '0');
  const QString path = folder.filePath("longest.png");
  const FinishedRun run = RunPlot(
      {QString::fromStdString(longest), "--output", path, "--size", "200x150"}, environment);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32),
            WindowPaint(memory, longest, false, QSize(200, 150)));

  const QString refused = folder.filePath("refused.png");
  // One more zero at the end is still the same function, so the length alone can be the reason for
  // the refusal.
  const FinishedRun longer =
      RunPlot({QString::fromStdString(longest + "0"), "--output", refused}, environment);
  EXPECT_EQ(longer.status, 1);
  EXPECT_EQ(longer.err, "dervala plot: Expression too long\n");
  EXPECT_FALSE(QFile::exists(refused));
}

// "-" is the one line of standard input, as for every command. A text longer than the
// substituted numbers allow is drawn, as its values need no written number; one whose
// values go through such a text (a number written against x, "2x") is refused.
TEST(PlotCommand, ReadsStandardInputAndDrawsLongTexts) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  MemoryProfile memory;
  const EnvironmentChanges environment = UseRange(folder, memory, {"-20", "20", "32767"});
  const QString typed = folder.filePath("typed.png");
  const QString read = folder.filePath("read.png");
  ASSERT_EQ(RunPlot({"x^2", "--output", typed}, environment).status, 0);
  // The line break that ends the piped line is not part of the expression, so the picture has to
  // equal the one from the typed argument.
  const FinishedRun piped = RunPlot({"-", "--output", read}, environment, "x^2\n");
  ASSERT_EQ(piped.status, 0) << piped.err;
  // Both images were written by the program and loaded in the same way, so they are compared
  // without a conversion.
  EXPECT_EQ(QImage(read), QImage(typed));
  // Empty input and input of two lines both break the one-line rule and count as usage errors,
  // status 2.
  for (const std::string& input : {std::string(), std::string("x\nx^2\n")}) {
    EXPECT_EQ(RunPlot({"-", "--output", folder.filePath("none.png")}, environment, input).status,
              2);
  }
  EXPECT_FALSE(QFile::exists(folder.filePath("none.png")));

  std::string sum = "x";
  // Starts at one character and grows by two, so it ends at exactly 5715: 1 + 2 * 2857, a sum of
  // 2858 terms.
  while (sum.size() < 5715) {
    sum += "+x";
  }
  const QString longPath = folder.filePath("long.png");
  ASSERT_EQ(RunPlot({QString::fromStdString(sum), "--output", longPath}, environment).status, 0);
  EXPECT_EQ(QImage(longPath).convertToFormat(QImage::Format_RGB32),
            WindowPaint(memory, sum, false, QSize(800, 600)));
  // Not the picture of a text without values.
  const QString empty = folder.filePath("empty.png");
  // The comparison above would also hold if both sides had drawn no curve. "y" is accepted with
  // status 0 and has no values over x, so its picture shows what that would look like.
  ASSERT_EQ(RunPlot({"y", "--output", empty}, environment).status, 0);
  EXPECT_NE(QImage(longPath), QImage(empty));

  std::string juxtaposed = "2x";
  // Starts at two characters and grows by three, so it ends at 9002: 2 + 3 * 3000, a sum of 3001
  // terms.
  while (juxtaposed.size() < 9000) {
    juxtaposed += "+2x";
  }
  const QString refusedPath = folder.filePath("refused.png");
  const FinishedRun refused =
      RunPlot({QString::fromStdString(juxtaposed), "--output", refusedPath}, environment);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("dervala plot: Expression too long\n"), std::string::npos);
  EXPECT_FALSE(QFile::exists(refusedPath));
}

// A file that cannot be opened reads as an empty string, just like an empty one. Two missing files
// would therefore compare as equal, so one side has to be known not to be empty.
std::string ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Every file below `folder`.
std::vector<std::string> FilesBelow(const QString& folder) {
  std::vector<std::string> files;
  // Hidden files are included, so a dot file left by the program is found as well. Folders are not
  // listed, and the order is that of the file system, which a comparison with more than one
  // expected path would have to sort.
  QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
  while (walk.hasNext()) {
    files.push_back(walk.next().toStdString());
  }
  return files;
}

TEST(PlotCommand, ReadsTheStoredPlotSettingsAndNeverWritesTheProfile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  MemoryProfile memory;
  const EnvironmentChanges environment = UseRange(folder, memory, {"-3", "5", "32767"});
  const QString profile = folder.filePath("config/Kestrome/Dervala.conf");
  const std::string before = ReadAll(profile);
  ASSERT_FALSE(before.empty());
  const QString path = folder.filePath("plot.png");
  ASSERT_EQ(
      RunPlot({"x^2", "--derivative", "--output", path, "--size", "200x150"}, environment).status,
      0);
  // Compares bytes rather than values, so a rewrite that kept the settings but changed their order
  // or layout would fail too.
  EXPECT_EQ(ReadAll(profile), before);
  EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32),
            WindowPaint(memory, "x^2", true, QSize(200, 150)));

  // A profile that asks for the first-run step: the plot uses the defaults that step
  // would write, as the window does, and the file stays as it was.
  {
    // The surrounding block matters: the destructor of QSettings writes both keys to the file
    // before it is read and the program starts.
    QSettings settings(profile, QSettings::IniFormat);
    settings.setValue("Options/Curve/FirstTime", 1);
    // This 0 and the range from -3 to 5 remain in the file as values that the plot has to pass
    // over while FirstTime is 1.
    settings.setValue("Options/Curve/DrawLines", 0);
  }
  const std::string firstRun = ReadAll(profile);
  ASSERT_EQ(RunPlot({"x^2", "--output", path, "--size", "200x150"}, environment).status, 0);
  EXPECT_EQ(ReadAll(profile), firstRun);
  // Holds nothing, so the curve drawn from it has only its defaults to go by.
  MemoryProfile defaults;
  EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32),
            WindowPaint(defaults, "x^2", false, QSize(200, 150)));
}

TEST(PlotCommand, CreatesNoProfileWhereThereWasNone) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The folder exists but is empty, so nothing stands in the way of a settings file being created
  // in it.
  ASSERT_TRUE(QDir(folder.path()).mkpath("config"));
  // HOME is moved as well as XDG_CONFIG_HOME, so a file that went to the home folder instead would
  // also land below the folder searched at the end.
  const EnvironmentChanges environment = {
      {"XDG_CONFIG_HOME", folder.filePath("config").toStdString()},
      {"HOME", folder.path().toStdString()}};
  const QString path = folder.filePath("out/plot.svg");
  ASSERT_TRUE(QDir(folder.path()).mkpath("out"));
  ASSERT_EQ(RunPlot({"sin(x)", "--derivative", "--output", path}, environment).status, 0);
  // The image, and nothing else.
  EXPECT_EQ(FilesBelow(folder.path()), std::vector<std::string>{path.toStdString()});
  // FilesBelow names files only; this adds that no empty subfolder was left behind in "config".
  EXPECT_TRUE(QDir(folder.filePath("config")).isEmpty());
}

// "Save image ..." of the window and the command draw through the same routine: the same
// profile and the same size give the same file.
TEST(PlotCommand, WritesWhatSaveImageOfTheWindowWrites) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  MemoryProfile memory;
  const EnvironmentChanges environment = UseRange(folder, memory, {"-6", "9", "32767"});
  CCurve curve(memory);
  // The same size as --size below, as the image saved from the window takes the window's size.
  curve.resize(360, 250);
  curve.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&curve));
  curve.AddExpression("x^sin(x)");
  curve.AddExpression(Differentiate(Calculate("x^sin(x)").text).text);
  for (const char* name : {"window.png", "window.svg"}) {
    SCOPED_TRACE(name);
    // Queued before OnCommand, which does not return while its modal dialog is open: the timer
    // fires inside the dialog's own event loop and completes it there. The captured references
    // stay valid for the same reason.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->selectNameFilter(QString(name).endsWith(".svg") ? "SVG image (*.svg)"
                                                              : "PNG image (*.png)");
      dialog->selectFile(folder.filePath(name));
      // QFileDialog::accept is protected, so it is called by name through the meta-object.
      QMetaObject::invokeMethod(dialog, "accept");
    });
    curve.OnCommand(kSaveImageCommand);
    // Skips the six letters of "window": "window.png" leaves ".png", which gives "command.png".
    // Another base name would need another offset.
    const QString command = folder.filePath(QString("command") + (name + 6));
    ASSERT_EQ(
        RunPlot({"x^sin(x)", "--derivative", "--output", command, "--size", "360x250"}, environment)
            .status,
        0);
    const std::string saved = ReadAll(folder.filePath(name));
    ASSERT_FALSE(saved.empty());
    // PNG files are compared decoded, as equal pixels can be packed into different bytes. The SVG
    // is text and has to match byte for byte.
    if (QString(name).endsWith(".png")) {
      EXPECT_EQ(QImage(folder.filePath(name)), QImage(command));
    } else {
      EXPECT_EQ(saved, ReadAll(command));
    }
  }
}

// The labels are written with a decimal point under a decimal-comma locale too, so the
// image is the same.
TEST(PlotCommand, DrawsTheSameUnderADecimalCommaLocale) {
  // Lives to the end of the test, as LOCPATH below hands its folder to the program.
  const DecimalCommaLocale locale;
  if (!locale.Available()) {
    GTEST_SKIP() << "cannot generate de_DE.UTF-8";
  }
  QTemporaryDir folder;
  MemoryProfile memory;
  // Fractional limits matter here: where the comma is the decimal sign, C's strtod stops at the
  // point and reads "-1.5" as -1, which would shift the picture.
  EnvironmentChanges environment = UseRange(folder, memory, {"-1.5", "2.5", "32767"});
  environment.push_back({"LOCPATH", locale.Folder()});
  // LC_ALL overrides LANG and the single LC_ variables, so the outcome does not depend on the
  // locale settings of the machine.
  environment.push_back({"LC_ALL", DecimalCommaLocale::kName});
  const QString path = folder.filePath("comma.png");
  ASSERT_EQ(RunPlot({"x^3", "--output", path, "--size", "300x200"}, environment).status, 0);
  EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32),
            WindowPaint(memory, "x^3", false, QSize(300, 200)));
}

}  // namespace
}  // namespace dervala

namespace dervala {
namespace {

// --modern draws what the window's modern drawing paints at that size; without it the
// picture is the specified one, whatever the window's choice, which scripts rely on.
TEST(PlotCommand, ModernDrawsTheWindowsModernDrawingOnlyWhenAskedFor) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  MemoryProfile memory;
  EnvironmentChanges environment = UseRange(folder, memory, {"-20", "20", "32767"});
  {
    QSettings settings(folder.filePath("config/Kestrome/Dervala.conf"), QSettings::IniFormat);
    // Stored before both runs, so the second one, without --modern, shows that this choice does
    // not reach the command.
    settings.setValue("Options/Curve/ModernDrawing", 1);
  }
  const QSize size(320, 240);
  const QString modern = folder.filePath("modern.png");
  ASSERT_EQ(RunPlot({"tan(x)", "--derivative", "--modern", "--output", modern, "--size", "320x240"},
                    environment)
                .status,
            0);
  CCurve window(memory);
  window.SetModernDrawing(true);
  window.AddExpression("tan(x)");
  // The derivative of tan(x), written out by hand, so this picture does not depend on
  // Differentiate.
  window.AddExpression("sec(x)^2");
  EXPECT_EQ(QImage(modern).convertToFormat(QImage::Format_RGB32), RenderCurve(window, size));

  const QString specified = folder.filePath("specified.png");
  ASSERT_EQ(
      RunPlot({"tan(x)", "--derivative", "--output", specified, "--size", "320x240"}, environment)
          .status,
      0);
  // A fresh profile, so nothing that the modern window did with `memory` can reach the expected
  // plain picture.
  MemoryProfile plain;
  // Called to fill `plain`. It also writes the settings file again, after the last run that reads
  // it in this test.
  UseRange(folder, plain, {"-20", "20", "32767"});
  EXPECT_EQ(QImage(specified).convertToFormat(QImage::Format_RGB32),
            WindowPaint(plain, "tan(x)", true, size));
}

// Several EXPRs: the window's plot after "Add to plot" of each, with the derivatives that
// --derivative asks for, named in the legend; past sixteen, a usage error and no file.
TEST(PlotCommand, DrawsSeveralFunctionsAsTheWindowAddsThem) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  MemoryProfile memory;
  const EnvironmentChanges environment = UseRange(folder, memory, {"-5", "5", "32767"});
  const QSize size(360, 250);
  const QString file = folder.filePath("three.png");
  ASSERT_EQ(RunPlot({"sin(x)", "x^2/8", "1/x", "--derivative", "--modern", "--output", file,
                     "--size", "360x250"},
                    environment)
                .status,
            0);
  CCurve window(memory);
  window.SetModernDrawing(true);
  window.AddExpression("sin(x)");
  window.AddExpression("cos(x)");
  window.AddFunction("x^2/8");
  window.AddFunction("1/x");
  // Functions count from 0: sin(x) already has its derivative from the second AddExpression, while
  // 1 and 2 are x^2/8 and 1/x, whose derivatives the window works out itself.
  window.SetFunctionChoices(1, FunctionChoices{true, true, false});
  window.SetFunctionChoices(2, FunctionChoices{true, true, false});
  EXPECT_EQ(QImage(file).convertToFormat(QImage::Format_RGB32), RenderCurve(window, size));
  EXPECT_NE(window.LegendRect(), QRect());
  // The names f, g, h follow the order of adding, each derivative right after its function. The
  // texts are exact, so (2*x*1)/8 has to appear in just this unsimplified form.
  EXPECT_EQ(LegendText(window),
            "f(x) = sin(x)\nf\u2032(x) = cos(x)\ng(x) = x^2/8\ng\u2032(x) = (2*x*1)/8\n"
            "h(x) = 1/x\nh\u2032(x) = -1/x^2");

  // --param declares a constant of every function, its value drawn in, as the window's
  // "Parameters ..." does.
  const QString family = folder.filePath("family.png");
  ASSERT_EQ(RunPlot({"a*x^2", "sin(a*x)", "--param", "a=2", "--derivative", "--output", family,
                     "--size", "360x250"},
                    environment)
                .status,
            0);
  MemoryProfile plain;
  UseRange(folder, plain, {"-5", "5", "32767"});
  CCurve declared(plain);
  declared.SetParameters({{.name = "a", .value = 2}});
  declared.AddExpression("a*x^2");
  // The derivative keeps the name a instead of its value; with a = 2 the line drawn is 4*x.
  declared.AddExpression("a*2*x");
  declared.AddFunction("sin(a*x)");
  declared.SetFunctionChoices(1, FunctionChoices{true, true, false});
  EXPECT_EQ(QImage(family).convertToFormat(QImage::Format_RGB32), RenderCurve(declared, size));

  QStringList seventeen;
  // Gives "1*x" to "17*x", each a proper expression, so only their number, one above sixteen, can
  // be refused.
  for (int k = 1; k <= 17; ++k) {
    seventeen << QString::number(k) + "*x";
  }
  const QString refused = folder.filePath("refused.png");
  const FinishedRun run = RunPlot(seventeen + QStringList{"--output", refused}, environment);
  EXPECT_EQ(run.status, kUsageError);
  // rfind with start 0 can match only at the very beginning, so this checks how the output starts
  // and lets more text follow.
  EXPECT_EQ(run.err.rfind("dervala plot: at most 16 EXPRs\n", 0), 0u) << run.err;
  EXPECT_FALSE(QFile::exists(refused));
}

}  // namespace
}  // namespace dervala
