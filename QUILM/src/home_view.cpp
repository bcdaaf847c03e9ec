#include "QUILM/src/home_view.hpp"

#include <QCoreApplication>
#include <QPointer>

#include <exception>
#include <utility>

#include "QUILM/quillmere_mobile/bridge_error.hpp"
#include "QUILM/quillmere_mobile/free_functions.hpp"
#include "QUILM/quillmere_mobile/mobile_error.hpp"
#include "QUILM/src/activity_list.hpp"
#include "QUILM/src/app_data_directory.hpp"
#include "QUILM/src/dispatch.hpp"
#include "QUILM/src/settings_tab.hpp"
#include "QUILM/src/wallet_ref.hpp"
#include "QUILM/src/wallet_tab.hpp"

namespace quillmere::app {
namespace {

constexpr const char* syncingStatus = "syncing…";

// The text a screen shows for a failed call.
std::string describe(const std::exception& error) {
  if (const auto* mobile = dynamic_cast<const MobileError*>(&error)) return mobile->localizedDescription();
  if (const auto* bridge = dynamic_cast<const BridgeError*>(&error)) return bridge->localizedDescription();
  return error.what();
}

// Runs `apply` on the GUI thread if the screen is still there by then. Background tasks never
// touch the screen directly: it may have gone (wallet removed) while they ran.
template <class Fn>
void publish(QPointer<HomeView> screen, Fn apply) {
  dispatch::mainQueue(qApp, [screen = std::move(screen), apply = std::move(apply)]() mutable {
    if (screen) apply(*screen);
  });
}

}  // namespace

std::string_view Sheet::id() const {
  switch (case_) {
    case receive:
      return "receive";
    case send:
      return "send";
    case seed:
      return "seed";
    case viewKey:
      return "view";
  }
  return {};
}

std::optional<Sheet> Sheet::fromId(std::string_view id) {
  for (const Sheet sheet : {Sheet(receive), Sheet(send), Sheet(seed), Sheet(viewKey)}) {
    if (sheet.id() == id) return sheet;
  }
  return std::nullopt;
}

HomeView::HomeView(std::shared_ptr<MobileWalletProtocol> wallet, std::function<void()> onWiped,
                   QObject* parent)
    : QObject(parent),
      wallet_(std::move(wallet)),
      onWiped_(std::move(onWiped)),
      settings_(defaultNode()),
      status_(syncingStatus) {}

HomeView::HomeView(QObject* parent) : HomeView(nullptr, nullptr, parent) {}

HomeView::~HomeView() = default;

void HomeView::setWallet(std::shared_ptr<MobileWalletProtocol> wallet) {
  wallet_ = std::move(wallet);
  emit changed();
}

QVariant HomeView::walletRef() const {
  return quillmere::app::walletRef(std::dynamic_pointer_cast<MobileWallet>(wallet_));
}

void HomeView::setWalletRef(const QVariant& ref) {
  setWallet(walletFromRef(ref));
}

// --- state ---

void HomeView::setStatus(std::string status) {
  status_ = std::move(status);
  emit changed();
}

void HomeView::setErr(std::optional<std::string> err) {
  err_ = std::move(err);
  emit changed();
}

void HomeView::setTab(Tab tab) {
  tab_ = tab;
  // The settings tab shows the wallet information as the library has it now.
  if (tab_ == Tab::settings) reloadInfo();
  emit changed();
}

void HomeView::setSheet(std::optional<Sheet> sheet) {
  sheet_ = sheet;
  emit changed();
}

void HomeView::setTo(std::string to) {
  to_ = std::move(to);
  emit changed();
}

void HomeView::setAmt(std::string amt) {
  amt_ = std::move(amt);
  emit changed();
}

void HomeView::setMemo(std::string memo) {
  memo_ = std::move(memo);
  emit changed();
}

void HomeView::setTabIndex(int index) {
  if (index < 0 || index > static_cast<int>(Tab::settings)) return;
  setTab(static_cast<Tab>(index));
}

QString HomeView::sheetId() const {
  return sheet_ ? QString::fromLatin1(sheet_->id().data(), static_cast<qsizetype>(sheet_->id().size()))
                : QString();
}

void HomeView::setSheetId(const QString& id) {
  setSheet(Sheet::fromId(id.toStdString()));
}

void HomeView::setNodeText(const QString& text) {
  settings_.setNode(text.toStdString());
  emit changed();
}

void HomeView::setHide(bool hide) {
  settings_.setHide(hide);
  emit changed();
}

// --- actions ---

void HomeView::initialLoad() {
  if (wallet_) loadAddress();
  reloadInfo();
  refresh();
}

void HomeView::loadAddress() {
  // The address call waits for the wallet's lock, which a running sync holds for its whole
  // loop; asked in the background, it cannot freeze the screen meanwhile.
  dispatch::userInitiated([screen = QPointer<HomeView>(this), wallet = wallet_] {
    std::optional<std::string> address;
    try {
      address = wallet->address();
    } catch (const std::exception&) {
      // Shown as no address: the initial empty text, or what a sync has published since.
    }
    publish(screen, [address = std::move(address)](HomeView& home) {
      if (!address) return;
      home.address_ = *address;
      emit home.changed();
    });
  });
}

void HomeView::refresh() {
  status_ = syncingStatus;
  err_.reset();
  emit changed();
  syncTask();
}

void HomeView::syncTask() {
  if (!wallet_) return;
  dispatch::userInitiated([screen = QPointer<HomeView>(this), wallet = wallet_, settings = settings_] {
    try {
      const std::uint32_t count = wallet->sync(settings.node());
      std::string address = wallet->address();
      BalanceView bal = wallet->balance(settings.node());
      std::vector<HistoryView> hist = wallet->history();
      publish(screen, [count, address = std::move(address), bal = std::move(bal),
                       hist = std::move(hist)](HomeView& home) mutable {
        home.applySync(std::move(address), std::move(bal), std::move(hist), count);
      });
    } catch (const std::exception& error) {
      publish(screen,
              [err = describe(error)](HomeView& home) mutable { home.applySyncFailure(std::move(err)); });
    }
  });
}

void HomeView::applySync(std::string address, BalanceView bal, std::vector<HistoryView> hist,
                         std::uint32_t count) {
  address_ = std::move(address);
  bal_ = std::move(bal);
  hist_ = std::move(hist);
  status_ = count != 0 ? "found " + std::to_string(count) + " new output(s)" : "up to date";
  emit changed();
  reloadInfo();
}

void HomeView::applySyncFailure(std::string err) {
  err_ = std::move(err);
  status_ = "sync failed";
  emit changed();
  reloadInfo();
}

void HomeView::rescan() {
  if (!wallet_) return;
  dispatch::userInitiated([screen = QPointer<HomeView>(this), wallet = wallet_] {
    try {
      wallet->resetScan();
    } catch (const std::exception&) {
      // Not shown: the sync that follows reports what is wrong.
    }
    publish(screen, [](HomeView& home) { home.refresh(); });
  });
}

void HomeView::removeWallet() {
  try {
    wipeWallet(appDataDirectory());
  } catch (const std::exception&) {
    // Forgotten all the same; files left behind are found again at the next launch.
  }
  // The root flow may drop this screen while it hears of the wipe: touch no member after that.
  const auto onWiped = onWiped_;
  emit wiped();
  if (onWiped) onWiped();
}

// The tab content shows the wallet information as of its last build. Asked on the GUI thread,
// info() would wait out a running sync for the wallet's lock; so it is asked in the background
// and shown when it arrives, one request at a time, with one more when the state changed meanwhile.
void HomeView::reloadInfo() {
  if (infoLoading_) {
    infoStale_ = true;
    return;
  }
  if (!wallet_) return;
  infoLoading_ = true;
  infoStale_ = false;
  infoTask();
}

void HomeView::infoTask() {
  dispatch::userInitiated([screen = QPointer<HomeView>(this), wallet = wallet_] {
    std::optional<WalletInfo> info;
    try {
      info = wallet->info();
    } catch (const std::exception&) {
      // The settings tab falls back to what the balance tells.
    }
    publish(screen, [info = std::move(info)](HomeView& home) {
      home.info_ = info;
      home.infoLoading_ = false;
      emit home.changed();
      if (home.infoStale_) home.reloadInfo();
    });
  });
}

// --- derived texts ---

QString HomeView::totalText() const {
  return QString::fromStdString(balanceTotalText(hide(), bal_));
}

QString HomeView::spendableLine() const {
  return QString::fromStdString(balanceSpendableLine(hide(), bal_));
}

QString HomeView::tipText() const {
  return QString::fromStdString(networkTipText(bal_));
}

QString HomeView::scannedText() const {
  return QString::fromStdString(networkScannedText(bal_));
}

QVariantList HomeView::recentRows() const {
  return historyList(recentMovements(hist_));
}

QVariantList HomeView::historyRows() const {
  return historyList(hist_);
}

QString HomeView::rescanDetailText() const {
  return QString::fromStdString(rescanDetail(info_, bal_));
}

QString HomeView::tipLineText() const {
  return QString::fromStdString(tipLine(bal_));
}

QString HomeView::privacyWarningText() const {
  return QString::fromStdString(quillmere::app::privacyWarning());
}

}  // namespace quillmere::app
