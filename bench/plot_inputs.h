#pragma once

// What the plot benchmarks (plot_bench.cpp, analysis_bench.cpp, overlay_bench.cpp, linked
// into one program) draw and ask: the window's default inputs, at 1920 x 1080, each with
// its derivative, and the mouse moves of a readout repaint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSize>
#include <QWidget>
#include <array>
#include <string>

#include "differentiate/differentiate.h"

namespace dervala::plot_bench {

inline constexpr std::array<const char*, 5> kInputs = {"sin(10*x)", "sign(cos(x))", "log(x)",
                                                       "x^sin(x)", "sin(x)/x"};
inline const QSize kSize(1920, 1080);

// The plot's derivative of `input`, as a text.
inline std::string DerivativeOf(const std::string& input) {
  return dervala::DerivativeOf(input).text;
}

// One mouse move over `widget` per iteration, at a different position each time, so that
// the readout's text changes as it does in use.
inline void MoveAcross(QWidget& widget, benchmark::State& state) {
  int step = 0;
  for (auto _ : state) {
    const QPointF position(100 + step % 1000, 100 + step % 700);
    ++step;
    QMouseEvent move(QEvent::MouseMove, position, position, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
  }
}

}  // namespace dervala::plot_bench
