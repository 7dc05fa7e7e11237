#include "plot_command.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <iostream>
#include <optional>
#include <string>

#include "calculate.h"
#include "curve.h"
#include "device_context.h"
#include "differentiate.h"
#include "profile.h"
#include "syntax_check.h"

namespace dervala {

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;
// Large enough for any print, small enough that the image (4 bytes a pixel) stays
// within a few hundred megabytes.
constexpr int kLargestSide = 8192;

int UsageError(const QString& message) {
  std::cerr << "dervala plot: " << message.toStdString() << "\n"
            << "usage: dervala plot EXPR [--derivative] --output FILE.png|FILE.svg "
               "[--size WxH]\n";
  return kUsageError;
}

std::optional<QSize> ParseSize(const QString& text) {
  static const QRegularExpression pattern("^([0-9]{1,6})x([0-9]{1,6})$");
  const QRegularExpressionMatch match = pattern.match(text);
  if (!match.hasMatch()) {
    return std::nullopt;
  }
  const int width = match.captured(1).toInt();
  const int height = match.captured(2).toInt();
  if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) {
    return std::nullopt;
  }
  return QSize(width, height);
}

bool WritePng(CCurve& curve, QSize size, const QString& path) {
  QImage image(size, QImage::Format_RGB32);
  if (image.isNull()) {
    return false;
  }
  {
    DeviceContext dc(image);
    curve.Render(dc, size);
  }
  return image.save(path, "PNG");
}

bool WriteSvg(CCurve& curve, QSize size, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return false;
  }
  QSvgGenerator generator;
  generator.setOutputDevice(&file);
  generator.setSize(size);
  generator.setViewBox(QRect(QPoint(0, 0), size));
  generator.setTitle("Dervala");
  // The resolution of an image, so that text has the size it has in a PNG.
  generator.setResolution(QImage(1, 1, QImage::Format_RGB32).logicalDpiX());
  {
    DeviceContext dc(generator, size);
    curve.Render(dc, size);
  }
  file.close();
  return file.error() == QFileDevice::NoError;
}

}  // namespace

int RunPlotCommand(int argc, char* argv[]) {
  // The command draws into files only; it must run where there is no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName("dervala");

  QCommandLineParser parser;
  parser.setApplicationDescription("Draws EXPR as the \"Draw\" page shows it.");
  parser.addPositionalArgument("plot", "The command.");
  parser.addPositionalArgument("EXPR", "The expression in x.");
  const QCommandLineOption derivative(
      "derivative", "Draws the expression and its derivative, as after \"Differentiate\".");
  const QCommandLineOption output("output", "The file to write: .png or .svg.", "FILE");
  const QCommandLineOption size("size", "Width and height in pixels (default 800x600).", "WxH",
                                "800x600");
  parser.addOption(derivative);
  parser.addOption(output);
  parser.addOption(size);
  if (!parser.parse(QApplication::arguments())) {
    return UsageError(parser.errorText());
  }
  const QStringList positional = parser.positionalArguments();
  if (positional.size() != 2 || positional[0] != "plot") {
    return UsageError(positional.size() < 2 ? "EXPR is missing" : "one EXPR only");
  }
  if (!parser.isSet(output)) {
    return UsageError("--output FILE is missing");
  }
  const QString path = parser.value(output);
  const bool svg = path.endsWith(".svg", Qt::CaseInsensitive);
  if (!svg && !path.endsWith(".png", Qt::CaseInsensitive)) {
    return UsageError("the output file must end in .png or .svg");
  }
  const std::optional<QSize> pixels = ParseSize(parser.value(size));
  if (!pixels) {
    return UsageError(QString("--size must be WxH, each from 1 to %1").arg(kLargestSide));
  }

  const std::string input = positional[1].toStdString();
  // A text that is no expression has nothing to draw: no file is written, so that no
  // picture of a made-up curve stands where the script expects the plot.
  if (const SyntaxFault fault = CheckSyntax(input); fault.code != 0) {
    std::cerr << "dervala plot: " << SyntaxErrorText(input, fault) << "\n";
    return kFailure;
  }

  // As the window draws it: the input as typed, then, when both steps succeed, the
  // derivative of its calculated form.
  int status = kSuccess;
  // The stored plot settings are read, never written: the window's first-run step
  // writes into this view only.
  const SettingsProfile stored;
  ReadOnlyProfile profile(stored);
  CCurve curve(profile);
  curve.resize(*pixels);
  curve.ClearExpressions();
  curve.AddExpression(input);
  if (parser.isSet(derivative)) {
    const CalculatedDerivative formed = CalculateAndDifferentiate(input, true);
    if (formed.failure == 0) {
      curve.AddExpression(formed.derivative);
    } else {
      std::cerr << "dervala plot: " << formed.derivative << "\n";
      status = kFailure;
    }
  }

  if (!(svg ? WriteSvg(curve, *pixels, path) : WritePng(curve, *pixels, path))) {
    std::cerr << "dervala plot: cannot write " << path.toStdString() << "\n";
    return kFailure;
  }
  return status;
}

}  // namespace dervala
