#include "dervala_app.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>

#include "application_icon.h"
#include "dervala_dlg.h"
#include "profile.h"

namespace dervala {

namespace {

// With DERVALA_STARTUP_PROBE set, the program prints the wall clock (microseconds since
// the epoch) once its window has been painted for the first time, and ends: the start-up
// time script takes the difference to the moment it started the program.
class StartupProbe : public QObject {
 public:
  explicit StartupProbe(QDialog& dialog) : m_dialog(dialog) { dialog.installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &m_dialog && event->type() == QEvent::Paint && !m_bPainted) {
      m_bPainted = true;
      // Queued, so that it runs once this paint has reached the screen.
      QTimer::singleShot(0, &m_dialog, [this] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("shown %lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
        std::fflush(stdout);
        m_dialog.reject();
      });
    }
    return false;
  }

 private:
  QDialog& m_dialog;
  bool m_bPainted = false;
};

}  // namespace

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
