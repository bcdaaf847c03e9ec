// The home screen's state and sync road, against a scripted wallet and against the real library
// with the node stand-in; and the texts of the wallet, activity and settings tabs.
#include <gtest/gtest.h>

#include <QSettings>

#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>

#include "QUILM/quillmere_mobile/free_functions.hpp"
#include "QUILM/quillmere_mobile/mobile_error.hpp"
#include "QUILM/src/activity_list.hpp"
#include "QUILM/src/app_data_directory.hpp"
#include "QUILM/src/format_amount.hpp"
#include "QUILM/src/home_view.hpp"
#include "QUILM/src/settings_tab.hpp"
#include "QUILM/src/ui_test_support.hpp"
#include "QUILM/src/wallet_tab.hpp"

#ifdef QM_DEVNODE
#include "tools/devnode/devnode_process.hpp"
#include "tools/devnode/devnode_rpc.hpp"
#endif

namespace quillmere::app {
namespace {

using test::settle;
using test::waitUntil;

HistoryView entry(std::string direction, std::string amount, std::optional<std::uint64_t> height,
                  std::string memo = "") {
  return HistoryView{.direction = std::move(direction),
                     .amount = std::move(amount),
                     .fee = "0.00000000",
                     .memo = std::move(memo),
                     .height = height,
                     .pending = !height.has_value(),
                     .timestamp = 0,
                     .txid = ""};
}

BalanceView makeBalance(std::string total, std::uint64_t tip) {
  return BalanceView{.available = "1.00000000",
                     .immature = "0.50000000",
                     .pendingOut = "0.00000000",
                     .total = std::move(total),
                     .tipHeight = tip,
                     .scannedTo = tip};
}

// A wallet whose answers the test sets; it records the nodes it was given.
class ScriptedWallet : public MobileWalletProtocol {
 public:
  template <class Fn>
  auto locked(Fn fn) const -> decltype(fn()) {
    std::lock_guard lock(mu);
    return fn();
  }

  mutable std::mutex mu;
  std::uint32_t found = 0;
  std::string addr = "qm1scripted";
  BalanceView bal = makeBalance("1.50000000", 10);
  std::vector<HistoryView> hist;
  std::optional<WalletInfo> walletInfo;
  bool failHistory = false;
  bool failReset = false;
  std::function<void()> duringSync;
  std::function<void()> duringAddress;
  mutable std::vector<std::string> syncNodes, balanceNodes;
  mutable std::atomic<int> resets{0};

  std::string address() const override {
    const auto hook = locked([&] { return duringAddress; });
    if (hook) hook();
    return locked([&] { return addr; });
  }
  BalanceView balance(std::string_view node) const override {
    return locked([&] {
      balanceNodes.emplace_back(node);
      return bal;
    });
  }
  std::uint64_t fetchTip(std::string_view) const override { return 0; }
  std::vector<HistoryView> history() const override {
    return locked([&] {
      if (failHistory) throw MobileError::Failed("node: unreachable");
      return hist;
    });
  }
  WalletInfo info() const override {
    return locked([&] {
      if (!walletInfo) throw MobileError::Failed("no info");
      return *walletInfo;
    });
  }
  std::string recoveryPhrase() const override { return ""; }
  void resetScan() const override {
    ++resets;
    if (locked([&] { return failReset; })) throw MobileError::Failed("io: cannot save");
  }
  std::string send(std::string_view, std::string_view, std::string_view, std::string_view) const override {
    return "";
  }
  std::uint32_t sync(std::string_view node) const override {
    const auto hook = locked([&] {
      syncNodes.emplace_back(node);
      return duringSync;
    });
    if (hook) hook();
    return locked([&] { return found; });
  }
  std::string viewKey() const override { return ""; }
};

// Holds the calls that pass it until it is opened, and tells whether one has arrived.
class Gate {
 public:
  void pass() {
    std::unique_lock lock(mu_);
    entered_ = true;
    changed_.wait(lock, [&] { return open_; });
  }
  void open() {
    std::lock_guard lock(mu_);
    open_ = true;
    changed_.notify_all();
  }
  bool entered() const {
    std::lock_guard lock(mu_);
    return entered_;
  }

 private:
  mutable std::mutex mu_;
  std::condition_variable changed_;
  bool open_ = false;
  bool entered_ = false;
};

class HomeViewTest : public ::testing::Test {
 protected:
  void SetUp() override { QSettings().clear(); }
  void TearDown() override {
    addressGate.open();
    syncGate.open();
    settle();
    QSettings().clear();
  }

