#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

namespace dervala {

// Runs `work` once, after `widget` has been painted for the first time: queued at that
// paint, so that it runs once the paint has reached the screen. Belongs to the widget.
class AfterFirstPaint : public QObject {
 public:
  AfterFirstPaint(QWidget& widget, std::function<void()> work)
      : QObject(&widget), m_widget(widget), m_work(std::move(work)) {
    widget.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &m_widget && event->type() == QEvent::Paint && m_work) {
      QTimer::singleShot(0, &m_widget, std::exchange(m_work, {}));
    }
    return false;
  }

 private:
  QWidget& m_widget;
  std::function<void()> m_work;
};

}  // namespace dervala
