#pragma once

// What a reviewer checks on a screenshot, checked on the window as it is drawn: nothing visible
// reaches past the window (a sheet pulled down is checked where it rests) or past the card it
// sits on, no text is wider than its box (a long amount must be scaled or wrapped, never cut), an
// elided text is never cut inside a number, texts use the sizes of the one table of text styles,
// no text of a list row is drawn below the caption style (neither by its size nor by a fit to its
// box), touch targets are at least 44 points, and every disabled control looks different from its
// enabled form.

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QQuickItem;
class QQuickWindow;

namespace quillmere::app::screens {

class ScreenCheck {
 public:
  // `textSizes`: the pixel sizes of the text styles (the Theme table); `smallestRowText`: the
  // caption style's size, below which no text of a list row is drawn.
  ScreenCheck(QQuickWindow& window, QList<int> textSizes, int smallestRowText);

  // The faults of the layout as drawn now; empty when the screen passes.
  QStringList layoutFaults() const;

  // Draws each disabled control once enabled and compares it with its disabled form; a control
  // that looks the same is a fault. `checked` receives a line per control compared.
  QStringList disabledFaults(QStringList* checked) const;

  // The visible items that are drawn: on screen, not transparent, not empty.
  QList<QQuickItem*> drawnItems() const;

 private:
  QQuickWindow& window_;
  QList<int> textSizes_;
  int smallestRowText_;
};

// Whether `item` or one of its base types is the QML type `typeName` (e.g. "Card").
bool isQmlType(const QQuickItem* item, const char* typeName);

// A short description of an item for a fault message: its type, object name and text.
QString describe(const QQuickItem* item);

// The share of pixels of `rect` that differ clearly between `a` and `b`.
double differingShare(const QImage& a, const QImage& b, const QRect& rect);

}  // namespace quillmere::app::screens
