#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <cstring>

#include "startup_probe.h"

// An empty Qt dialog, for scripts/startup-time.sh --against: the least a window program of
// Qt's takes to show itself, on the same machine in the same run as the window. With
// --label it shows one line of text, and so pays for loading the fonts, as every window
// with a word on it does.
int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Empty dialog"));
  if (argc > 1 && std::strcmp(argv[1], "--label") == 0) {
    new QLabel(QStringLiteral("Input expression:"), &dialog);
  }
  if (qEnvironmentVariableIsSet("DERVALA_STARTUP_PROBE")) {
    dervala::StartStartupProbe(dialog);
  }
  dialog.exec();
  return 0;
}
