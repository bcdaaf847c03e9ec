// The receive, send and secret sheets' models: against a scripted wallet, and the send against
// the real library with the node stand-in.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QSettings>
#include <QTest>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "QUILM/quillmere_mobile/free_functions.hpp"
#include "QUILM/quillmere_mobile/mobile_error.hpp"
#include "QUILM/quillmere_mobile/mobile_wallet.hpp"
#include "QUILM/src/app_settings.hpp"
#include "QUILM/src/clipboard.hpp"
#include "QUILM/src/home_view.hpp"
#include "QUILM/src/manual_clock.hpp"
#include "QUILM/src/receive_sheet.hpp"
#include "QUILM/src/secret_view.hpp"
#include "QUILM/src/send_sheet.hpp"
#include "QUILM/src/sheet_drag.hpp"
#include "QUILM/src/ui_test_support.hpp"

#ifdef QM_DEVNODE
#include <unistd.h>
#include <filesystem>

#include "tools/devnode/devnode_process.hpp"
#include "tools/devnode/devnode_rpc.hpp"
#endif

namespace quillmere::app {
namespace {

using test::settle;
using test::waitUntil;

struct SendCall {
  std::string node, to, amount, memo;
};

// A wallet that answers send and the secrets as told and records what it was asked to send.
// Sync and the other reads fail, so a refresh ends in "sync failed" without a node.
class FakeWallet : public MobileWalletProtocol {
 public:
  std::function<std::string()> onSend = [] { return std::string("txid-1"); };
  std::function<std::string()> onPhrase = [] { return std::string(); };
  std::function<std::string()> onViewKey = [] { return std::string(); };

  std::vector<SendCall> sends() const {
    std::lock_guard lock(mu_);
    return sends_;
  }

  std::string address() const override { throw MobileError::Failed("no address here"); }
  BalanceView balance(std::string_view) const override { throw MobileError::Failed("no balance"); }
  std::uint64_t fetchTip(std::string_view) const override { return 0; }
  std::vector<HistoryView> history() const override { return {}; }
  WalletInfo info() const override { throw MobileError::Failed("no info"); }
  std::string recoveryPhrase() const override { return onPhrase(); }
  void resetScan() const override {}
  std::string send(std::string_view node, std::string_view to, std::string_view amount,
                   std::string_view memo) const override {
    {
      std::lock_guard lock(mu_);
      sends_.push_back({std::string(node), std::string(to), std::string(amount), std::string(memo)});
    }
    return onSend();
  }
  std::uint32_t sync(std::string_view) const override { throw MobileError::Failed("node: offline"); }
  std::string viewKey() const override { return onViewKey(); }

 private:
  mutable std::mutex mu_;
  mutable std::vector<SendCall> sends_;
};

class SheetsTest : public ::testing::Test {
 protected:
  void SetUp() override { QSettings().remove(AppSettings::nodeKey); }
  void TearDown() override {
    settle();
    QSettings().remove(AppSettings::nodeKey);
  }

