#include "QUILM/screenshots/screen_check.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace quillmere::app::screens {
namespace {

// Half a point either way is rounding, not overflow.
constexpr double slack = 0.5;
// A pixel differs clearly when one of its channels moves by more than this.
constexpr int clearDifference = 40;
// How many clearly different pixels make a disabled control look different from its enabled form.
constexpr qint64 minimumChange = 60;

bool inherits(const QObject* object, const char* className) { return object->inherits(className); }

double effectiveOpacity(const QQuickItem* item) {
  double opacity = 1;
  for (const QQuickItem* it = item; it; it = it->parentItem()) opacity *= it->opacity();
  return opacity;
}

QRectF sceneRect(const QQuickItem* item) {
  return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

bool within(const QRectF& inner, const QRectF& outer, bool horizontalOnly = false) {
  const bool horizontal = inner.left() >= outer.left() - slack && inner.right() <= outer.right() + slack;
  if (horizontalOnly) return horizontal;
  return horizontal && inner.top() >= outer.top() - slack && inner.bottom() <= outer.bottom() + slack;
}

bool insideFlickable(const QQuickItem* item) {
  for (const QQuickItem* it = item->parentItem(); it; it = it->parentItem()) {
    if (inherits(it, "QQuickFlickable")) return true;
  }
  return false;
}

const QQuickItem* enclosingCard(const QQuickItem* item) {
  for (const QQuickItem* it = item->parentItem(); it; it = it->parentItem()) {
    if (isQmlType(it, "Card")) return it;
  }
  return nullptr;
}

bool isText(const QQuickItem* item) {
  return inherits(item, "QQuickText") || inherits(item, "QQuickTextEdit") || inherits(item, "QQuickTextInput");
}

QString rectText(const QRectF& r) {
  return QStringLiteral("(%1,%2 %3x%4)")
      .arg(r.x(), 0, 'f', 1)
      .arg(r.y(), 0, 'f', 1)
      .arg(r.width(), 0, 'f', 1)
      .arg(r.height(), 0, 'f', 1);
}

// The numbers of a text: digits, with the grouping commas and the point between them.
QList<std::pair<qsizetype, qsizetype>> numberSpans(const QString& text) {
  static const QRegularExpression number(QStringLiteral("[0-9](?:[0-9,.]*[0-9])?"));
  QList<std::pair<qsizetype, qsizetype>> spans;
  for (auto it = number.globalMatch(text); it.hasNext();) {
    const auto match = it.next();
    spans.append({match.capturedStart(), match.capturedEnd()});
  }
  return spans;
}

// The text as a one-line elided text shows it: what its box leaves of it, with the ellipsis.
QString shownText(const QQuickItem* item, const QString& text) {
  const QFont font = item->property("font").value<QFont>();
  const double room =
      item->width() - item->property("leftPadding").toDouble() - item->property("rightPadding").toDouble();
  const auto mode = static_cast<Qt::TextElideMode>(item->property("elide").toInt());
  return QFontMetricsF(font).elidedText(text, mode, room);
}

// Whether the elision that turned `text` into `shown` cut through a number: "#120000…" for the
// height 1200000 reads as another number, where "#1200000 · sal…" only shortens the words.
bool cutInsideANumber(const QString& text, const QString& shown) {
  if (shown == text) return false;
  // The part left out lies between what both keep at the start and at the end.
  qsizetype head = 0;
  while (head < shown.size() && head < text.size() && shown[head] == text[head]) ++head;
  qsizetype tail = 0;
  while (tail < shown.size() - head && tail < text.size() - head &&
         shown[shown.size() - 1 - tail] == text[text.size() - 1 - tail]) {
    ++tail;
  }
  const qsizetype cutFrom = head;
  const qsizetype cutTo = text.size() - tail;
  for (const auto& [start, end] : numberSpans(text)) {
    if ((cutFrom > start && cutFrom < end) || (cutTo > start && cutTo < end)) return true;
  }
  return false;
}

// The size a text is drawn at: its font's, or, for a text fitted to its box, the size the fit
// chose, read from how much smaller than its font's the text came out.
double drawnPixelSize(const QQuickItem* item) {
  const QFont font = item->property("font").value<QFont>();
  const QVariant mode = item->property("fontSizeMode");
  if (!mode.isValid() || mode.toInt() == 0 /* Text.FixedSize */) return font.pixelSize();
  const QString text = item->property("text").toString();
  const QFontMetricsF metrics(font);
  const int lines = item->property("lineCount").toInt();
  if (lines <= 1) {
    const double full = metrics.horizontalAdvance(text);
    return full > 0 ? font.pixelSize() * item->property("contentWidth").toDouble() / full : font.pixelSize();
  }
  return font.pixelSize() * item->property("contentHeight").toDouble() / (lines * metrics.height());
}

// Whether `item` is part of one row of a list of movements.
bool inListRow(const QQuickItem* item) {
  for (const QQuickItem* it = item->parentItem(); it; it = it->parentItem()) {
    if (isQmlType(it, "HistoryRow")) return true;
  }
  return false;
}

void collect(QQuickItem* item, QList<QQuickItem*>& out) {
  if (!item->isVisible() || item->opacity() <= 0) return;
  out.append(item);
  for (QQuickItem* child : item->childItems()) collect(child, out);
}

}  // namespace

bool isQmlType(const QQuickItem* item, const char* typeName) {
  const QByteArray prefix = QByteArray(typeName) + "_QMLTYPE_";
  for (const QMetaObject* meta = item->metaObject(); meta; meta = meta->superClass()) {
    if (QByteArray(meta->className()).startsWith(prefix)) return true;
  }
  return false;
}

QString describe(const QQuickItem* item) {
  QString type = QString::fromLatin1(item->metaObject()->className());
  type = type.left(type.indexOf(QLatin1String("_QML")));
  QString text = item->property("text").toString();
  if (text.size() > 40) text = text.left(37) + QStringLiteral("...");
  QString out = type;
  if (!item->objectName().isEmpty()) out += QStringLiteral(" \"%1\"").arg(item->objectName());
  if (!text.isEmpty()) out += QStringLiteral(" [%1]").arg(text);
  return out;
}

double differingShare(const QImage& a, const QImage& b, const QRect& rect) {
  const QRect area = rect.intersected(a.rect()).intersected(b.rect());
  if (area.isEmpty()) return 0;
  qint64 differing = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      const int delta = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q))});
      if (delta > clearDifference) ++differing;
    }
  }
  return static_cast<double>(differing) / static_cast<double>(area.width() * area.height());
}

