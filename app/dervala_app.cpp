#include "dervala_app.h"

#include <QApplication>

#include "after_first_paint.h"
#include "application_icon.h"
#include "dervala_dlg.h"
#include "held_profile.h"
#include "profile.h"
#include "startup_probe.h"

namespace dervala {

int RunApplication(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Kestrome"));
  QApplication::setApplicationName(QStringLiteral("Dervala"));
  QGuiApplication::setDesktopFileName(QStringLiteral("dervala"));

  SettingsProfile stored;
  HeldProfile profile(stored);
  CDervalaDlg dialog(profile);
  // What the first paint does not need waits for it: the application's icon (set before the
  // window opens it would be sent to the window system twice) and the first start's profile
  // writes, which the file system would commit first.
  new AfterFirstPaint(dialog, [&profile] {
    QApplication::setWindowIcon(ApplicationIcon());
    profile.Release();
  });
  if (qEnvironmentVariableIsSet("DERVALA_STARTUP_PROBE")) {
    StartStartupProbe(dialog);
  }
  // The program ends when its one window closes; what the dialog returns tells nothing.
  dialog.exec();
  return 0;
}

}  // namespace dervala