  std::shared_ptr<FakeWallet> wallet = std::make_shared<FakeWallet>();
};

// --- receive ---

TEST_F(SheetsTest, CopyAddressPutsTheAddressOnTheClipboardAsShown) {
  ReceiveSheet sheet;
  setClipboardText(QStringLiteral("something else"));
  sheet.copyAddress();  // not loaded yet: the empty text
  EXPECT_EQ(clipboardText(), QString());

  sheet.setAddress(QStringLiteral("qm1abc"));
  sheet.copyAddress();
  sheet.copyAddress();
  EXPECT_EQ(clipboardText(), QStringLiteral("qm1abc"));
}

// --- send ---

TEST(CanSend, OnlyThePrefixAsTypedAndSomeAmount) {
  struct Row {
    std::string to, amt;
    bool enabled;
  };
  const Row rows[] = {
      {"qm1", "1", true},    {"qm1abc \t", " ", true}, {" qm1abc", "1", false}, {"QM1abc", "1", false},
      {"qm1abc", "", false}, {"", "1", false},         {"qm2abc", "1", false},  {"qm1\n", "x", true},
  };
  for (const Row& row : rows) EXPECT_EQ(canSend(row.to, row.amt), row.enabled) << row.to << "|" << row.amt;
}

TEST(TrimWhitespaces, SpacesAndTabsGoLineBreaksStay) {
  EXPECT_EQ(trimWhitespaces(" \tqm1abc\t "), "qm1abc");
  EXPECT_EQ(trimWhitespaces("\u00a0qm1abc\u3000"), "qm1abc");  // no-break and ideographic space
  EXPECT_EQ(trimWhitespaces("qm1abc\n"), "qm1abc\n");
  EXPECT_EQ(trimWhitespaces("qm1 abc"), "qm1 abc");
  EXPECT_EQ(trimWhitespaces(" \t "), "");
}

TEST_F(SheetsTest, SendClosesTheSheetAndReportsTheTransactionThenRefreshes) {
  AppSettings(defaultNode()).setNode("http://node.example:1");
  HomeView home(wallet, [] {});
  home.setSheet(Sheet::send);
  home.setTo("qm1dest\t ");
  home.setAmt("1.5");
  home.setMemo("  rent  ");
  std::vector<std::string> statuses;
  QObject::connect(&home, &HomeView::changed, [&] {
    if (statuses.empty() || statuses.back() != home.status()) statuses.push_back(home.status());
  });

  SendSheet sheet;
  sheet.setHome(&home);
  ASSERT_TRUE(sheet.canSend());
  sheet.performSend();
  EXPECT_EQ(home.status(), "sending…");
  EXPECT_EQ(home.sheet(), std::nullopt);
  sheet.performSend();  // the same sheet, tapped again as it goes: no second payment

  ASSERT_TRUE(waitUntil([&] { return home.status() == "sync failed"; }));
  const auto sends = wallet->sends();
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].node, "http://node.example:1");
  EXPECT_EQ(sends[0].to, "qm1dest");
  EXPECT_EQ(sends[0].amount, "1.5");
  EXPECT_EQ(sends[0].memo, "  rent  ");
  EXPECT_EQ(statuses, (std::vector<std::string>{"sending…", "sent txid-1", "syncing…", "sync failed"}));
  EXPECT_EQ(home.to(), "");
  EXPECT_EQ(home.amt(), "");
  EXPECT_EQ(home.memo(), "");
  EXPECT_FALSE(sheet.canSend());
}

TEST_F(SheetsTest, AFailedSendKeepsTheFormAndShowsTheLibrarysText) {
  wallet->onSend = []() -> std::string { throw MobileError::Failed("enter a positive amount"); };
  HomeView home(wallet, [] {});
  home.setErr("an older failure");
  home.setTo("qm1dest");
  home.setAmt(" ");
  SendSheet sheet;
  sheet.setHome(&home);
  ASSERT_TRUE(sheet.canSend());
  sheet.performSend();
  EXPECT_EQ(home.err(), "an older failure");  // stays while the send runs

  ASSERT_TRUE(waitUntil([&] { return home.err() != "an older failure"; }));
  EXPECT_EQ(home.err(), MobileError::Failed("enter a positive amount").localizedDescription());
  settle();
  EXPECT_EQ(home.status(), "sending…");
  EXPECT_EQ(home.to(), "qm1dest");
  EXPECT_EQ(home.amt(), " ");
  EXPECT_EQ(home.memo(), "");
  EXPECT_EQ(wallet->sends().at(0).memo, "");
}

TEST_F(SheetsTest, CloseOnlyClosesTheSheet) {
  HomeView home(wallet, [] {});
  home.setSheet(Sheet::send);
  home.setTo("qm1x");
  SendSheet sheet;
  sheet.setHome(&home);
  sheet.close();
  EXPECT_EQ(home.sheet(), std::nullopt);
  EXPECT_EQ(home.to(), "qm1x");
  settle();
  EXPECT_TRUE(wallet->sends().empty());
}

// The home screen as the app shows it, in a phone-sized window, over `wallet`.
struct ShownHome {
  QQmlEngine engine;
  QQuickWindow window;
  std::unique_ptr<QObject> root;
  HomeView* home = nullptr;

