#pragma once

// Waiting helpers for the view-model tests. Free of GoogleTest, because every header in this
// folder is also part of the app's library.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>

#include <functional>

namespace quillmere::app::test {

// Lets queued results arrive; the limit only guards against a hang.
inline bool waitUntil(const std::function<bool()>& done) {
  const QDeadlineTimer limit(120'000);
  while (!done()) {
    if (limit.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Runs every background task to its end and delivers what it posted. A delivered result may
// start a further task, so this goes round more than once.
inline void settle() {
  for (int i = 0; i < 3; ++i) {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
  }
}

}  // namespace quillmere::app::test
