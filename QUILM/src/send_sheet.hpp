#pragma once

// The send form's model. The form's fields, the status line and the error belong to the home
// screen, so they survive the sheet; this model only decides whether "Send" is enabled and
// starts the payment. The payment itself runs on the background queue and reports back to the
// home screen, never to the sheet, which is closed by then.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <string>

#include "QUILM/src/home_view.hpp"

namespace quillmere::app {

// The enabling rule of "Send": the address as typed (not trimmed) starts with "qm1" and an
// amount was typed. The library checks everything else.
bool canSend(const std::string& to, const std::string& amt);

// `text` without the space separators and horizontal tabs at either end; line breaks stay.
std::string trimWhitespaces(const std::string& text);

class SendSheet : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(SendSheetModel)
  Q_PROPERTY(quillmere::app::HomeView* home READ home WRITE setHome NOTIFY homeChanged)
  Q_PROPERTY(bool canSend READ canSend NOTIFY changed)

 public:
  explicit SendSheet(QObject* parent = nullptr) : QObject(parent) {}

  HomeView* home() const { return home_; }
  void setHome(HomeView* home);
  bool canSend() const;

  // The Send button: "sending…", the sheet closes, and the payment starts in the background.
  // A sheet sends once: a second tap while it slides away is not a second payment.
  Q_INVOKABLE void performSend();
  // The Close button.
  Q_INVOKABLE void close();

 signals:
  void homeChanged();
  void changed();

 private:
  QPointer<HomeView> home_;
  bool sent_ = false;
};

// The background part of a send, for the home screen `home`: reads the node setting now, sends,
// and applies the outcome on the GUI thread.
void sendTask(HomeView& home, std::string to, std::string amt, std::string memo);

}  // namespace quillmere::app
