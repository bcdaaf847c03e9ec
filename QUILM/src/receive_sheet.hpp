#pragma once

// The receive sheet's model: the copy button. The address shown is the home screen's, the empty
// text until the first address call succeeded; the QR code is drawn by QrCode (qr_code.hpp).

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace quillmere::app {

class ReceiveSheet : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(ReceiveSheetModel)
  Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)

 public:
  explicit ReceiveSheet(QObject* parent = nullptr) : QObject(parent) {}

  QString address() const { return address_; }
  void setAddress(const QString& address);

  // Puts the address on the clipboard as it is; shows nothing and clears nothing later.
  Q_INVOKABLE void copyAddress() const;

 signals:
  void addressChanged();

 private:
  QString address_;
};

}  // namespace quillmere::app
