// The address's QR image against libqrencode's own module matrix.
#include <gtest/gtest.h>
#include <qrencode.h>

#include <QImage>
#include <QString>

#include <memory>
#include <string>

#include "QUILM/src/qr_code.hpp"

namespace quillmere::app {
namespace {

const std::string kAddress = "qm1" + std::string(128, 'a') + "0123abcd";

TEST(QrImage, EveryModuleIsATenPixelSquareInsideAOneModuleMargin) {
  ASSERT_EQ(kAddress.size(), 139u);
  const auto image = qrImage(QString::fromStdString(kAddress));
  ASSERT_TRUE(image.has_value());

  const std::unique_ptr<QRcode, void (*)(QRcode*)> code(
      QRcode_encodeString(kAddress.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
  ASSERT_NE(code, nullptr);
  const int modules = code->width + 2;
  ASSERT_EQ(image->width(), modules * 10);
  ASSERT_EQ(image->height(), modules * 10);

  const QRgb dark = qRgb(0, 0, 0), light = qRgb(255, 255, 255);
  for (int my = 0; my < modules; ++my) {
    for (int mx = 0; mx < modules; ++mx) {
      const bool inSymbol = mx >= 1 && my >= 1 && mx <= code->width && my <= code->width;
      const bool isDark = inSymbol && (code->data[(my - 1) * code->width + (mx - 1)] & 1) != 0;
      // Every pixel of the square, so a blurred or shifted edge shows.
      for (int py = my * 10; py < my * 10 + 10; ++py) {
        for (int px = mx * 10; px < mx * 10 + 10; ++px) {
          ASSERT_EQ(image->pixel(px, py), isDark ? dark : light) << "module " << mx << "," << my;
        }
      }
    }
  }
}

TEST(QrImage, NoImageForTheEmptyAddress) {
  EXPECT_FALSE(qrImage(QString()).has_value());
}

TEST(QrImage, LetterCaseIsKept) {
  EXPECT_NE(qrImage(QStringLiteral("qm1ABCdef")), qrImage(QStringLiteral("qm1abcdef")));
}

}  // namespace
}  // namespace quillmere::app
