#pragma once

// A sheet that a finger drags down and away, as a phone's sheets go. The item sits between the
// sheet and its content and watches the content's presses: a drag that starts downwards, on the
// sheet's bar or on content at the top of its scroll, moves the sheet with the finger. Let go past
// a third of the sheet's height, or flicked downwards, the sheet is dismissed; otherwise it springs
// back. A drag sideways or upwards, or one in content scrolled away from its top, stays the
// content's: content that scrolls scrolls first. A gesture follows the one finger (or the mouse)
// that began it; other fingers neither restart a drag nor keep it from ending.

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QPointingDevice>
#include <QQuickItem>

#include <deque>

class QEventPoint;
class QPointerEvent;
class QPropertyAnimation;

namespace quillmere::app {

class SheetDrag : public QQuickItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(SheetDragArea)
  // What moves with the finger: an object with a `y` and a `height` (the sheet's popup).
  Q_PROPERTY(QObject* sheet READ sheet WRITE setSheet NOTIFY sheetChanged)
  // The sheet's `y` at rest.
  Q_PROPERTY(qreal restY READ restY WRITE setRestY NOTIFY restYChanged)
  // How far the sheet is below where it rests: dragged, springing back, or sliding in or out.
  Q_PROPERTY(qreal offset READ offset NOTIFY offsetChanged)
  Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)

 public:
  // A release moving downwards at least this fast dismisses however short the drag (points per
  // second); it is measured over the last `velocityWindow` milliseconds before the release.
  static constexpr qreal flickVelocity = 800;
  static constexpr qint64 velocityWindow = 100;
  // The spring back to rest.
  static constexpr int springDuration = 250;

  explicit SheetDrag(QQuickItem* parent = nullptr);

  QObject* sheet() const { return sheet_; }
  void setSheet(QObject* sheet);
  qreal restY() const { return restY_; }
  void setRestY(qreal y);
  qreal offset() const;
  bool dragging() const { return phase_ == Phase::dragging; }

  // Whether a release `offset` below rest, moving at `velocity` (points per second, downwards
  // positive), dismisses a sheet `height` high.
  static bool dismisses(qreal offset, qreal velocity, qreal height);

 signals:
  void sheetChanged();
  void restYChanged();
  void offsetChanged();
  void draggingChanged();
  // Let go far enough or fast enough: the owner closes the sheet, which slides out from where it is.
  void dismissed();

 protected:
  bool childMouseEventFilter(QQuickItem* child, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void touchEvent(QTouchEvent* event) override;

 private slots:
  // The sheet starts to close (Close, Escape, a send): a drag or spring under way lets go of it,
  // so that nothing moves it but its slide out.
  void letGo();

 private:
  enum class Phase {
    idle,
    pressed,   // may become the sheet's drag
    content,   // the content's gesture, to its end
    dragging,  // the sheet follows the finger
  };

  // The pointer a gesture follows from its press to its release: one finger's touch point, or
  // the mouse (a finger's mouse events, made from its touch, carry its device and id).
  struct Pointer {
    const QPointingDevice* device = nullptr;
    int id = -1;
  };

  // Returns whether the event was taken from the content.
  bool handle(QPointerEvent* event, QQuickItem* receiver);
  // The point of `event` that the gesture under way follows, if the event carries it.
  const QEventPoint* followedPoint(const QPointerEvent* event) const;
  void begin(const QPointerEvent* event, const QEventPoint& point, QQuickItem* receiver);
  bool update(QPointerEvent* event, const QEventPoint& point);
  bool end(const QEventPoint& point);
  // The followed pointer's grab went to another item, or nowhere, before it lifted.
  void grabChanged(QObject* grabber, QPointingDevice::GrabTransition transition, const QPointerEvent* event,
                   const QEventPoint& point);
  // However the gesture ended: a drag closes the sheet or springs it back.
  void settle();
  // Ends the gesture without moving the sheet.
  void forget();
  void sample(const QEventPoint& point);
  qreal velocity() const;
  // Whether every scroll between `receiver` and this item shows its top, and `receiver` is no
  // scroll bar that takes the pointer.
  bool contentAtTop(QQuickItem* receiver) const;
  qreal sheetY() const;
  qreal sheetHeight() const;
  void moveSheet(qreal y);
  void springBack();
  void stopSpring();
  void setPhase(Phase phase);

  QPointer<QObject> sheet_;
  qreal restY_ = 0;
  Phase phase_ = Phase::idle;
  Pointer followed_;
  QMetaObject::Connection grabWatch_;
  QPointF pressAt_;
  qreal startY_ = 0;
  // (timestamp in ms, scene y) of the latest points of a drag.
  std::deque<std::pair<quint64, qreal>> samples_;
  QPropertyAnimation* spring_ = nullptr;
};

}  // namespace quillmere::app