  explicit ShownHome(const std::shared_ptr<MobileWalletProtocol>& wallet) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    window.resize(390, 844);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/QUILM/HomeView.qml")));
    root.reset(component.beginCreate(engine.rootContext()));
    if (auto* item = qobject_cast<QQuickItem*>(root.get())) {
      item->setParentItem(window.contentItem());
      item->setSize(window.size());
    }
    component.completeCreate();
    if (root) home = qobject_cast<HomeView*>(root->property("model").value<QObject*>());
    if (home) home->setWallet(wallet);
    window.show();
  }
  ~ShownHome() {
    root.reset();
    settle();
  }

  QObject* sheet() const { return root->findChild<QObject*>(QStringLiteral("sheet")); }
  // The item named `name` on the open sheet, and on the screen below it.
  QQuickItem* onSheet(const char* name) const {
    auto* content = sheet()->property("contentItem").value<QQuickItem*>();
    return content ? content->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
  }
  QQuickItem* onScreen(const char* name) const {
    for (QQuickItem* item : root->findChildren<QQuickItem*>(QString::fromLatin1(name))) {
      bool overlaid = false;
      for (const QQuickItem* p = item->parentItem(); p; p = p->parentItem())
        overlaid = overlaid || p->inherits("QQuickOverlay");
      if (!overlaid) return item;
    }
    return nullptr;
  }
};

bool covers(const QQuickItem* item, QPointF scenePoint) {
  return item && item->isVisible() && item->contains(item->mapFromScene(scenePoint));
}

QRectF sceneRect(const QQuickItem* item) {
  return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
}

// Taps as a finger does, on time that moves only when the test moves it: the sheet's slide and
// every rest after it take exactly as long on an idle machine as on a busy one.
class TapsTest : public SheetsTest {
 protected:
  // The double-tap interval of most phones' and desktops' settings.
  static constexpr int interval = 400;

  void SetUp() override {
    SheetsTest::SetUp();
    ASSERT_TRUE(clock.isRunning()) << "another clock drives the animations";
  }

  // Everything comes to rest: the sheet's slide (300 ms), the shields' rest after it, and the
  // background jobs with what they post.
  void calm() {
    clock.advance(300 + interval + 100);
    settle();
  }
  // One tap at `at`, `gap` ms after the last one.
  void tap(ShownHome& shown, QPointF at, int gap = -1) {
    QTest::mouseClick(&shown.window, Qt::LeftButton, Qt::NoModifier, at.toPoint(), gap);
  }

  const test::DoubleTapInterval doubleTap{interval};
  test::ManualClock clock;
};

TEST_F(TapsTest, ASlowDoubleTapOnTheWalletTabsSendShowsTheFormAndPaysNothing) {
  // The second tap comes after the sheet has slid in (300 ms), before it has rested.
  for (const int gap : {330, 380}) {
    SCOPED_TRACE(gap);
    const auto payer = std::make_shared<FakeWallet>();
    ShownHome shown(payer);
    ASSERT_NE(shown.home, nullptr);
    HomeView& home = *shown.home;
    // Filled, then closed: the form keeps its texts for the next opening.
    home.setSheet(Sheet::send);
    calm();
    home.setTo("qm1dest");
    home.setAmt("0.5");
    home.setMemo("lunch");
    const QRectF sheetSend = sceneRect(shown.onSheet("sendButton"));
    home.setSheet(std::nullopt);
    calm();
    ASSERT_FALSE(shown.sheet()->property("visible").toBool());

    // Where the wallet tab's Send and the sheet's Send lie over each other.
    const QRectF both = sceneRect(shown.onScreen("sendButton")) & sheetSend;
    ASSERT_FALSE(both.isEmpty());
    const QPointF at = both.center();

    tap(shown, at);
    EXPECT_EQ(home.sheet(), Sheet::send);
    clock.advance(gap);
    ASSERT_TRUE(shown.sheet()->property("opened").toBool());
    ASSERT_TRUE(covers(shown.onSheet("sendButton"), at));
    ASSERT_TRUE(shown.onSheet("sendButton")->isEnabled());
    tap(shown, at, gap);
    calm();

    EXPECT_TRUE(payer->sends().empty());
    EXPECT_EQ(home.sheet(), Sheet::send);
    EXPECT_TRUE(shown.sheet()->property("opened").toBool());
    EXPECT_EQ(shown.onSheet("toField")->property("text").toString(), QStringLiteral("qm1dest"));
    EXPECT_EQ(shown.onSheet("amtField")->property("text").toString(), QStringLiteral("0.5"));
    EXPECT_EQ(shown.onSheet("memoField")->property("text").toString(), QStringLiteral("lunch"));

    // Once the form has rested before the user's eyes, its Send pays.
    tap(shown, at);
    calm();
    EXPECT_EQ(payer->sends().size(), 1u);
    EXPECT_EQ(home.sheet(), std::nullopt);
  }
}