ScreenCheck::ScreenCheck(QQuickWindow& window, QList<int> textSizes, int smallestRowText)
    : window_(window), textSizes_(std::move(textSizes)), smallestRowText_(smallestRowText) {}

QList<QQuickItem*> ScreenCheck::drawnItems() const {
  QList<QQuickItem*> all;
  collect(window_.contentItem(), all);
  QList<QQuickItem*> drawn;
  for (QQuickItem* item : all) {
    if (item->width() <= 0 || item->height() <= 0 || effectiveOpacity(item) <= 0.01) continue;
    drawn.append(item);
  }
  return drawn;
}

QStringList ScreenCheck::layoutFaults() const {
  QStringList faults;
  const QRectF windowRect(0, 0, window_.width(), window_.height());
  const QList<QQuickItem*> drawn = drawnItems();
  // A sheet that a finger pulls down reaches below the window by as much as it is pulled: what it
  // holds is checked where it rests.
  QHash<const QQuickItem*, double> pulled;
  for (const QQuickItem* item : drawn) {
    if (inherits(item, "quillmere::app::SheetDrag") && item->parentItem())
      pulled.insert(item->parentItem(), item->property("offset").toDouble());
  }
  const auto pulledBy = [&](const QQuickItem* item) {
    for (const QQuickItem* it = item; it; it = it->parentItem()) {
      if (const auto found = pulled.constFind(it); found != pulled.cend()) return *found;
    }
    return 0.0;
  };
  for (QQuickItem* item : drawn) {
    const QRectF rect = sceneRect(item);
    // Content that scrolls may reach below the window; never past its sides.
    if (!within(rect.translated(0, -pulledBy(item)), windowRect, insideFlickable(item))) {
      faults << QStringLiteral("%1 %2 reaches outside the window").arg(describe(item), rectText(rect));
    }
    if (const QQuickItem* card = enclosingCard(item)) {
      const QRectF cardRect = sceneRect(card);
      if (!within(rect, cardRect)) {
        faults << QStringLiteral("%1 %2 reaches outside its card %3 %4")
                      .arg(describe(item), rectText(rect), describe(card), rectText(cardRect));
      }
    }
    if (isText(item)) {
      const QFont font = item->property("font").value<QFont>();
      if (!textSizes_.contains(font.pixelSize())) {
        faults << QStringLiteral("%1 uses a text size outside the table (%2 px, %3 pt)")
                      .arg(describe(item))
                      .arg(font.pixelSize())
                      .arg(font.pointSizeF());
      }
      // A list is read at a glance: a long amount takes more room in its row, never smaller print.
      const double drawn = drawnPixelSize(item);
      if (inListRow(item) && drawn < smallestRowText_ - slack) {
        faults << QStringLiteral("%1 in a list row is drawn at %2 px, below the caption style (%3 px)")
                      .arg(describe(item))
                      .arg(drawn, 0, 'f', 1)
                      .arg(smallestRowText_);
      }
    }
    // A text wider than its box spills over what is beside it, or is cut by a clip. Elided texts
    // are cut on purpose, with the ellipsis showing it.
    const bool measured = inherits(item, "QQuickText") || inherits(item, "QQuickTextEdit");
    const QVariant elide = item->property("elide");  // a TextEdit has none: it never elides
    const bool elided = elide.isValid() && elide.toInt() != Qt::ElideNone;
    const QString text = item->property("text").toString();
    // A number is never cut: an elided text may lose words, not digits.
    if (elided && item->property("truncated").toBool() && item->property("lineCount").toInt() <= 1) {
      const QString shown = shownText(item, text);
      if (cutInsideANumber(text, shown)) {
        faults << QStringLiteral("%1 is cut inside a number: it shows [%2]").arg(describe(item), shown);
      }
    }
    if (measured && !elided && !text.isEmpty()) {
      const double contentWidth = item->property("contentWidth").toDouble();
      if (contentWidth > item->width() + slack) {
        faults << QStringLiteral("%1 is %2 wide in a box of %3")
                      .arg(describe(item))
                      .arg(contentWidth, 0, 'f', 1)
                      .arg(item->width(), 0, 'f', 1);
      }
    }
    if (inherits(item, "QQuickAbstractButton") && item->isEnabled() &&
        (item->height() < 44 - slack || item->width() < 44 - slack)) {
      faults << QStringLiteral("%1 has a touch target of %2x%3, under 44 points")
                    .arg(describe(item))
                    .arg(item->width(), 0, 'f', 1)
                    .arg(item->height(), 0, 'f', 1);
    }
  }
  return faults;
}

