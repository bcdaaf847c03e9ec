#include "QUILM/src/content_view.hpp"

#include <QCoreApplication>
#include <QPointer>

#include "QUILM/quillmere_mobile/free_functions.hpp"
#include "QUILM/src/app_data_directory.hpp"
#include "QUILM/src/dispatch.hpp"
#include "QUILM/src/error_text.hpp"
#include "QUILM/src/wallet_ref.hpp"

namespace quillmere::app {

namespace {

// The app only ever works on the main chain.
constexpr const char* kNetwork = "mainnet";

}  // namespace

ContentView::ContentView(QObject* parent)
    : QObject(parent), tipOfDefaultNode([] { return nodeTip(defaultNode()); }) {}

ContentView::Screen ContentView::screen() const {
  if (wallet_ && confirmed_) return Screen::Home;
  if (phrase_ && !confirmed_) return Screen::Backup;
  return Screen::Onboard;
}

void ContentView::openExistingWallet() {
  if (!walletExists(appDataDirectory())) return;
  try {
    wallet_ = MobileWallet::open(appDataDirectory(), kNetwork);
    confirmed_ = true;
  } catch (...) {
    err_ = errorText(std::current_exception());
  }
  emit changed();
}

void ContentView::createWallet() {
  err_.reset();
  emit changed();
  // The tip is asked of the library's default node, never of the node in the settings: a wallet's
  // birth must not depend on a node the user typed in.
  QPointer<ContentView> self(this);
  auto tipQuery = tipOfDefaultNode;
  dispatch::userInitiated([self, tipQuery] {
    std::uint64_t tip = 0;
    try {
      tip = tipQuery();
    } catch (...) {
      // An unreachable node only costs scanning time: the wallet scans from the chain's start.
    }
    dispatch::mainQueue(QCoreApplication::instance(), [self, tip] {
      if (self) self->finishCreate(tip);
    });
  });
}

void ContentView::finishCreate(std::uint64_t tip) {
  try {
    auto created = MobileWallet::create(appDataDirectory(), kNetwork, tip);
    // Without its phrase a new wallet cannot be backed up; the proxy is dropped here and the
    // wallet, left on disk, opens at the next launch.
    std::string words = created->recoveryPhrase();
    phrase_ = std::move(words);
    wallet_ = std::move(created);
  } catch (...) {
    err_ = errorText(std::current_exception());
  }
  emit changed();
}

void ContentView::restoreWallet(const std::string& phrase, std::uint64_t birthHeight) {
  err_.reset();
  try {
    wallet_ = MobileWallet::restore(appDataDirectory(), kNetwork, phrase, birthHeight);
    confirmed_ = true;
  } catch (...) {
    err_ = errorText(std::current_exception());
  }
  emit changed();
}

void ContentView::confirmBackup() {
  confirmed_ = true;
  emit changed();
}

void ContentView::forgetWallet() {
  wallet_.reset();
  phrase_.reset();
  confirmed_ = false;
  emit changed();
}

QVariant ContentView::walletRef() const {
  return app::walletRef(wallet_);
}

QString ContentView::phraseText() const {
  return phrase_ ? QString::fromStdString(*phrase_) : QString();
}

QString ContentView::errText() const {
  return err_ ? QString::fromStdString(*err_) : QString();
}

}  // namespace quillmere::app