TEST_F(TapsTest, TapsAfterTheSheetsSendSendOnceAndOpenNothingOverItsOutcome) {
  // The gaps after the first tap: a hasty double tap, one that comes after the sheet has slid
  // away (300 ms), and a triple tap whose last tap comes after it too.
  const std::vector<int> rows[] = {{60}, {330}, {200, 200}};
  for (const std::vector<int>& gaps : rows) {
    SCOPED_TRACE(gaps.size() == 1 ? std::to_string(gaps[0]) : "triple");
    const auto payer = std::make_shared<FakeWallet>();
    ShownHome shown(payer);
    ASSERT_NE(shown.home, nullptr);
    HomeView& home = *shown.home;
    home.setTo("qm1dest");
    home.setAmt("1");
    home.setSheet(Sheet::send);
    calm();

    // On the word "Send", at the button's leading edge: the sheet's Send button lies over the
    // wallet tab's Receive button there.
    QQuickItem* send = shown.onSheet("sendButton");
    ASSERT_NE(send, nullptr);
    const QRectF both = sceneRect(send) & sceneRect(shown.onScreen("receiveButton"));
    ASSERT_FALSE(both.isEmpty());
    const QPointF at(send->mapToScene(QPointF(send->property("leftPadding").toDouble() + 12, 0)).x(),
                     both.center().y());
    ASSERT_TRUE(covers(send, at));
    ASSERT_TRUE(covers(shown.onScreen("receiveButton"), at));

    tap(shown, at);
    EXPECT_EQ(home.sheet(), std::nullopt);
    for (const int gap : gaps) {
      clock.advance(gap);
      tap(shown, at, gap);
    }
    calm();
    EXPECT_EQ(payer->sends().size(), 1u);
    EXPECT_EQ(home.sheet(), std::nullopt);
    EXPECT_FALSE(shown.sheet()->property("visible").toBool());

    // Once the screen has rested, Receive takes the tap.
    tap(shown, at);
    EXPECT_EQ(home.sheet(), Sheet::receive);
    calm();
  }
}

// --- dismissing a sheet by dragging it ---

