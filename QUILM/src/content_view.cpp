#include "QUILM/src/content_view.hpp"

#include <QCoreApplication>
#include <QPointer>

#include <mutex>
#include <utility>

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

// What the root and the last holder of one open wallet's proxy share.
struct ContentView::Custody {
  // Set before the root lets go of a removed wallet.
  void markRemoved(std::string datadir) {
    std::lock_guard lock(mu);
    removedFrom = std::move(datadir);
  }

  // The last holder, right after it freed the proxy: a removed wallet's files are wiped, also
  // when the home screen wiped them already, since a job may have saved the state file since.
  // True for a removed wallet.
  bool release() {
    std::lock_guard lock(mu);
    if (removedFrom) {
      try {
        wipeWallet(*removedFrom);
      } catch (const std::exception&) {
        // As with the first wipe: what stays is found again at the next launch.
      }
    }
    released = true;
    return removedFrom.has_value();
  }

  bool isReleased() {
    std::lock_guard lock(mu);
    return released;
  }

 private:
  std::mutex mu;
  std::optional<std::string> removedFrom;
  bool released = false;
};

ContentView::ContentView(QObject* parent)
    : QObject(parent), tipOfDefaultNode([] { return nodeTip(defaultNode()); }) {}

ContentView::~ContentView() = default;

void ContentView::takeWallet(std::shared_ptr<MobileWallet> proxy) {
  auto custody = std::make_shared<Custody>();
  MobileWallet* const raw = proxy.get();
  // The last holder, root or job, runs this on its own thread.
  wallet_ = std::shared_ptr<MobileWallet>(
      raw, [proxy = std::move(proxy), custody, root = QPointer<ContentView>(this)](MobileWallet*) mutable {
        proxy.reset();  // frees the library handle
        if (!custody->release()) return;
        if (auto* app = QCoreApplication::instance()) {
          dispatch::mainQueue(app, [root, custody] {
            if (root) root->retired(custody);
          });
        }
      });
  custody_ = std::move(custody);
}

void ContentView::whenDirectoryFree(std::function<void()> action) {
  if (retiring_.empty()) {
    action();
  } else {
    waiting_.push_back(std::move(action));
  }
}

void ContentView::retired(const std::shared_ptr<Custody>& custody) {
  std::erase(retiring_, custody);
  if (!retiring_.empty()) return;
  for (auto& action : std::exchange(waiting_, {})) action();
}

ContentView::Screen ContentView::screen() const {
  if (wallet_ && confirmed_) return Screen::Home;
  if (phrase_ && !confirmed_) return Screen::Backup;
  return Screen::Onboard;
}

void ContentView::openExistingWallet() {
  if (!walletExists(appDataDirectory())) return;
  try {
    takeWallet(MobileWallet::open(appDataDirectory(), kNetwork));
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
      if (!self) return;
      self->whenDirectoryFree([self, tip] {
        if (self) self->finishCreate(tip);
      });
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
    takeWallet(std::move(created));
  } catch (...) {
    err_ = errorText(std::current_exception());
  }
  emit changed();
}

void ContentView::restoreWallet(const std::string& phrase, std::uint64_t birthHeight) {
  err_.reset();
  emit changed();
  whenDirectoryFree([this, phrase, birthHeight] { finishRestore(phrase, birthHeight); });
}

void ContentView::finishRestore(const std::string& phrase, std::uint64_t birthHeight) {
  try {
    takeWallet(MobileWallet::restore(appDataDirectory(), kNetwork, phrase, birthHeight));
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
  const auto custody = std::exchange(custody_, nullptr);
  if (custody) {
    custody->markRemoved(appDataDirectory());
    retiring_.push_back(custody);
  }
  wallet_.reset();  // the proxy is freed here unless a job still holds it
  if (custody && custody->isReleased()) std::erase(retiring_, custody);
  phrase_.reset();
  confirmed_ = false;
  emit changed();
}

QVariant ContentView::walletRef() const {
  return app::walletRef(std::weak_ptr<MobileWalletProtocol>(wallet_));
}

QString ContentView::phraseText() const {
  return phrase_ ? QString::fromStdString(*phrase_) : QString();
}

QString ContentView::errText() const {
  return err_ ? QString::fromStdString(*err_) : QString();
}

}  // namespace quillmere::app
