#pragma once

// The home screen: its state (settings, last fetched wallet data, status line, tab, open sheet,
// send form) and the sync road. The tabs' derived texts live next to their helpers
// (wallet_tab, activity_list, settings_tab); the sheets' own models read and write this state
// through the public C++ interface below and start a sync with refresh().
//
// Every member is used on the GUI thread only. Background work holds a copy of what it needs
// (the wallet proxy, the settings) and posts its outcome back through HomeView::publish, so a
// screen that went away in the meantime, or whose wallet was removed, never hears of it.
//
// The screen refers to the wallet without owning it: the root flow owns the proxy, and each
// background job holds it while it runs. Once the root forgets the wallet, the last job to end
// frees it.

#include <QtQml/qqmlregistration.h>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "QUILM/quillmere_mobile/mobile_wallet.hpp"
#include "QUILM/quillmere_mobile/records.hpp"
#include "QUILM/src/app_settings.hpp"
#include "QUILM/src/dispatch.hpp"

namespace quillmere::app {

// The tabs of the home screen, in their order on the tab bar (QML sees the index).
enum class Tab { wallet = 0, activity = 1, settings = 2 };

// The sheet the home screen presents, at most one at a time. QML sees a sheet by its id, and
// the empty text for none.
class Sheet {
 public:
  enum Case { receive, send, seed, viewKey };
  constexpr Sheet(Case c) : case_(c) {}  // NOLINT: a Sheet is used like its enumeration
  constexpr operator Case() const { return case_; }

  // "receive", "send", "seed" or "view".
  std::string_view id() const;
  static std::optional<Sheet> fromId(std::string_view id);

 private:
  Case case_;
};

class HomeView : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(HomeViewModel)

  // The open wallet, as the root flow refers to it (see wallet_ref.hpp).
  Q_PROPERTY(QVariant wallet READ walletRef WRITE setWalletRef NOTIFY changed)
  // Every property changes through the one signal: like a rebuild of the whole screen.
  Q_PROPERTY(QString address READ addressText NOTIFY changed)
  Q_PROPERTY(QString status READ statusText NOTIFY changed)
  Q_PROPERTY(QString err READ errText NOTIFY changed)
  Q_PROPERTY(bool hasErr READ hasErr NOTIFY changed)
  Q_PROPERTY(int tab READ tabIndex WRITE setTabIndex NOTIFY changed)
  Q_PROPERTY(QString sheet READ sheetId WRITE setSheetId NOTIFY changed)
  Q_PROPERTY(QString to READ toText WRITE setToText NOTIFY changed)
  Q_PROPERTY(QString amt READ amtText WRITE setAmtText NOTIFY changed)
  Q_PROPERTY(QString memo READ memoText WRITE setMemoText NOTIFY changed)
  Q_PROPERTY(QString node READ nodeText WRITE setNodeText NOTIFY changed)
  Q_PROPERTY(bool hide READ hide WRITE setHide NOTIFY changed)
  // Wallet tab.
  Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
  Q_PROPERTY(QString spendableLine READ spendableLine NOTIFY changed)
  Q_PROPERTY(QString tipText READ tipText NOTIFY changed)
  Q_PROPERTY(QString scannedText READ scannedText NOTIFY changed)
  Q_PROPERTY(QVariantList recent READ recentRows NOTIFY changed)
  // Activity tab: rows of {glyph, direction, detail, amount, incoming}.
  Q_PROPERTY(QVariantList history READ historyRows NOTIFY changed)
  // Settings tab.
  Q_PROPERTY(QString rescanDetail READ rescanDetailText NOTIFY changed)
  Q_PROPERTY(QString tipLine READ tipLineText NOTIFY changed)
  Q_PROPERTY(QString privacyWarning READ privacyWarningText NOTIFY changed)

 public:
  // From QML: the wallet comes through the `wallet` property, the wiped action is the signal.
  explicit HomeView(QObject* parent = nullptr);
  // `onWiped` runs after the wallet was removed from the phone; `wiped()` is emitted with it.
  HomeView(std::weak_ptr<MobileWalletProtocol> wallet, std::function<void()> onWiped,
           QObject* parent = nullptr);
  ~HomeView() override;

