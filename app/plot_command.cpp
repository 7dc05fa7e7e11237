#include "plot_command.h"

#include <QApplication>
#include <QString>
#include <charconv>
#include <iostream>
#include <string_view>

#include "context/context.h"
#include "differentiate/differentiate.h"
#include "plot_image.h"
#include "plot_settings.h"
#include "plot_view.h"
#include "profile.h"

namespace dervala {

bool ReadPlotRequest(int argc, char* argv[], PlotRequest& request) {
  if (argc != 8 || std::string_view(argv[1]) != "plot") {
    return false;
  }
  const auto side = [](std::string_view digits, int& value) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc{} && end == digits.data() + digits.size() && value >= 1;
  };
  request.output = argv[2];
  request.derivative = std::string_view(argv[5]) == "1";
  request.modern = std::string_view(argv[6]) == "1";
  request.expression = argv[7];
  return side(argv[3], request.width) && side(argv[4], request.height);
}

int RunPlotCommand(char* argv[], const PlotRequest& request) {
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
  view.AddExpression(request.expression);
  if (request.derivative) {
    const CalculatedDerivative formed = CalculateAndDifferentiate(request.expression, true, false);
    if (formed.failure == 0) {
      view.AddExpression(formed.derivative);
    } else {
      std::cerr << "dervala plot: " << formed.derivative << "\n";
      status = kSomeInputFailed;
    }
  }
  const QString path = QString::fromLocal8Bit(request.output.c_str());
  const PlotImageFormat format =
      path.endsWith(".svg", Qt::CaseInsensitive) ? PlotImageFormat::kSvg : PlotImageFormat::kPng;
  if (!WritePlotImage(view, size, QApplication::font(), path, format)) {
    std::cerr << "dervala plot: cannot write " << request.output << "\n";
    return kSomeInputFailed;
  }
  return status;
}

}  // namespace dervala
