#pragma once

#include <QDialog>
#include <chrono>
#include <cstdio>

#include "after_first_paint.h"

namespace dervala {

// With DERVALA_STARTUP_PROBE set, a program prints the wall clock (microseconds since the
// epoch) once its dialog has been painted for the first time, and ends: the start-up time
// script takes the difference to the moment it started the program. The window and the
// empty dialog that its start-up is measured against both use it.
inline void StartStartupProbe(QDialog& dialog) {
  new AfterFirstPaint(dialog, [&dialog] {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::printf(
        "shown %lld\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
    std::fflush(stdout);
    dialog.reject();
  });
}

}  // namespace dervala
