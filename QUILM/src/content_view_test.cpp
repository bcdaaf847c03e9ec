// The root flow against the real library, in a fresh app data directory per test.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "QUILM/quillmere_mobile/free_functions.hpp"
#include "QUILM/quillmere_mobile/mobile_wallet.hpp"
#include "QUILM/src/app_data_directory.hpp"
#include "QUILM/src/content_view.hpp"

namespace quillmere::app {
namespace {

using Screen = ContentView::Screen;

class ContentViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(support.isValid());
    previous = qgetenv("QUILLMERE_APP_DATA_DIR");
    qputenv("QUILLMERE_APP_DATA_DIR", support.path().toUtf8());
    // No node in tests: a refused connection, answered at once.
    view.tipOfDefaultNode = [] { return std::uint64_t{0}; };
  }
  void TearDown() override { qputenv("QUILLMERE_APP_DATA_DIR", previous); }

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

}  // namespace
}  // namespace quillmere::app