QStringList ScreenCheck::disabledFaults(QStringList* checked) const {
  QStringList faults;
  for (QQuickItem* item : drawnItems()) {
    const bool control = inherits(item, "QQuickAbstractButton") || inherits(item, "QQuickTextInput") ||
                         inherits(item, "QQuickTextEdit");
    // Only the control that is itself disabled, not everything inside it.
    if (!control || item->isEnabled() || (item->parentItem() && !item->parentItem()->isEnabled())) continue;
    const QRect rect = sceneRect(item).toAlignedRect().intersected(QRect(0, 0, window_.width(), window_.height()));
    // Scrolled out of view: compared in the picture that shows it.
    if (rect.height() < item->height() / 2) continue;
    const QImage disabled = window_.grabWindow();
    // Set from C++, the enabled state leaves the screen's own binding in place.
    item->setEnabled(true);
    const QImage enabled = window_.grabWindow();
    item->setEnabled(false);
    const double share = differingShare(disabled, enabled, rect);
    const auto pixels = static_cast<qint64>(share * rect.width() * rect.height() + 0.5);
    const QString line = QStringLiteral("%1: %2 pixels (%3%) differ from its enabled form")
                             .arg(describe(item))
                             .arg(pixels)
                             .arg(share * 100, 0, 'f', 1);
    if (checked) *checked << line;
    // A dimmed label alone changes only the few pixels of its letters on a wide borderless
    // button; a handful is noise, a word's worth is a visible change.
    if (pixels < minimumChange) faults << line + QStringLiteral(": looks enabled");
  }
  return faults;
}

}  // namespace quillmere::app::screens
