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

HomeView::HomeView(std::weak_ptr<MobileWalletProtocol> wallet, std::function<void()> onWiped, QObject* parent)
    : QObject(parent),
      wallet_(std::move(wallet)),
      onWiped_(std::move(onWiped)),
      settings_(defaultNode()),
      status_(syncingStatus) {}

HomeView::HomeView(QObject* parent) : HomeView({}, nullptr, parent) {}

HomeView::~HomeView() = default;

std::shared_ptr<MobileWalletProtocol> HomeView::wallet() const {
  return removed_ ? nullptr : wallet_.lock();
}

void HomeView::setWallet(std::weak_ptr<MobileWalletProtocol> wallet) {
  wallet_ = std::move(wallet);
  emit changed();
}

QVariant HomeView::walletRef() const {
  return quillmere::app::walletRef(wallet_);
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
  reloadInfo();
  beginSync(true);
}

void HomeView::refresh() {
  beginSync(false);
}

void HomeView::beginSync(bool addressFirst) {
  status_ = syncingStatus;
  err_.reset();
  emit changed();
  syncTask(addressFirst);
}

void HomeView::syncTask(bool addressFirst) {
  auto wallet = this->wallet();
  if (!wallet) return;
  dispatch::userInitiated([screen = QPointer<HomeView>(this), wallet = std::move(wallet),
                           settings = settings_, addressFirst] {
    if (addressFirst) {
      // Asked on this job, before the sync takes the wallet's lock for as long as the node keeps
      // it busy, and shown at once: Receive has the address during the first sync. Asked on the
      // GUI thread instead, the call would freeze the screen behind a running sync.
      try {
        publish(screen, [address = wallet->address()](HomeView& home) {
          home.address_ = address;
          emit home.changed();
        });
      } catch (const std::exception&) {
        // Shown as no address until the sync brings one.
      }
    }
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
  auto wallet = this->wallet();
  if (!wallet) return;
  dispatch::userInitiated([screen = QPointer<HomeView>(this), wallet = std::move(wallet)] {
    try {
      wallet->resetScan();
    } catch (const std::exception&) {
      // Not shown: the sync that follows reports what is wrong.
    }
    publish(screen, [](HomeView& home) { home.refresh(); });
  });
}

void HomeView::removeWallet() {
  // A job still running on the wallet keeps its library object, which saves the state file after
  // every change: wiped now, that file could come back for the next wallet in this directory to
  // find. So while a job holds the wallet besides the root flow, the root flow wipes the files
  // once the last of them has ended (content_view.hpp). Jobs start only on this thread, so a
  // wallet held by the root alone stays so.
  if (wallet_.use_count() <= 1) {
    try {
      wipeWallet(appDataDirectory());
    } catch (const std::exception&) {
      // Forgotten all the same; files left behind are found again at the next launch.
    }
  }
  // A job still running on the removed wallet shows nothing from here on.
  removed_ = true;
  wallet_.reset();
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
  auto wallet = this->wallet();
  if (!wallet) return;
  infoLoading_ = true;
  infoStale_ = false;
  infoTask(std::move(wallet));
}

void HomeView::infoTask(std::shared_ptr<MobileWalletProtocol> wallet) {
  dispatch::userInitiated([screen = QPointer<HomeView>(this), wallet = std::move(wallet)] {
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
