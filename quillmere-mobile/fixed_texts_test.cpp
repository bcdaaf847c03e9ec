#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quillmere-mobile/mobile_wallet.hpp"
#include "quillmere-mobile/network.hpp"
#include "storage/test_crash.hpp"

namespace qm = quillmere::mobile;
namespace fs = std::filesystem;

TEST(FixedTexts, PrivacyWarningFeeAndNode) {
  const std::string w = qm::privacy_warning();
  EXPECT_EQ(w.size(), 247u);
  EXPECT_EQ(
      w,
      "This phone trusts a node for what it shows you. A hostile node can hide a payment or invent one "
      "on the screen. It cannot spend your coins \xE2\x80\x94 the seed never leaves the device. The node "
      "you send through is probably the first to see the transaction.");

  EXPECT_EQ(qm::default_fee(), "0.00100000");

  const std::string node = qm::default_node();
  EXPECT_TRUE(node.starts_with("http://"));
  EXPECT_TRUE(node.ends_with(":17888"));
  EXPECT_EQ(node.find('/', 7), std::string::npos);
}

TEST(ParseNetwork, NamesAreExact) {
  using quillmere::wallet::Network;
  EXPECT_EQ(*qm::parse_network(""), Network::Mainnet);
  EXPECT_EQ(*qm::parse_network("mainnet"), Network::Mainnet);
  EXPECT_EQ(*qm::parse_network("testnet"), Network::Testnet);
  EXPECT_EQ(*qm::parse_network("devnet"), Network::Devnet);
  for (const char* bad : {"Mainnet", " mainnet", "regtest"}) {
    auto r = qm::parse_network(bad);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().msg, std::string("unknown network ") + bad);
  }
}

class WalletFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qm-files-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void touch(const char* name) { std::ofstream(dir_ / name) << "x"; }

  fs::path dir_;
};

TEST_F(WalletFilesTest, ExistsLooksOnlyForTheSeedPath) {
  EXPECT_FALSE(qm::wallet_exists(dir_.string()));
  touch("mobile.seed.outputs.json");
  EXPECT_FALSE(qm::wallet_exists(dir_.string()));
  fs::create_directory(dir_ / "mobile.seed");
  EXPECT_TRUE(qm::wallet_exists(dir_.string()));
  EXPECT_TRUE(qm::wallet_exists(dir_.string() + "/"));
  fs::remove(dir_ / "mobile.seed");
  fs::create_symlink(dir_ / "nowhere", dir_ / "mobile.seed");
  EXPECT_FALSE(qm::wallet_exists(dir_.string()));
}

TEST_F(WalletFilesTest, WipeRemovesWhatIsThereAndIsRepeatable) {
  EXPECT_TRUE(qm::wipe_wallet(dir_.string()).ok());

  touch("mobile.seed.outputs.json");
  touch("other");
  ASSERT_TRUE(qm::wipe_wallet(dir_.string()).ok());
  EXPECT_FALSE(fs::exists(dir_ / "mobile.seed.outputs.json"));

  touch("mobile.seed");
  touch("mobile.seed.outputs.json");
  ASSERT_TRUE(qm::wipe_wallet(dir_.string()).ok());
  ASSERT_TRUE(qm::wipe_wallet(dir_.string()).ok());
  EXPECT_FALSE(fs::exists(dir_ / "mobile.seed"));
  EXPECT_FALSE(fs::exists(dir_ / "mobile.seed.outputs.json"));
  EXPECT_TRUE(fs::exists(dir_ / "other"));
}

TEST_F(WalletFilesTest, WipeRemovesEveryCopyTheWalletLeftAndNothingElse) {
  // A create killed before it could drop its private copy of the sealed seed.
  ASSERT_TRUE(
      quillmere::storage::testing::killed_at(quillmere::storage::SecretFileStep::RemoveTemporary,
                                             [&] { (void)qm::MobileWallet::create(dir_.string(), "", 5); }));
  std::vector<std::string> temporaries;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    if (entry.path().filename() != "mobile.seed") temporaries.push_back(entry.path().filename());
  }
  ASSERT_EQ(temporaries.size(), 1u);
  // What opening, create and restore set aside, and a save's temporary.
  for (const char* name : {"mobile.seed.outputs.json", "mobile.seed.unreadable", "mobile.seed.unreadable.1",
                           "mobile.seed.unreadable.12", "mobile.seed.outputs.json.unreadable",
                           "mobile.seed.outputs.json.unreadable.3", "mobile.seed.outputs.json.orphaned",
                           "mobile.seed.outputs.json.orphaned.1", "mobile.seed.outputs.json.tmp"}) {
    touch(name);
  }
  // A link of such a name goes, never what it points to.
  touch("victim");
  fs::create_symlink(dir_ / "victim", dir_ / "mobile.seed.unreadable.2");
  // Other names, and entries that are not files, stay.
  std::vector<std::string> others = {"other",
                                     "device.key",
                                     "mobile.seeds",
                                     "mobile.seed.bak",
                                     "mobile.seed.orphaned",
                                     "mobile.seed.unreadablex",
                                     "mobile.seed.unreadable.01",
                                     "mobile.seed.unreadable.x",
                                     "mobile.seed.outputs.json.bak",
                                     "mobile.seed.outputs.json.unreadable.1.bak",
                                     "mobile.seed.0123.tmp",
                                     "mobile.seed.ABCDEF0123456789.tmp"};
  for (const auto& name : others) touch(name.c_str());
  fs::create_directory(dir_ / "mobile.seed.outputs.json.orphaned.2");
  others.insert(others.end(), {"victim", "mobile.seed.outputs.json.orphaned.2"});

  ASSERT_TRUE(qm::wipe_wallet(dir_.string()).ok());
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = others;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  EXPECT_FALSE(qm::wallet_exists(dir_.string()));
}

TEST_F(WalletFilesTest, WipeFailureNamesTheOsErrorAndStopsAtTheSeed) {
  fs::create_directory(dir_ / "mobile.seed");
  touch("mobile.seed.outputs.json");
  auto r = qm::wipe_wallet(dir_.string());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().msg, "io: Is a directory (os error 21)");
  EXPECT_TRUE(fs::exists(dir_ / "mobile.seed.outputs.json"));
}

TEST_F(WalletFilesTest, APathWithANulNamesNoFile) {
  // Cut at the NUL, the seed path would name this file.
  touch("victim");
  const std::string datadir = (dir_ / "victim").string() + std::string(1, '\0');
  EXPECT_FALSE(qm::wallet_exists(datadir));
  ASSERT_TRUE(qm::wipe_wallet(datadir).ok());
  EXPECT_TRUE(fs::exists(dir_ / "victim"));

  fs::create_directory(dir_ / "w");
  touch("w/mobile.seed");
  touch("w/mobile.seed.outputs.json");
  const std::string inner = (dir_ / "w").string() + std::string(1, '\0') + "/elsewhere";
  EXPECT_FALSE(qm::wallet_exists(inner));
  ASSERT_TRUE(qm::wipe_wallet(inner).ok());
  EXPECT_TRUE(fs::exists(dir_ / "w" / "mobile.seed"));
  EXPECT_TRUE(fs::exists(dir_ / "w" / "mobile.seed.outputs.json"));
}
