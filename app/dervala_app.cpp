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
  // What the window's first paint does not need waits for it: the application's icon, for
  // the windows opened later (the window has its own; the application's, set before the
  // window opens, would reach the window system as well), and the first start's writing
  // of the profile.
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
