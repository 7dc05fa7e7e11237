#include "plot_command.h"

#include <QApplication>
#include <QString>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "context/context.h"
#include "differentiate/differentiate.h"
#include "plot_image.h"
#include "plot_parameters.h"
#include "plot_request.h"
#include "plot_settings.h"
#include "plot_view.h"
#include "profile.h"

namespace dervala {
namespace {

std::string StandardInput() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  std::string text;
  char buffer[1 << 16];
  for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) {
    text.append(buffer, read);
  }
  return text;
}

int DrawPlot(char* argv[], const PlotRequest& request) {
  // The command draws into files only; it must run where there is no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt sees only the program's name, so that it takes no expression for an option of its
  // own ("-platform", "-style").
  int applicationArgc = 1;
  QApplication application(applicationArgc, argv);
  QApplication::setApplicationName("dervala");

  // As the window draws it: the input as typed, then, when both steps succeed, the
  // derivative of its calculated form.
  int status = kSuccess;
  // The stored plot settings are read, never written: the window's first-run step
  // writes into this view only. The modern drawing only when asked for, so that scripts
  // keep the pictures they know.
  const SettingsProfile stored;
  ReadOnlyProfile profile(stored);
  RunFirstRunStep(profile);
  CPlotView view;
  const StoredRange range = ReadStoredRange(profile);
  view.LoadRange(range.minX, range.maxX, range.maxY);
  view.SetDrawLines(ReadDrawLines(profile));
  view.SetModern(request.modern);
  const QSize size(request.width, request.height);
  // The request was checked: its parameters read.
  Parameters parameters;
  for (const std::string& parameter : request.parameters) {
    ReadParameters(parameter, parameters);
  }
  std::vector<PlotParameter> plotParameters;
  for (const Parameter& parameter : parameters.List()) {
    plotParameters.push_back({.name = parameter.name, .value = parameter.value});
  }
  view.SetParameters(plotParameters);
  view.AddExpression(request.expression);
  if (request.derivative) {
    const FormedText formed =
        DerivativeOf(request.expression, parameters.Empty() ? nullptr : &parameters);
    if (formed.failure == 0) {
      view.AddExpression(formed.text);
    } else {
      std::cerr << "dervala plot: " << formed.text << "\n";
      status = kSomeInputFailed;
    }
  }
  // The further functions as "Add to plot" adds them, their derivatives formed alike.
  for (const std::string& function : request.functions) {
    view.AddFunction(function, FunctionChoices{true, request.derivative, false});
    const std::string failure = view.FirstDerivativeFailure(view.FunctionCount() - 1);
    if (!failure.empty()) {
      std::cerr << "dervala plot: " << failure << "\n";
      status = kSomeInputFailed;
    }
  }
  const QString path = QString::fromLocal8Bit(request.output.c_str());
  const PlotImageFormat format = PlotFileFormatOf(request.output) == PlotFileFormat::kSvg
                                     ? PlotImageFormat::kSvg
                                     : PlotImageFormat::kPng;
  if (!WritePlotImage(view, size, QApplication::font(), path, format)) {
    std::cerr << "dervala plot: cannot write " << request.output << "\n";
    return kSomeInputFailed;
  }
  return status;
}

}  // namespace

bool AsksForPlot(int argc, char* argv[]) {
  return argc == 2 && std::string_view(argv[1]) == "plot";
}

int RunPlotCommand(char* argv[]) {
  const DecodedPlotRequest decoded = DecodePlotRequest(StandardInput());
  if (decoded.error) {
    std::cerr << "dervala-window: " << *decoded.error << "\n";
    return kUsageError;
  }
  return DrawPlot(argv, decoded.request);
}

}  // namespace dervala
