#pragma once

// The model of the two secret sheets (recovery phrase, view key): the secret text, whether it is
// revealed, and whether it was copied. The sheet asks the wallet for the secret in the background,
// because a running sync holds the wallet until it is done and the screen must stay usable
// meanwhile; until the answer arrives `loading` is set and no secret is shown.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

#include "QUILM/src/home_view.hpp"

namespace quillmere::app {

class SecretView : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(SecretViewModel)
  Q_PROPERTY(bool gated READ gated WRITE setGated NOTIFY changed)
  Q_PROPERTY(QString value READ value WRITE setValue NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool show READ show NOTIFY changed)
  Q_PROPERTY(bool copied READ copied NOTIFY changed)
  // The secret cut into words, and whether they are shown as a grid (12 words or more).
  Q_PROPERTY(QStringList words READ words NOTIFY changed)
  Q_PROPERTY(bool showsGrid READ showsGrid NOTIFY changed)

 public:
  explicit SecretView(QObject* parent = nullptr) : QObject(parent) {}

  bool gated() const { return gated_; }
  void setGated(bool gated);
  QString value() const { return value_; }
  void setValue(const QString& value);
  bool loading() const { return loading_; }
  bool show() const { return show_; }
  bool copied() const { return copied_; }
  QStringList words() const { return words_; }
  bool showsGrid() const { return words_.size() >= 12; }

  // Asks for the secret on the background queue; the answer, or the empty text when the call
  // fails, becomes `value` on the GUI thread. A later fetch supersedes an earlier one.
  void fetch(std::function<std::string()> call);
  // The secret of the home screen's sheet `sheetId`: "seed" for the recovery phrase, "view" for
  // the view key.
  Q_INVOKABLE void fetchFrom(quillmere::app::HomeView* home, const QString& sheetId);

  // On appearing: the view key is shown at once, the phrase only after "Show".
  Q_INVOKABLE void appear();
  Q_INVOKABLE void reveal();
  // Puts the whole secret text, as received, on the clipboard.
  Q_INVOKABLE void copyValue();

 signals:
  void changed();

 private:
  bool gated_ = false;
  QString value_;
  QStringList words_;
  bool loading_ = false;
  bool show_ = false;
  bool copied_ = false;
  unsigned fetches_ = 0;
};

}  // namespace quillmere::app
