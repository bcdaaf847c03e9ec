#include "QUILM/src/sheet_drag.hpp"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QPointerEvent>
#include <QPropertyAnimation>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace quillmere::app {

SheetDrag::SheetDrag(QQuickItem* parent) : QQuickItem(parent) {
  setFiltersChildMouseEvents(true);
  // Presses that no control of the content takes (the bar, the gaps between controls) are the
  // sheet's own.
  setAcceptedMouseButtons(Qt::LeftButton);
  setAcceptTouchEvents(true);
}

void SheetDrag::setSheet(QObject* sheet) {
  if (sheet == sheet_) return;
  stopSpring();
  if (sheet_) disconnect(sheet_, nullptr, this, nullptr);
  sheet_ = sheet;
  if (sheet_) {
    // The offset follows the sheet wherever it is moved from: the drag, the spring, the slides.
    const QMetaObject* meta = sheet_->metaObject();
    const QMetaProperty y = meta->property(meta->indexOfProperty("y"));
    if (y.hasNotifySignal()) {
      connect(sheet_, y.notifySignal(), this,
              staticMetaObject.method(staticMetaObject.indexOfSignal("offsetChanged()")));
    }
    if (meta->indexOfSignal("aboutToHide()") >= 0) connect(sheet_, SIGNAL(aboutToHide()), this, SLOT(letGo()));
  }
  emit sheetChanged();
  emit offsetChanged();
}

void SheetDrag::setRestY(qreal y) {
  if (y == restY_) return;
  restY_ = y;
  emit restYChanged();
  emit offsetChanged();
}

qreal SheetDrag::offset() const { return std::max<qreal>(0, sheetY() - restY_); }

bool SheetDrag::dismisses(qreal offset, qreal velocity, qreal height) {
  if (velocity >= flickVelocity) return true;
  // Past a third, unless thrown back up.
  return offset > height / 3 && velocity > -flickVelocity;
}

bool SheetDrag::childMouseEventFilter(QQuickItem* child, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      return handle(static_cast<QPointerEvent*>(event), child);
    default:
      return false;
  }
}

void SheetDrag::mousePressEvent(QMouseEvent* event) {
  if (!handle(event, this)) event->accept();
}

void SheetDrag::mouseMoveEvent(QMouseEvent* event) {
  handle(event, this);
  event->accept();
}

void SheetDrag::mouseReleaseEvent(QMouseEvent* event) {
  handle(event, this);
  event->accept();
}

void SheetDrag::touchEvent(QTouchEvent* event) {
  handle(event, this);
  event->accept();
}

void SheetDrag::letGo() {
  stopSpring();
  if (phase_ == Phase::dragging) {
    forget();
    ungrabMouse();
    ungrabTouchPoints();
  }
}

bool SheetDrag::handle(QPointerEvent* event, QQuickItem* receiver) {
  // The system took the fingers away (a call, a gesture of its own): the drag ends where it is.
  if (event->type() == QEvent::TouchCancel) {
    if (event->pointingDevice() == followed_.device) settle();
    return false;
  }
  // Only the primary button drags; a mouse move carries no button of its own.
  if (event->isSinglePointEvent()) {
    const Qt::MouseButton button = static_cast<QSinglePointEvent*>(event)->button();
    if (button != Qt::NoButton && button != Qt::LeftButton) return false;
  }
  if (const QEventPoint* point = followedPoint(event)) {
    switch (point->state()) {
      case QEventPoint::State::Pressed:
        begin(event, *point, receiver);
        return false;
      case QEventPoint::State::Updated:
        return update(event, *point);
      case QEventPoint::State::Released:
        return end(*point);
      default:
        break;
    }
  }
  // While the sheet follows one finger, the content under the others takes nothing: accepting a
  // second finger's press would take the first finger's point along with it.
  if (dragging()) return true;
  // Another finger's press before the sheet moves starts a gesture of its own.
  for (const QEventPoint& point : event->points()) {
    if (point.state() == QEventPoint::State::Pressed) {
      begin(event, point, receiver);
      break;
    }
  }
  return false;
}

const QEventPoint* SheetDrag::followedPoint(const QPointerEvent* event) const {
  if (event->pointingDevice() != followed_.device) return nullptr;
  for (const QEventPoint& point : event->points()) {
    if (point.id() == followed_.id) return &point;
  }
  return nullptr;
}

void SheetDrag::begin(const QPointerEvent* event, const QEventPoint& point, QQuickItem* receiver) {
  // A sheet caught while it springs back stays under the finger from where it is.
  stopSpring();
  followed_ = {event->pointingDevice(), point.id()};
  setPhase(contentAtTop(receiver) ? Phase::pressed : Phase::content);
  pressAt_ = point.scenePosition();
  startY_ = sheetY();
  samples_.clear();
  sample(point);
}

