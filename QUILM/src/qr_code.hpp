#pragma once

// The address as a QR code: the symbol at error correction level M, one module drawn as a
// square of ten by ten pixels, black on white, with a one-module light margin around it.

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

#include <optional>

namespace quillmere::app {

// Pixels per module edge.
inline constexpr int kQrScale = 10;
// Light modules around the symbol on every side.
inline constexpr int kQrMargin = 1;

// The text's UTF-8 bytes encoded and rendered; nothing when the encoder refuses the text (the
// empty text, or more than a symbol holds).
std::optional<QImage> qrImage(const QString& text);

// Draws qrImage of `text`, scaled to fit its box with no smoothing, so every module stays a
// sharp square. `available` says whether there is an image to draw.
class QrCodeItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(QrCode)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(bool available READ available NOTIFY textChanged)

 public:
  explicit QrCodeItem(QQuickItem* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);
  bool available() const { return image_.has_value(); }

  void paint(QPainter* painter) override;

 signals:
  void textChanged();

 private:
  QString text_;
  std::optional<QImage> image_;
};

}  // namespace quillmere::app
