#pragma once

#include <QDialog>
#include <chrono>
#include <cstdio>

#include "after_first_paint.h"

namespace dervala {

// With DERVALA_STARTUP_PROBE set, the program prints the wall clock (microseconds since the
// epoch) after its dialog's first paint and ends, for the start-up time script.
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
