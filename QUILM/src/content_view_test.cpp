// The root flow against the real library, in a fresh app data directory per test.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "QUILM/quillmere_mobile/free_functions.hpp"
#include "QUILM/quillmere_mobile/library_exports.hpp"
#include "QUILM/quillmere_mobile/mobile_wallet.hpp"
#include "QUILM/src/app_data_directory.hpp"
#include "QUILM/src/app_settings.hpp"
#include "QUILM/src/content_view.hpp"
#include "QUILM/src/home_view.hpp"
#include "QUILM/src/manual_clock.hpp"
#include "QUILM/src/split_words.hpp"
#include "QUILM/src/ui_test_support.hpp"

#ifdef QM_DEVNODE
#include <condition_variable>
#include <mutex>

#include "quillmere-mobile/test_servers.hpp"
#include "tools/devnode/devnode_process.hpp"
#include "tools/devnode/devnode_rpc.hpp"
#endif

namespace quillmere::app {
namespace {

using Screen = ContentView::Screen;
using test::settle;
using test::waitUntil;

// Counts the calls of the library's export that frees a wallet handle.
std::atomic<int> frees{0};

void countedFree(void* handle, CallStatus* status) noexcept {
  ++frees;
  quillmere_mobile_fn_free_mobilewallet(handle, status);
}

LibraryExports countingFrees() {
  frees = 0;
  LibraryExports exports;
  exports.freeMobileWallet = &countedFree;
  return exports;
}

class ContentViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(support.isValid());
    previous = qgetenv("QUILLMERE_APP_DATA_DIR");
    qputenv("QUILLMERE_APP_DATA_DIR", support.path().toUtf8());
    // No node in tests: a refused connection, answered at once.
    view.tipOfDefaultNode = [] { return std::uint64_t{0}; };
  }
  void TearDown() override {
    qputenv("QUILLMERE_APP_DATA_DIR", previous);
    QSettings().remove(AppSettings::nodeKey);
  }

  std::string dataDir() const { return (support.path() + "/quillmere").toStdString(); }

  // Waits for the create sequence's main-queue turn.
  void createAndWait() {
    QSignalSpy changes(&view, &ContentView::changed);
    view.createWallet();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() >= 2; }, 60000));
  }

  QTemporaryDir support;
  QByteArray previous;
  ContentView view;
};

TEST_F(ContentViewTest, FirstLaunchShowsOnboardingAndMakesTheDataDirectory) {
  view.openExistingWallet();
  EXPECT_EQ(view.screen(), Screen::Onboard);
  EXPECT_FALSE(view.err());
  EXPECT_TRUE(std::filesystem::is_directory(dataDir()));
  EXPECT_EQ(appDataDirectory(), dataDir());
}

TEST_F(ContentViewTest, CreateShowsTheBackupThenHomeAfterTheCheck) {
  view.tipOfDefaultNode = [] { return std::uint64_t{1234}; };
  createAndWait();
  EXPECT_EQ(view.screen(), Screen::Backup);
  ASSERT_TRUE(view.phrase());
  ASSERT_TRUE(view.wallet());
  EXPECT_FALSE(view.isConfirmed());
  EXPECT_EQ(view.wallet()->recoveryPhrase(), *view.phrase());
  EXPECT_EQ(view.wallet()->info().birthHeight, 1234u);

  view.confirmBackup();
  EXPECT_EQ(view.screen(), Screen::Home);
}

TEST_F(ContentViewTest, UnreachableDefaultNodeGivesBirthHeightZero) {
  view.tipOfDefaultNode = []() -> std::uint64_t { throw std::runtime_error("node: refused"); };
  createAndWait();
  EXPECT_EQ(view.screen(), Screen::Backup);
  EXPECT_FALSE(view.err());
  EXPECT_EQ(view.wallet()->info().birthHeight, 0u);
}

TEST_F(ContentViewTest, LaunchWithAWalletOnDiskShowsHomeWithoutBackup) {
  MobileWallet::create(appDataDirectory(), "mainnet", 0);
  view.openExistingWallet();
  EXPECT_EQ(view.screen(), Screen::Home);
  EXPECT_TRUE(view.isConfirmed());
  EXPECT_FALSE(view.phrase());
}

TEST_F(ContentViewTest, OpenFailureShowsOnOnboarding) {
  std::filesystem::create_directories(dataDir());
  std::ofstream(dataDir() + "/mobile.seed") << "not a seed";
  ASSERT_TRUE(walletExists(dataDir()));
  view.openExistingWallet();
  EXPECT_EQ(view.screen(), Screen::Onboard);
  ASSERT_TRUE(view.err());
  EXPECT_FALSE(view.err()->empty());
  EXPECT_FALSE(view.wallet());
}

