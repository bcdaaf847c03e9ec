#pragma once

// The root of the app: decides which screen is shown (onboarding, backup of a new phrase, home)
// and makes the wallet's life-cycle calls. Every field lives on the GUI thread.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QUILM/quillmere_mobile/mobile_wallet.hpp"

namespace quillmere::app {

class ContentView : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(ContentViewModel)
  Q_PROPERTY(Screen screen READ screen NOTIFY changed)
  Q_PROPERTY(QVariant wallet READ walletRef NOTIFY changed)
  Q_PROPERTY(QString phrase READ phraseText NOTIFY changed)
  Q_PROPERTY(bool confirmed READ isConfirmed NOTIFY changed)
  Q_PROPERTY(bool hasErr READ hasErr NOTIFY changed)
  Q_PROPERTY(QString err READ errText NOTIFY changed)

 public:
  enum class Screen { Onboard, Backup, Home };
  Q_ENUM(Screen)

  explicit ContentView(QObject* parent = nullptr);

  Q_INVOKABLE void openExistingWallet();
  Q_INVOKABLE void createWallet();
  void restoreWallet(const std::string& phrase, std::uint64_t birthHeight);
  Q_INVOKABLE void confirmBackup();
  Q_INVOKABLE void forgetWallet();

  Screen screen() const;

  const std::shared_ptr<MobileWallet>& wallet() const { return wallet_; }
  const std::optional<std::string>& phrase() const { return phrase_; }
  bool isConfirmed() const { return confirmed_; }
  const std::optional<std::string>& err() const { return err_; }

  // The birth height of a new wallet: the default node's tip. Runs on the background queue; tests
  // put a stand-in here.
  std::function<std::uint64_t()> tipOfDefaultNode;

 signals:
  void changed();

 private:
  void finishCreate(std::uint64_t tip);
  QVariant walletRef() const;
  QString phraseText() const;
  bool hasErr() const { return err_.has_value(); }
  QString errText() const;

  std::shared_ptr<MobileWallet> wallet_;
  std::optional<std::string> phrase_;
  bool confirmed_ = false;
  std::optional<std::string> err_;
};

}  // namespace quillmere::app