TEST(SheetDragDismisses, PastAThirdOrFlickedDown) {
  struct Row {
    qreal offset, velocity;
    bool dismissed;
  };
  // A sheet 300 points high: a third is 100.
  const Row rows[] = {
      {0, 0, false},     {99, 0, false},    {101, 0, true},   {280, 0, true},
      {101, -700, true}, {101, -800, false},  // thrown back up
      {10, 799, false},  {10, 800, true},     // flicked down, however short
      {280, -2000, false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(SheetDrag::dismisses(row.offset, row.velocity, 300), row.dismissed) << row.offset << " " << row.velocity;
}

// A drag taken away before its finger lifts: the system cancels the touch (a call comes in), or
// another window takes the pointer. The sheet never stays where the drag left it: past a third
// it closes as Close does, short of it it springs back.
TEST_F(SheetsTest, ADragTakenAwayMidWayClosesOrSpringsBack) {
  enum class Loss { touchCancelled, windowDeactivated };
  struct Row {
    Loss loss;
    double fraction;  // of the sheet's height
    bool closes;
  };
  const Row rows[] = {
      {Loss::touchCancelled, 0.2, false},
      {Loss::touchCancelled, 0.45, true},
      {Loss::windowDeactivated, 0.2, false},
      {Loss::windowDeactivated, 0.45, true},
  };
  static QPointingDevice* const finger = QTest::createTouchDevice();
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.loss == Loss::touchCancelled ? "cancelled " : "deactivated ")
                                    << row.fraction);
    ShownHome shown(wallet);
    ASSERT_NE(shown.home, nullptr);
    shown.window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));
    shown.home->setSheet(Sheet::receive);
    QObject* popup = shown.sheet();
    const auto* shield = shown.root->findChild<QObject*>(QStringLiteral("sheetInputShield"));
    ASSERT_TRUE(waitUntil(
        [&] { return popup->property("opened").toBool() && shield->property("resting").toBool(); }));
    const qreal rest = popup->property("y").toReal();
    const int dy = static_cast<int>(row.fraction * popup->property("height").toReal());
    const QPoint from = sceneRect(shown.onSheet("sheetTitle")).center().toPoint();

    // 25 points every 40 ms or slower: a drag, never a flick.
    if (row.loss == Loss::touchCancelled) {
      QTest::touchEvent(&shown.window, finger).press(0, from);
      for (int moved = 25; moved <= dy; moved += 25) {
        QTest::qWait(40);
        QTest::touchEvent(&shown.window, finger).move(0, from + QPoint(0, moved));
      }
    } else {
      QTest::mousePress(&shown.window, Qt::LeftButton, Qt::NoModifier, from);
      for (int moved = 25; moved <= dy; moved += 25)
        QTest::mouseMove(&shown.window, from + QPoint(0, moved), 40);
    }
    const qreal dragged = rest + dy / 25 * 25;
    ASSERT_TRUE(waitUntil([&] { return popup->property("y").toReal() == dragged; }));

    QWindow other;
    if (row.loss == Loss::touchCancelled) {
      QTouchEvent cancel(QEvent::TouchCancel, finger);
      QCoreApplication::sendEvent(&shown.window, &cancel);
    } else {
      other.show();
      other.requestActivate();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    }

    if (row.closes) {
      EXPECT_EQ(shown.home->sheet(), std::nullopt);
      EXPECT_TRUE(waitUntil([&] { return !popup->property("visible").toBool(); }));
    } else {
      EXPECT_EQ(shown.home->sheet(), Sheet::receive);
      EXPECT_TRUE(waitUntil([&] { return popup->property("y").toReal() == rest; }));
    }
  }
}

// --- secret sheets ---

std::string words(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += (i > 1 ? " " : "") + std::string("w") + std::to_string(i);
  return text;
}

TEST_F(SheetsTest, ThePhraseStartsHiddenAndIsCopiedAsReceived) {
  const std::string phrase = words(24) + "\n";
  wallet->onPhrase = [&] { return phrase; };
  HomeView home(wallet, [] {});
  SecretView view;
  view.setGated(true);
  view.appear();
  view.fetchFrom(&home, QStringLiteral("seed"));
  EXPECT_FALSE(view.show());
  ASSERT_TRUE(waitUntil([&] { return !view.loading(); }));
  EXPECT_EQ(view.words().size(), 24);
  EXPECT_TRUE(view.showsGrid());
  EXPECT_FALSE(view.show());

  view.reveal();
  EXPECT_TRUE(view.show());
  EXPECT_FALSE(view.copied());
  view.copyValue();
  EXPECT_TRUE(view.copied());
  EXPECT_EQ(clipboardText().toStdString(), phrase);
}

TEST_F(SheetsTest, TheViewKeyStartsRevealedAsPlainText) {
  const std::string key = "qmview1" + std::string(128, 'c');
  wallet->onViewKey = [&] { return key; };
  HomeView home(wallet, [] {});
  SecretView view;
  view.appear();
  view.fetchFrom(&home, QStringLiteral("view"));
  ASSERT_TRUE(waitUntil([&] { return !view.loading(); }));
  EXPECT_TRUE(view.show());
  EXPECT_FALSE(view.showsGrid());
  EXPECT_EQ(view.value().toStdString(), key);
}

