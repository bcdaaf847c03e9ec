#pragma once

// The root of the app: decides which screen is shown (onboarding, backup of a new phrase, home)
// and makes the wallet's life-cycle calls. Every field lives on the GUI thread.
//
// The root owns the open wallet's proxy; screens only refer to it (wallet_ref.hpp) and background
// jobs hold it while they run. Forgetting the wallet after its removal therefore frees the proxy
// at once, or when the last job still holding it ends. Such a job's library object saves the
// state file after every change, so a wipe made while it runs may not last: the removed wallet's
// files are wiped when its last holder lets go, and until then no other wallet is created or
// restored in that directory.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QUILM/quillmere_mobile/mobile_wallet.hpp"

namespace quillmere::app {

class ContentView : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(ContentViewModel)
  Q_PROPERTY(Screen screen READ screen NOTIFY changed)
  // A reference that does not keep the wallet alive (wallet_ref.hpp).
  Q_PROPERTY(QVariant wallet READ walletRef NOTIFY changed)
  Q_PROPERTY(QString phrase READ phraseText NOTIFY changed)
  Q_PROPERTY(bool confirmed READ isConfirmed NOTIFY changed)
  Q_PROPERTY(bool hasErr READ hasErr NOTIFY changed)
  Q_PROPERTY(QString err READ errText NOTIFY changed)

 public:
  enum class Screen { Onboard, Backup, Home };
  Q_ENUM(Screen)

  explicit ContentView(QObject* parent = nullptr);
  ~ContentView() override;

  Q_INVOKABLE void openExistingWallet();
  Q_INVOKABLE void createWallet();
  void restoreWallet(const std::string& phrase, std::uint64_t birthHeight);
  Q_INVOKABLE void confirmBackup();
  // The home screen's wiped action: the wallet was removed from the phone. Onboarding shows at
  // once; the files go for good when the wallet's last holder lets go.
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
  // Shared by the root and the proxy's last holder (content_view.cpp).
  struct Custody;

  // Makes `proxy` the open wallet, held so that its last holder can finish its removal.
  void takeWallet(std::shared_ptr<MobileWallet> proxy);
  // Runs `action` now, or once every removed wallet's files are gone for good.
  void whenDirectoryFree(std::function<void()> action);
  void retired(const std::shared_ptr<Custody>& custody);
  void finishCreate(std::uint64_t tip);
  void finishRestore(const std::string& phrase, std::uint64_t birthHeight);
  QVariant walletRef() const;
  QString phraseText() const;
  bool hasErr() const { return err_.has_value(); }
  QString errText() const;

  std::shared_ptr<MobileWallet> wallet_;
  std::optional<std::string> phrase_;
  bool confirmed_ = false;
  std::optional<std::string> err_;

  std::shared_ptr<Custody> custody_;                // of wallet_
  std::vector<std::shared_ptr<Custody>> retiring_;  // removed wallets that a job still holds
  std::vector<std::function<void()>> waiting_;      // creates and restores waiting for them
};

}  // namespace quillmere::app