  // --- state, for the sheets and the tests (GUI thread) ---
  // The proxy, for a job to hold while it runs; none once the wallet was removed or forgotten.
  std::shared_ptr<MobileWalletProtocol> wallet() const;
  void setWallet(std::weak_ptr<MobileWalletProtocol> wallet);
  // Set by removeWallet: from then on the screen starts no job and takes no job's outcome.
  bool removed() const { return removed_; }
  // A copy of the stored settings, safe to read on a background thread.
  const AppSettings& settings() const { return settings_; }
  const std::string& address() const { return address_; }
  const std::optional<BalanceView>& bal() const { return bal_; }
  const std::vector<HistoryView>& hist() const { return hist_; }
  const std::optional<WalletInfo>& info() const { return info_; }
  const std::string& status() const { return status_; }
  const std::optional<std::string>& err() const { return err_; }
  Tab tab() const { return tab_; }
  std::optional<Sheet> sheet() const { return sheet_; }
  const std::string& to() const { return to_; }
  const std::string& amt() const { return amt_; }
  const std::string& memo() const { return memo_; }

  void setStatus(std::string status);
  void setErr(std::optional<std::string> err);
  void setTab(Tab tab);
  void setSheet(std::optional<Sheet> sheet);
  void setTo(std::string to);
  void setAmt(std::string amt);
  void setMemo(std::string memo);

  // Applies `apply` to `screen` on the GUI thread, from any thread, unless the screen is gone or
  // its wallet was removed by then.
  template <class Fn>
  static void publish(QPointer<HomeView> screen, Fn apply) {
    dispatch::mainQueue(qApp, [screen = std::move(screen), apply = std::move(apply)]() mutable {
      if (screen && !screen->removed_) apply(*screen);
    });
  }

  // --- actions ---
  // The appear action: a sync whose job fetches the address first.
  Q_INVOKABLE void initialLoad();
  // "syncing…", no error, and one more sync task on the background queue.
  Q_INVOKABLE void refresh();
  // Resets the scan in the background, then refreshes.
  Q_INVOKABLE void rescan();
  // Wipes the wallet's files, now or (while a job holds the wallet) through the root flow once
  // the last job has ended, and leaves the screen.
  Q_INVOKABLE void removeWallet();
  Q_INVOKABLE void toggleHide() { setHide(!hide()); }

  // Fetches the wallet information again in the background (see infoTask).
  void reloadInfo();

  // QML side of the properties.
  QVariant walletRef() const;
  void setWalletRef(const QVariant& ref);
  QString addressText() const { return QString::fromStdString(address_); }
  QString statusText() const { return QString::fromStdString(status_); }
  QString errText() const { return QString::fromStdString(err_.value_or("")); }
  bool hasErr() const { return err_.has_value(); }
  int tabIndex() const { return static_cast<int>(tab_); }
  void setTabIndex(int index);
  QString sheetId() const;
  void setSheetId(const QString& id);
  QString toText() const { return QString::fromStdString(to_); }
  void setToText(const QString& text) { setTo(text.toStdString()); }
  QString amtText() const { return QString::fromStdString(amt_); }
  void setAmtText(const QString& text) { setAmt(text.toStdString()); }
  QString memoText() const { return QString::fromStdString(memo_); }
  void setMemoText(const QString& text) { setMemo(text.toStdString()); }
  QString nodeText() const { return QString::fromStdString(settings_.node()); }
  void setNodeText(const QString& text);
  bool hide() const { return settings_.hide(); }
  void setHide(bool hide);
  QString totalText() const;
  QString spendableLine() const;
  QString tipText() const;
  QString scannedText() const;
  QVariantList recentRows() const;
  QVariantList historyRows() const;
  QString rescanDetailText() const;
  QString tipLineText() const;
  QString privacyWarningText() const;

 signals:
  void changed();
  void wiped();

 private:
  void beginSync(bool addressFirst);
  void syncTask(bool addressFirst);
  void infoTask(std::shared_ptr<MobileWalletProtocol> wallet);
  void applySync(std::string address, BalanceView bal, std::vector<HistoryView> hist, std::uint32_t count);
  void applySyncFailure(std::string err);

  std::weak_ptr<MobileWalletProtocol> wallet_;
  bool removed_ = false;
  std::function<void()> onWiped_;
  AppSettings settings_;
  std::string address_;
  std::optional<BalanceView> bal_;
  std::vector<HistoryView> hist_;
  std::string status_;
  std::optional<std::string> err_;
  Tab tab_ = Tab::wallet;
  std::optional<Sheet> sheet_;
  std::string to_;
  std::string amt_;
  std::string memo_;
  // The last wallet information fetched; absent until one arrived or after a failed fetch.
  std::optional<WalletInfo> info_;
  bool infoLoading_ = false;
  bool infoStale_ = false;
};

}  // namespace quillmere::app
