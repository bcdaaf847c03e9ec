#pragma once

// The clock of the animations and QML timers in a test: time moves only when the test moves it,
// so "the second tap comes 330 ms after the first" means the same on an idle and on a busy
// machine. Free of GoogleTest, because every header in this folder is also part of the app's
// library.

#include <QtQuickTest/quicktest.h>
#include <QAnimationDriver>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QStyleHints>
#include <QVariantAnimation>

#include <algorithm>

namespace quillmere::app::test {

class ManualClock : public QAnimationDriver {
 public:
  // Takes over from the system clock until it is destroyed. Make it before the first window of
  // the program is shown, so that no render loop has put in a clock of its own.
  ManualClock() {
    install();
    // Qt lets a timer that runs without any animation beside it (a QML Timer, a pause) count wall
    // time. An animation that never ends keeps every one of them on this clock.
    keepAlive_.setStartValue(0.0);
    keepAlive_.setEndValue(1.0);
    keepAlive_.setDuration(1000);
    keepAlive_.setLoopCount(-1);
    keepAlive_.start();
    // The animation timers start a few turns of the event loop later; if this clock does not
    // run then, another one was installed first (isRunning() tells).
    for (int turn = 0; turn < 10 && !isRunning(); ++turn) QCoreApplication::processEvents();
  }
  ~ManualClock() override {
    keepAlive_.stop();
    uninstall();
  }
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  qint64 elapsed() const override { return now_; }

  // Moves time on by `ms`, one display frame of 16 ms at a time, and lays out every frame as a
  // display would draw it: what a tap meets is what the user saw.
  void advance(int ms) {
    while (ms > 0) {
      const int step = std::min(ms, 16);
      now_ += step;
      ms -= step;
      QAnimationDriver::advance();
      QCoreApplication::processEvents();
      for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && quick->isVisible())
          QQuickTest::qWaitForPolish(quick);
      }
    }
  }

 private:
  qint64 now_ = 0;
  QVariantAnimation keepAlive_;
};

// The platform's double-tap interval, set for as long as this lives.
class DoubleTapInterval {
 public:
  explicit DoubleTapInterval(int ms) { QGuiApplication::styleHints()->setMouseDoubleClickInterval(ms); }
  ~DoubleTapInterval() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(previous_); }
  DoubleTapInterval(const DoubleTapInterval&) = delete;
  DoubleTapInterval& operator=(const DoubleTapInterval&) = delete;

 private:
  int previous_ = QGuiApplication::styleHints()->mouseDoubleClickInterval();
};

}  // namespace quillmere::app::test
