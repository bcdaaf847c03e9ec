#pragma once

// The app's six fixed colours, shared by every screen: C++ reads them here, QML through the
// singleton `PaletteColors` (in QML the bare name Palette already means Qt Quick's own palette type,
// which would silently win).

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

namespace quillmere::app {

class Palette : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(PaletteColors)
  QML_SINGLETON
  Q_PROPERTY(QColor accent MEMBER accentColor CONSTANT)
  Q_PROPERTY(QColor highlight MEMBER highlightColor CONSTANT)
  Q_PROPERTY(QColor muted MEMBER mutedColor CONSTANT)
  Q_PROPERTY(QColor card MEMBER cardColor CONSTANT)
  Q_PROPERTY(QColor background MEMBER backgroundColor CONSTANT)
  Q_PROPERTY(QColor positive MEMBER positiveColor CONSTANT)

 public:
  using QObject::QObject;

  static QColor accent() { return QColor::fromRgbF(0.76f, 0.31f, 0.88f); }
  static QColor highlight() { return QColor::fromRgbF(0.61f, 0.43f, 1.0f); }
  static QColor muted() { return QColor::fromRgbF(0.6f, 0.57f, 0.7f); }
  static QColor card() { return QColor::fromRgbF(0.08f, 0.06f, 0.13f); }
  static QColor background() { return QColor::fromRgbF(0.027f, 0.024f, 0.059f); }
  static QColor positive() { return QColor::fromRgbF(0.29f, 0.87f, 0.5f); }

 private:
  QColor accentColor = accent();
  QColor highlightColor = highlight();
  QColor mutedColor = muted();
  QColor cardColor = card();
  QColor backgroundColor = background();
  QColor positiveColor = positive();
};

}  // namespace quillmere::app