bool SheetDrag::update(QPointerEvent* event, const QEventPoint& point) {
  const QPointF moved = point.scenePosition() - pressAt_;
  if (phase_ == Phase::pressed) {
    const int threshold = QGuiApplication::styleHints()->startDragDistance();
    if (std::abs(moved.y()) <= threshold && std::abs(moved.x()) <= threshold) return false;
    if (moved.y() <= std::abs(moved.x())) {
      setPhase(Phase::content);
      return false;
    }
    // Downwards: the sheet's from here on. The control under the finger lets go of it, as a
    // button does when a scroll takes its press.
    setPhase(Phase::dragging);
    event->setExclusiveGrabber(point, this);
    setKeepMouseGrab(true);
    grabWatch_ = connect(followed_.device, &QPointingDevice::grabChanged, this, &SheetDrag::grabChanged);
  }
  if (phase_ != Phase::dragging) return false;
  sample(point);
  moveSheet(std::max(restY_, startY_ + moved.y()));
  event->accept();
  return true;
}

bool SheetDrag::end(const QEventPoint& point) {
  const bool wasDragging = dragging();
  if (wasDragging) sample(point);
  settle();
  return wasDragging;
}

void SheetDrag::grabChanged(QObject* grabber, QPointingDevice::GrabTransition transition,
                            const QPointerEvent* /*event*/, const QEventPoint& point) {
  if (grabber != this || point.id() != followed_.id) return;
  if (transition == QPointingDevice::UngrabExclusive || transition == QPointingDevice::CancelGrabExclusive)
    settle();
}

void SheetDrag::settle() {
  const bool wasDragging = dragging();
  forget();
  if (!wasDragging) return;
  if (dismisses(offset(), velocity(), sheetHeight()))
    emit dismissed();
  else
    springBack();
}

void SheetDrag::forget() {
  disconnect(grabWatch_);
  followed_ = {};
  setKeepMouseGrab(false);
  setPhase(Phase::idle);
}

void SheetDrag::sample(const QEventPoint& point) {
  const quint64 at = point.timestamp();
  samples_.emplace_back(at, point.scenePosition().y());
  while (samples_.size() > 2 && samples_.front().first + velocityWindow < at) samples_.pop_front();
}

qreal SheetDrag::velocity() const {
  if (samples_.empty()) return 0;
  const auto& [lastAt, lastY] = samples_.back();
  // The earliest point within the window: a finger that stopped before it let go flicks nothing.
  auto first = std::find_if(samples_.begin(), samples_.end(),
                            [&](const auto& s) { return s.first + velocityWindow >= lastAt; });
  if (first == samples_.end() || first->first >= lastAt) return 0;
  return (lastY - first->second) * 1000.0 / static_cast<qreal>(lastAt - first->first);
}

bool SheetDrag::contentAtTop(QQuickItem* receiver) const {
  for (const QQuickItem* it = receiver; it && it != this; it = it->parentItem()) {
    if (it->inherits("QQuickFlickable") && !it->property("atYBeginning").toBool()) return false;
    // A scroll bar that takes the pointer is dragged down to scroll, wherever the content is.
    if (it->inherits("QQuickScrollBar") && it->property("interactive").toBool()) return false;
  }
  return true;
}

qreal SheetDrag::sheetY() const { return sheet_ ? sheet_->property("y").toReal() : restY_; }

qreal SheetDrag::sheetHeight() const { return sheet_ ? sheet_->property("height").toReal() : height(); }

void SheetDrag::moveSheet(qreal y) {
  if (sheet_) sheet_->setProperty("y", y);
}

void SheetDrag::springBack() {
  if (!sheet_ || sheetY() == restY_) return;
  if (!spring_) {
    spring_ = new QPropertyAnimation(this);
    spring_->setPropertyName("y");
    spring_->setDuration(springDuration);
    spring_->setEasingCurve(QEasingCurve::OutCubic);
  }
  spring_->stop();
  spring_->setTargetObject(sheet_);
  spring_->setStartValue(sheetY());
  spring_->setEndValue(restY_);
  spring_->start();
}

void SheetDrag::stopSpring() {
  if (spring_) spring_->stop();
}

void SheetDrag::setPhase(Phase phase) {
  if (phase == phase_) return;
  const bool wasDragging = dragging();
  phase_ = phase;
  if (wasDragging != dragging()) emit draggingChanged();
}

}  // namespace quillmere::app
