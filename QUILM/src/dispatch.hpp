#pragma once

// The app's two queues: background work at user-initiated priority, and the GUI thread where every
// piece of view state changes.

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <utility>

namespace quillmere::app::dispatch {

// Runs `work` on the shared pool; returns at once.
inline void userInitiated(std::function<void()> work) {
  QThreadPool::globalInstance()->start(std::move(work), QThread::HighPriority);
}

// Runs `work` on the GUI thread in a later turn of its event loop. The call is dropped when
// `context` is gone by then.
inline void mainQueue(QObject* context, std::function<void()> work) {
  QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

}  // namespace quillmere::app::dispatch