  Gate addressGate, syncGate;
  std::shared_ptr<ScriptedWallet> wallet = std::make_shared<ScriptedWallet>();
};

TEST(FormatAmount, DisplayForms) {
  const std::vector<std::pair<std::optional<std::string_view>, std::string>> table = {
      {std::nullopt, "—"},
      {"", "—"},
      {"0.00000000", "0.00"},
      {"3.00000000", "3.00"},
      {"12.50000000", "12.5"},
      {"1.05000000", "1.05"},
      {"0.00100000", "0.001"},
      {"1234567.12345678", "1,234,567.12345678"},
      {"1000.10000000", "1,000.1"},
      {"123", "123.00"},
      {".5", ".5"},
      {"123456.00000000", "123,456.00"},
      {"1.2.30", "1.2.3"},
  };
  for (const auto& [in, out] : table) EXPECT_EQ(formatAmount(in), out) << in.value_or("(none)");
}

TEST(ActivityList, Rows) {
  struct Row {
    HistoryView entry;
    const char* glyph;
    std::string detail, amount;
    bool incoming;
  };
  const std::vector<Row> table = {
      {entry("Received", "1.50000000", 120, "rent"), "↓", "#120 · rent", "+1.5 QUILM", true},
      {entry("Mined", "50.00000000", 7), "↓", "#7", "+50.00 QUILM", true},
      {entry("Sent", "0.25000000", std::nullopt, "lunch"), "↑", "pending", "−0.25 QUILM", false},
      {entry("Sent", "2.00000000", 100000), "↑", "#100000", "−2.00 QUILM", false},
      {entry("Received", "0.00100000", 5), "↓", "#5", "+0.001 QUILM", true},
      {entry("received", "1.00000000", 5), "↑", "#5", "−1.00 QUILM", false},
  };
  for (const auto& row : table) {
    const QVariantMap shown = historyRow(row.entry);
    EXPECT_EQ(shown["glyph"].toString(), QString::fromUtf8(row.glyph)) << row.entry.direction;
    EXPECT_EQ(shown["direction"].toString().toStdString(), row.entry.direction);
    EXPECT_EQ(shown["detail"].toString().toStdString(), row.detail);
    EXPECT_EQ(shown["amount"].toString().toStdString(), row.amount);
    EXPECT_EQ(shown["incoming"].toBool(), row.incoming);
  }
}

TEST(WalletTab, BalanceAndNetworkTexts) {
  const auto bal = makeBalance("1234.50000000", 1234567);
  EXPECT_EQ(balanceTotalText(false, bal), "1,234.5");
  EXPECT_EQ(balanceTotalText(true, bal), "••••••");
  EXPECT_EQ(balanceTotalText(false, std::nullopt), "—");
  EXPECT_EQ(balanceTotalText(true, std::nullopt), "••••••");
  EXPECT_EQ(balanceSpendableLine(false, bal), "spendable 1.00  ·  unlocking 0.5");
  EXPECT_EQ(balanceSpendableLine(true, bal), "spendable ••••  ·  unlocking ••••");
  EXPECT_EQ(balanceSpendableLine(false, std::nullopt), "spendable —  ·  unlocking —");
  EXPECT_EQ(networkTipText(bal), "1234567");
  EXPECT_EQ(networkScannedText(std::nullopt), "—");

  std::vector<HistoryView> hist;
  for (std::uint64_t n = 0; n < 7; ++n) {
    hist.push_back(entry("Mined", "1.00000000", n));
    EXPECT_EQ(recentMovements(hist).size(), std::min<std::size_t>(hist.size(), 5));
  }
  EXPECT_EQ(recentMovements(hist).front().height, 0u);  // the library's order is kept
}

TEST(SettingsTab, RescanDetailAndTipLine) {
  const WalletInfo info{.address = "qm1", .birthHeight = 12, .scannedTo = 1234567, .outputs = 3};
  const auto bal = makeBalance("1.00000000", 99);
  EXPECT_EQ(rescanDetail(info, bal), "Birth 12 · scanned to 1234567 · 3 unspent");
  EXPECT_EQ(rescanDetail(std::nullopt, bal), "Birth 0 · scanned to 99 · 0 unspent");
  EXPECT_EQ(rescanDetail(std::nullopt, std::nullopt), "Birth 0 · scanned to 0 · 0 unspent");
  EXPECT_EQ(tipLine(std::nullopt), "This phone believes this node. Tip 0.");
  EXPECT_EQ(tipLine(makeBalance("1.00000000", 1234567)), "This phone believes this node. Tip 1234567.");
}

TEST(SheetTest, IdsAndOrder) {
  EXPECT_EQ(Sheet(Sheet::receive).id(), "receive");
  EXPECT_EQ(Sheet(Sheet::send).id(), "send");
  EXPECT_EQ(Sheet(Sheet::seed).id(), "seed");
  EXPECT_EQ(Sheet(Sheet::viewKey).id(), "view");
  EXPECT_EQ(Sheet::fromId("view"), std::optional<Sheet>(Sheet::viewKey));
  EXPECT_EQ(Sheet::fromId("viewKey"), std::nullopt);
  EXPECT_EQ(Sheet::fromId(""), std::nullopt);
}

TEST_F(HomeViewTest, StartsSyncingWithNothingFetched) {
  HomeView home(wallet, nullptr);
  EXPECT_EQ(home.status(), "syncing…");
  EXPECT_EQ(home.err(), std::nullopt);
  EXPECT_EQ(home.tab(), Tab::wallet);
  EXPECT_EQ(home.sheet(), std::nullopt);
  EXPECT_EQ(home.totalText(), "—");
  EXPECT_EQ(home.tipText(), "—");
  EXPECT_EQ(home.nodeText().toStdString(), defaultNode());
  EXPECT_FALSE(home.hide());
}

TEST_F(HomeViewTest, SyncAppliesEverythingTogether) {
  wallet->found = 1;
  wallet->hist = {entry("Received", "1.50000000", 120, "rent")};
  HomeView home(wallet, nullptr);
  home.initialLoad();
  ASSERT_TRUE(waitUntil([&] { return home.status() != "syncing…"; }));
  EXPECT_EQ(home.status(), "found 1 new output(s)");
  EXPECT_EQ(home.address(), "qm1scripted");
  EXPECT_EQ(home.bal(), wallet->bal);
  EXPECT_EQ(home.hist(), wallet->hist);
  EXPECT_EQ(home.totalText(), "1.5");
  EXPECT_EQ(home.tipText(), "10");
  EXPECT_EQ(home.historyRows().size(), 1);

  wallet->locked([&] { return wallet->found = 0; });
  home.refresh();
  EXPECT_EQ(home.status(), "syncing…");
  ASSERT_TRUE(waitUntil([&] { return home.status() != "syncing…"; }));
  EXPECT_EQ(home.status(), "up to date");
}

TEST_F(HomeViewTest, TheFirstSyncStartsOnlyOnceTheAddressIsKnown) {
  // The library's sync holds the wallet for as long as the node takes; an address call waiting
  // behind it would leave Receive empty for the whole first sync.
  wallet->duringAddress = [this] { addressGate.pass(); };
  wallet->duringSync = [this] { syncGate.pass(); };
  HomeView home(wallet, nullptr);
  home.initialLoad();
  EXPECT_EQ(home.status(), "syncing…");
  // While the address is being asked, every other job of the screen ends without a sync.
  ASSERT_TRUE(waitUntil([&] {
    return syncGate.entered() ||
           (addressGate.entered() && QThreadPool::globalInstance()->activeThreadCount() == 1);
  }));
  EXPECT_FALSE(syncGate.entered());

  // The address shows as soon as it is known, while the sync runs.
  addressGate.open();
  ASSERT_TRUE(waitUntil([&] { return home.address() == "qm1scripted"; }));
  EXPECT_TRUE(waitUntil([&] { return syncGate.entered(); }));
  EXPECT_EQ(home.status(), "syncing…");
  syncGate.open();
  ASSERT_TRUE(waitUntil([&] { return home.status() == "up to date"; }));
}

TEST_F(HomeViewTest, AFailedAddressAtFirstLoadShowsNothingAndTheSyncStillRuns) {
  int calls = 0;
  wallet->duringAddress = [&calls] {
    if (++calls == 1) throw MobileError::Failed("busy");
  };
  wallet->failHistory = true;
  HomeView home(wallet, nullptr);
  home.initialLoad();
  ASSERT_TRUE(waitUntil([&] { return home.status() != "syncing…"; }));
  EXPECT_EQ(home.status(), "sync failed");
  EXPECT_EQ(home.address(), "");
  EXPECT_EQ(calls, 2);
}

TEST_F(HomeViewTest, FailureKeepsThePreviousValues) {
  HomeView home(wallet, nullptr);
  home.refresh();
  ASSERT_TRUE(waitUntil([&] { return home.status() == "up to date"; }));
  const auto before = home.bal();

  wallet->locked([&] {
    wallet->bal = makeBalance("9.00000000", 11);
    wallet->hist = {entry("Mined", "9.00000000", 11)};
    wallet->addr = "qm1other";
    return wallet->failHistory = true;
  });
  home.refresh();
  ASSERT_TRUE(waitUntil([&] { return home.status() != "syncing…"; }));
  EXPECT_EQ(home.status(), "sync failed");
  EXPECT_EQ(home.err(), MobileError::Failed("node: unreachable").localizedDescription());
  EXPECT_EQ(home.bal(), before);
  EXPECT_TRUE(home.hist().empty());
  EXPECT_EQ(home.address(), "qm1scripted");

  // The next refresh clears the error at once.
  wallet->locked([&] { return wallet->failHistory = false; });
  home.refresh();
  EXPECT_EQ(home.err(), std::nullopt);
}

TEST_F(HomeViewTest, NodeIsReadBeforeSyncAndAgainBeforeBalance) {
  HomeView home(wallet, nullptr);
  home.refresh();
  ASSERT_TRUE(waitUntil([&] { return home.status() == "up to date"; }));
  EXPECT_EQ(wallet->syncNodes.back(), defaultNode());

  home.setNodeText("http://first");
  wallet->locked([&] { return wallet->duringSync = [] { AppSettings("").setNode("http://second"); }; });
  home.refresh();
  ASSERT_TRUE(waitUntil([&] { return home.status() == "up to date"; }));
  EXPECT_EQ(wallet->syncNodes.back(), "http://first");
  EXPECT_EQ(wallet->balanceNodes.back(), "http://second");

  // An emptied field is passed on as it is.
  wallet->locked([&] { return wallet->duringSync = nullptr; });
  home.setNodeText("");
  home.refresh();
  ASSERT_TRUE(waitUntil([&] { return home.status() == "up to date"; }));
  EXPECT_EQ(wallet->syncNodes.back(), "");
  EXPECT_EQ(HomeView(wallet, nullptr).nodeText(), "");
}

TEST_F(HomeViewTest, HideIsStoredAndSurvivesTheScreen) {
  {
    HomeView home(wallet, nullptr);
    home.toggleHide();
    EXPECT_EQ(home.totalText(), "••••••");
    EXPECT_EQ(home.spendableLine(), "spendable ••••  ·  unlocking ••••");
  }
  EXPECT_TRUE(QSettings().value("qm.hide").toBool());
  HomeView again(wallet, nullptr);
  EXPECT_TRUE(again.hide());
  again.setHide(false);
  EXPECT_EQ(again.totalText(), "—");
}

TEST_F(HomeViewTest, RescanResetsThenRefreshesEvenWhenTheResetFails) {
  wallet->failReset = true;
  HomeView home(wallet, nullptr);
  home.setStatus("sent abc");
  home.rescan();
  EXPECT_EQ(home.status(), "sent abc");  // nothing changes until the reset is done
  ASSERT_TRUE(waitUntil([&] { return home.status() == "up to date"; }));
  EXPECT_EQ(wallet->resets, 1);
  EXPECT_EQ(home.err(), std::nullopt);
}

TEST_F(HomeViewTest, SettingsTabUsesTheWalletInformationOrFallsBack) {
  wallet->walletInfo = WalletInfo{.address = "qm1", .birthHeight = 4, .scannedTo = 10, .outputs = 2};
  HomeView home(wallet, nullptr);
  home.initialLoad();
  ASSERT_TRUE(waitUntil([&] { return home.status() == "up to date"; }));
  ASSERT_TRUE(waitUntil([&] { return home.info().has_value(); }));
  EXPECT_EQ(home.rescanDetailText(), "Birth 4 · scanned to 10 · 2 unspent");
  EXPECT_EQ(home.tipLineText(), "This phone believes this node. Tip 10.");

  // Opening the settings tab asks again; a failed call falls back to the balance.
  wallet->locked([&] { return wallet->walletInfo = std::nullopt; });
  home.setTab(Tab::settings);
  ASSERT_TRUE(waitUntil([&] { return !home.info().has_value(); }));
  EXPECT_EQ(home.rescanDetailText(), "Birth 0 · scanned to 10 · 0 unspent");
}

TEST_F(HomeViewTest, RemoveWalletWipesThenLeaves) {
  const std::string dir = appDataDirectory();
  {
    const auto real = MobileWallet::create(dir, "devnet", 0);
    ASSERT_TRUE(walletExists(dir));
  }
  int left = 0, signalled = 0;
  HomeView home(wallet, [&] { ++left; });
  QObject::connect(&home, &HomeView::wiped, [&] { ++signalled; });
  home.removeWallet();
  EXPECT_FALSE(walletExists(dir));
  EXPECT_EQ(left, 1);
  EXPECT_EQ(signalled, 1);

  // Nothing left to remove: the screen leaves all the same.
  home.removeWallet();
  EXPECT_EQ(left, 2);
}

TEST_F(HomeViewTest, ARemovedWalletsJobsShowNothingAndNoneStarts) {
  wallet->duringSync = [this] { syncGate.pass(); };
  int left = 0;
  HomeView home(wallet, [&] { ++left; });
  home.refresh();
  ASSERT_TRUE(waitUntil([&] { return syncGate.entered(); }));
  home.removeWallet();
  EXPECT_EQ(left, 1);
  EXPECT_EQ(home.wallet(), nullptr);

  syncGate.open();
  settle();
  EXPECT_EQ(home.status(), "syncing…");
  EXPECT_FALSE(home.bal());
  EXPECT_EQ(home.address(), "");
  home.rescan();
  home.refresh();
  home.setTab(Tab::settings);
  settle();
  EXPECT_EQ(wallet->resets, 0);
  EXPECT_EQ(wallet->locked([&] { return wallet->syncNodes.size(); }), 1u);
}

TEST_F(HomeViewTest, TheScreenDoesNotKeepTheWalletAlive) {
  HomeView home(wallet, nullptr);
  const std::weak_ptr<ScriptedWallet> watched = wallet;
  wallet.reset();
  EXPECT_TRUE(watched.expired());
  home.initialLoad();  // no wallet: nothing to ask
  settle();
  EXPECT_EQ(home.status(), "syncing…");
}

TEST_F(HomeViewTest, SheetAndTabFromQml) {
  HomeView home(wallet, nullptr);
  home.setSheetId("view");
  EXPECT_EQ(home.sheet(), std::optional<Sheet>(Sheet::viewKey));
  home.setSheetId("");
  EXPECT_EQ(home.sheet(), std::nullopt);
  home.setTabIndex(1);
  EXPECT_EQ(home.tab(), Tab::activity);
  home.setTabIndex(7);
  EXPECT_EQ(home.tab(), Tab::activity);
}

#ifdef QM_DEVNODE

TEST_F(HomeViewTest, RealWalletAgainstTheNodeStandIn) {
  const auto devnode = devnode::DevnodeProcess::start(QM_DEVNODE, {"--network", "devnet"});
  ASSERT_NE(devnode, nullptr);
  const std::string dir = (std::filesystem::path(appDataDirectory()) / "real").string();
  std::filesystem::create_directories(dir);
  const auto real = MobileWallet::create(dir, "devnet", 0);
  const auto mined = devnode::mine(devnode->url(), 2, real->address());
  EXPECT_TRUE(mined.has_value());
  EXPECT_TRUE(devnode::tip_height(mined.value_or("")).has_value()) << mined.value_or("");

  HomeView home(real, nullptr);
  home.setNodeText(QString::fromStdString(devnode->url()));
  home.initialLoad();
  ASSERT_TRUE(waitUntil([&] { return home.status() != "syncing…"; }));
  EXPECT_EQ(home.status(), "found 2 new output(s)") << home.err().value_or("");
  EXPECT_EQ(home.address(), real->address());
  ASSERT_TRUE(home.bal().has_value());
  EXPECT_EQ(home.bal()->tipHeight, 2u);
  EXPECT_EQ(home.totalText(), "100.00");
  EXPECT_EQ(home.spendableLine(), "spendable 0.00  ·  unlocking 100.00");
  ASSERT_EQ(home.historyRows().size(), 2);
  const QVariantMap newest = home.historyRows().front().toMap();
  EXPECT_EQ(newest["direction"].toString(), "Mined");
  EXPECT_EQ(newest["amount"].toString(), "+50.00 QUILM");

  home.refresh();
  ASSERT_TRUE(waitUntil([&] { return home.status() != "syncing…"; }));
  EXPECT_EQ(home.status(), "up to date");

  // A node that cannot be reached: the error text, and the last good values stay.
  home.setNodeText("http://127.0.0.1:1");
  home.refresh();
  ASSERT_TRUE(waitUntil([&] { return home.status() != "syncing…"; }));
  EXPECT_EQ(home.status(), "sync failed");
  ASSERT_TRUE(home.err().has_value());
  EXPECT_NE(home.err()->find("node: "), std::string::npos) << *home.err();
  EXPECT_EQ(home.totalText(), "100.00");
  settle();
  std::filesystem::remove_all(dir);
}

#endif

}  // namespace
}  // namespace quillmere::app