TEST_F(SheetsTest, AFailedSecretCallShowsAndCopiesTheEmptyText) {
  wallet->onPhrase = []() -> std::string { throw MobileError::Failed("io: unreadable"); };
  HomeView home(wallet, [] {});
  SecretView view;
  view.setGated(true);
  view.appear();
  view.fetchFrom(&home, QStringLiteral("seed"));
  ASSERT_TRUE(waitUntil([&] { return !view.loading(); }));
  view.reveal();
  EXPECT_EQ(view.value(), QString());
  EXPECT_FALSE(view.showsGrid());
  setClipboardText(QStringLiteral("before"));
  view.copyValue();
  EXPECT_EQ(clipboardText(), QString());
}

TEST(SecretViewGrid, TwelveWordsOrMoreMakeAGrid) {
  const std::pair<int, bool> rows[] = {{0, false}, {1, false}, {11, false},
                                       {12, true}, {24, true}, {25, true}};
  for (const auto& [n, grid] : rows) {
    SecretView view;
    view.setValue(QString::fromStdString(words(n)));
    EXPECT_EQ(view.showsGrid(), grid) << n;
  }
}

#ifdef QM_DEVNODE

// The stand-in's development method: `blocks` blocks paying their coinbase to `address`.
void mine(const std::string& node, std::uint64_t blocks, const std::string& address = "") {
  const auto reply = devnode::mine(node, blocks, address);
  EXPECT_TRUE(reply.has_value());
  EXPECT_TRUE(devnode::tip_height(reply.value_or("")).has_value()) << reply.value_or("");
}

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-sheets-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

TEST_F(SheetsTest, SendsThroughTheLibraryAndTheNode) {
  const auto devnode = devnode::DevnodeProcess::start(QM_DEVNODE, {"--network", "devnet"});
  ASSERT_NE(devnode, nullptr);
  const std::string node = devnode->url();
  AppSettings(defaultNode()).setNode(node);
  TempDir dirA, dirB;
  const auto a = MobileWallet::create(dirA.path.string(), "devnet", 0);
  const auto b = MobileWallet::create(dirB.path.string(), "devnet", 0);
  mine(node, 1, a->address());
  mine(node, 1440);  // the coinbase matures
  a->sync(node);

  HomeView home(a, [] {});
  const auto sendAndWait = [&](const std::string& to, const std::string& amt) {
    SendSheet sheet;  // a sheet of its own for each send, as each opening makes one
    sheet.setHome(&home);
    home.setErr(std::nullopt);
    home.setTo(to);
    home.setAmt(amt);
    sheet.performSend();
    return waitUntil([&] { return home.err().has_value() || home.status() != "sending…"; });
  };

  // Failures carry the library's own words.
  ASSERT_TRUE(sendAndWait(a->address(), "1"));
  EXPECT_EQ(home.err(), MobileError::Failed("that is your own address").localizedDescription());
  EXPECT_EQ(home.status(), "sending…");
  ASSERT_TRUE(sendAndWait("qm1nonsense", "1"));
  EXPECT_TRUE(home.err()->find("address: ") != std::string::npos) << *home.err();

  std::string sent;
  const auto seen = QObject::connect(&home, &HomeView::changed, [&] {
    if (home.status().starts_with("sent ")) sent = home.status();
  });
  ASSERT_TRUE(sendAndWait(b->address(), "1.5"));
  QObject::disconnect(seen);
  EXPECT_EQ(home.err(), std::nullopt);
  ASSERT_EQ(sent.size(), 5u + 64u) << sent;
  const std::string txid = sent.substr(5);
  ASSERT_TRUE(waitUntil([&] { return home.status() != "syncing…"; }));
  // The stand-in puts every accepted transaction into a block of its own, so the sync that
  // follows the send finds the change and confirms the send.
  EXPECT_EQ(home.status(), "found 1 new output(s)");
  ASSERT_FALSE(home.hist().empty());
  EXPECT_EQ(home.hist()[0].txid, txid);
  EXPECT_EQ(home.hist()[0].direction, "Sent");
}

#endif  // QM_DEVNODE

}  // namespace
}  // namespace quillmere::app
