#include "QUILM/src/qr_code.hpp"

#include <qrencode.h>

#include <QPainter>

#include <memory>

namespace quillmere::app {
namespace {

struct QrCodeFree {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

std::optional<QImage> qrImage(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  // Byte mode for everything that is not alphanumeric, letter case kept.
  const std::unique_ptr<QRcode, QrCodeFree> code(
      QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
  if (!code) return std::nullopt;

  const int modules = code->width + 2 * kQrMargin;
  QImage image(modules * kQrScale, modules * kQrScale, QImage::Format_RGB32);
  if (image.isNull()) return std::nullopt;
  image.fill(Qt::white);
  const QRgb dark = qRgb(0, 0, 0);
  for (int y = 0; y < code->width; ++y) {
    for (int x = 0; x < code->width; ++x) {
      // Bit 0 of each module byte is its colour; the other bits describe its role.
      if ((code->data[y * code->width + x] & 1) == 0) continue;
      const int left = (x + kQrMargin) * kQrScale;
      const int top = (y + kQrMargin) * kQrScale;
      for (int py = top; py < top + kQrScale; ++py) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(py));
        for (int px = left; px < left + kQrScale; ++px) line[px] = dark;
      }
    }
  }
  return image;
}

QrCodeItem::QrCodeItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(false);
  setSmooth(false);
}

void QrCodeItem::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  image_ = qrImage(text_);
  emit textChanged();
  update();
}

void QrCodeItem::paint(QPainter* painter) {
  if (!image_) return;
  const QSizeF box = boundingRect().size();
  const QSizeF fitted = QSizeF(image_->size()).scaled(box, Qt::KeepAspectRatio);
  const QRectF target(QPointF((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2),
                      fitted);
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->drawImage(target, *image_);
}

}  // namespace quillmere::app
