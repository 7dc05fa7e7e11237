#pragma once

#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdio>

namespace dervala {

// With DERVALA_STARTUP_PROBE set, a program prints the wall clock (microseconds since the
// epoch) once its dialog has been painted for the first time, and ends: the start-up time
// script takes the difference to the moment it started the program. The window and the
// empty dialog that its start-up is measured against both use it.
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

}  // namespace dervala