TEST_F(ContentViewTest, RestoreShowsHomeAndARefusedPhraseShowsTheLibraryText) {
  QTemporaryDir elsewhere;
  const std::string phrase =
      MobileWallet::create(elsewhere.path().toStdString(), "mainnet", 0)->recoveryPhrase();

  view.restoreWallet("not a phrase", 0);
  EXPECT_EQ(view.screen(), Screen::Onboard);
  ASSERT_TRUE(view.err());
  EXPECT_FALSE(view.err()->empty());

  view.restoreWallet(phrase, 77);
  EXPECT_FALSE(view.err());  // cleared by the new attempt
  EXPECT_EQ(view.screen(), Screen::Home);
  EXPECT_EQ(view.wallet()->info().birthHeight, 77u);
}

TEST_F(ContentViewTest, CreateClearsTheLastError) {
  view.restoreWallet("not a phrase", 0);
  ASSERT_TRUE(view.err());
  createAndWait();
  EXPECT_FALSE(view.err());
}

TEST_F(ContentViewTest, ForgetAfterAWipeReturnsToOnboardingAndKeepsTheError) {
  createAndWait();
  view.confirmBackup();
  wipeWallet(appDataDirectory());
  view.restoreWallet("not a phrase", 0);  // leaves an error behind, and the wallet in place
  ASSERT_TRUE(view.err());
  view.forgetWallet();
  EXPECT_EQ(view.screen(), Screen::Onboard);
  EXPECT_FALSE(view.wallet());
  EXPECT_FALSE(view.phrase());
  EXPECT_FALSE(view.isConfirmed());
  EXPECT_TRUE(view.err());
}

TEST_F(ContentViewTest, TheScreensKeepNoHoldOnAForgottenWallet) {
  MobileWallet::create(appDataDirectory(), "mainnet", 0);
  AppSettings("").setNode("http://127.0.0.1:1");  // the home screen's sync fails at once
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/QUILM/ContentView.qml")));
  const std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* content = qobject_cast<ContentView*>(root->property("model").value<QObject*>());
  ASSERT_NE(content, nullptr);
  ASSERT_EQ(content->screen(), Screen::Home);
  settle();  // the home screen's jobs have ended

  const ScopedLibraryExports counting(countingFrees());
  content->forgetWallet();
  EXPECT_EQ(frees, 1);  // at once: no garbage collection, no later turn of the event loop
  EXPECT_EQ(content->screen(), Screen::Onboard);
  settle();
  EXPECT_EQ(frees, 1);
}

// The item named `name` among those drawn under `item` (a tab bar's buttons are not its children).
QQuickItem* drawnItem(QQuickItem* item, const char* name) {
  if (item->objectName() == QLatin1String(name)) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = drawnItem(child, name)) return found;
  }
  return nullptr;
}

QRectF sceneRect(const QQuickItem* item) {
  return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
}

// At 320 by 568 the backup screen, scrolled to its end, has "I have the words" over the place
// where home's tab bar comes: the second tap of a double tap must not choose a tab.
TEST_F(ContentViewTest, ADoubleTapOnIHaveTheWordsOpensHomeOnItsWalletTab) {
  const test::DoubleTapInterval doubleTap{400};
  test::ManualClock clock;  // time moves only between the taps
  ASSERT_TRUE(clock.isRunning()) << "another clock drives the animations";
  AppSettings("").setNode("http://127.0.0.1:1");  // the home screen's sync fails at once
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQuickWindow window;
  window.resize(320, 568);
  QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/QUILM/ContentView.qml")));
  std::unique_ptr<QObject> root(component.beginCreate(engine.rootContext()));
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* item = qobject_cast<QQuickItem*>(root.get());
  item->setParentItem(window.contentItem());
  item->setSize(window.size());
  component.completeCreate();
  window.show();
  auto* content = qobject_cast<ContentView*>(root->property("model").value<QObject*>());
  ASSERT_NE(content, nullptr);
  content->tipOfDefaultNode = [] { return std::uint64_t{0}; };
  content->createWallet();
  ASSERT_TRUE(waitUntil([&] { return content->screen() == Screen::Backup; }));
  clock.advance(800);

  const QStringList words = splitWords(QString::fromStdString(*content->phrase()));
  root->findChild<QQuickItem*>(QStringLiteral("wordAField"))->setProperty("text", words.at(3));
  root->findChild<QQuickItem*>(QStringLiteral("wordBField"))->setProperty("text", words.at(17));
  auto* done = root->findChild<QQuickItem*>(QStringLiteral("doneButton"));
  ASSERT_TRUE(done && done->isEnabled());
  QQuickItem* flickable = done->parentItem();
  while (flickable && !flickable->inherits("QQuickFlickable")) flickable = flickable->parentItem();
  ASSERT_NE(flickable, nullptr);
  flickable->setProperty("contentY", flickable->property("contentHeight").toDouble() - flickable->height());
  clock.advance(100);

  // Near the button's trailing end, where the Activity tab will be.
  const QRectF button = sceneRect(done);
  const QPoint at = QPointF(button.right() - 8, button.bottom() - 8).toPoint();
  ASSERT_TRUE(QRectF(QPointF(0, 0), window.size()).contains(at));
  QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_EQ(content->screen(), Screen::Home);
  clock.advance(100);
  auto* home = root->findChild<HomeView*>();
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(sceneRect(drawnItem(window.contentItem(), "tab_list.bullet")).contains(at));

  clock.advance(330 - 100);
  QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, at, 330);
  clock.advance(800);
  settle();
  EXPECT_EQ(home->tab(), Tab::wallet);
  EXPECT_EQ(home->sheet(), std::nullopt);

  // Once home has rested, the tab bar takes the tap.
  QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(home->tab(), Tab::activity);
  clock.advance(800);
  root.reset();
  settle();
}

