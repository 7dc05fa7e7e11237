#include "dervala_app.h"

#include <QApplication>
#include <memory>

#include "application_icon.h"
#include "dervala_dlg.h"
#include "profile.h"
#include "startup_probe.h"

namespace dervala {

int RunApplication(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Kestrome"));
  QApplication::setApplicationName(QStringLiteral("Dervala"));
  QGuiApplication::setDesktopFileName(QStringLiteral("dervala"));
  QApplication::setWindowIcon(ApplicationIcon());

  SettingsProfile profile;
  CDervalaDlg dialog(profile);
  std::unique_ptr<StartupProbe> probe;
  if (qEnvironmentVariableIsSet("DERVALA_STARTUP_PROBE")) {
    probe = std::make_unique<StartupProbe>(dialog);
  }
  // The program ends when its one window closes; what the dialog returns tells nothing.
  dialog.exec();
  return 0;
}

}  // namespace dervala