#ifdef QM_DEVNODE

// A node in front of the stand-in that holds every request while it is closed, so that a test can
// act while a sync waits on the node.
class GatedNode {
 public:
  explicit GatedNode(std::string upstream)
      : upstream_(std::move(upstream)),
        server_([this](const httplib::Request& req, httplib::Response& res) { answer(req, res); }) {}
  ~GatedNode() { open(); }
  GatedNode(const GatedNode&) = delete;
  GatedNode& operator=(const GatedNode&) = delete;

  std::string url() const { return server_.url(); }
  void open() {
    std::lock_guard lock(mu_);
    open_ = true;
    changed_.notify_all();
  }
  // Whether a request waits at the gate.
  bool holding() const {
    std::lock_guard lock(mu_);
    return held_ > 0;
  }

 private:
  void answer(const httplib::Request& req, httplib::Response& res) {
    {
      std::unique_lock lock(mu_);
      ++held_;
      changed_.wait(lock, [&] { return open_; });
    }
    httplib::Client upstream(upstream_);
    upstream.set_read_timeout(120);
    if (const auto reply = upstream.Post(req.path, req.body, "application/json")) {
      res.status = reply->status;
      res.set_content(reply->body, "application/json");
    } else {
      res.status = 502;
    }
  }

  std::string upstream_;
  mutable std::mutex mu_;
  std::condition_variable changed_;
  bool open_ = false;
  int held_ = 0;
  mobile::testing::ScriptedServer server_;  // last: it stops before the gate goes
};

// A confirmed wallet whose home screen's sync waits at the node, about to find two coinbase
// outputs and save them.
class RemovalDuringSyncTest : public ContentViewTest {
 protected:
  void SetUp() override {
    ContentViewTest::SetUp();
    devnode = devnode::DevnodeProcess::start(QM_DEVNODE, {"--network", "mainnet"});
    ASSERT_NE(devnode, nullptr);
    createAndWait();
    view.confirmBackup();
    ASSERT_TRUE(devnode::mine(devnode->url(), 2, view.wallet()->address()));
    node = std::make_unique<GatedNode>(devnode->url());
    AppSettings("").setNode(node->url());
    home = std::make_unique<HomeView>(view.wallet(), [this] { view.forgetWallet(); });
    home->refresh();
    ASSERT_TRUE(waitUntil([&] { return node->holding(); }));  // the sync holds the wallet
  }
  void TearDown() override {
    if (node) node->open();
    settle();
    ContentViewTest::TearDown();
  }

  const ScopedLibraryExports counting{countingFrees()};
  std::unique_ptr<devnode::DevnodeProcess> devnode;
  std::unique_ptr<GatedNode> node;
  std::unique_ptr<HomeView> home;
};

TEST_F(RemovalDuringSyncTest, TheFilesGoWhenTheLastJobEnds) {
  home->removeWallet();
  EXPECT_EQ(view.screen(), Screen::Onboard);
  EXPECT_EQ(frees, 0);  // the sync still holds the removed wallet
  // Its files stay whole while it runs, so that no state file is ever left without its seed.
  EXPECT_TRUE(walletExists(dataDir()));

  node->open();  // the sync saves the two outputs it finds, fetches the rest and ends
  settle();
  EXPECT_EQ(frees, 1);
  EXPECT_TRUE(std::filesystem::is_empty(dataDir()));
  // The removed wallet's sync showed nothing.
  EXPECT_EQ(home->status(), "syncing…");
  EXPECT_FALSE(home->bal());
  EXPECT_TRUE(home->hist().empty());
}

TEST_F(RemovalDuringSyncTest, TheNextWalletWaitsAndStartsFromNothing) {
  QTemporaryDir elsewhere;
  const std::string nextPhrase =
      MobileWallet::create(elsewhere.path().toStdString(), "mainnet", 0)->recoveryPhrase();
  home->removeWallet();
  view.restoreWallet(nextPhrase, 0);
  EXPECT_EQ(view.screen(), Screen::Onboard);  // waits for the removed wallet's last job

  node->open();
  ASSERT_TRUE(waitUntil([&] { return view.screen() == Screen::Home; }));
  EXPECT_FALSE(view.err());
  EXPECT_TRUE(view.wallet()->history().empty());
  EXPECT_EQ(view.wallet()->info().outputs, 0u);
  // On disk too: the state file is the restored wallet's own.
  const auto reopened = MobileWallet::open(dataDir(), "mainnet");
  EXPECT_TRUE(reopened->history().empty());
  EXPECT_EQ(reopened->info().address, view.wallet()->address());
}

#endif

}  // namespace
}  // namespace quillmere::app
