#include "tools/devnode/chain_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "quillmere-crypto/labels.hpp"

namespace dn = quillmere::devnode;
namespace fs = std::filesystem;

namespace {

const std::string DEVNET(quillmere::crypto::labels::CHAIN_DEVNET);

class ChainFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qm-devnode-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "chain.bin").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A file holding blocks 1 to 3 with synthetic outputs.
  dn::Chain write_three_blocks() {
    auto chain = dn::open_chain_file(path_, DEVNET);
    EXPECT_TRUE(chain.ok());
    chain->load_synthetic(6, 2, 42);
    for (std::uint64_t h = 1; h <= chain->tip(); ++h) EXPECT_TRUE(dn::append_block(path_, *chain, h).ok());
    return std::move(*chain);
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(ChainFileTest, ReopeningGivesTheSameChain) {
  const dn::Chain written = write_three_blocks();
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto reopened = dn::open_chain_file(path_, DEVNET);
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  ASSERT_EQ(reopened->tip(), 3u);
  for (std::uint64_t h = 1; h <= 3; ++h) {
    EXPECT_EQ(reopened->blocks()[h].outputs, written.blocks()[h].outputs);
    EXPECT_EQ(reopened->blocks()[h].timestamp, 42u);
  }
  EXPECT_NE(reopened->find_unspent(written.blocks()[2].outputs[1].commit), nullptr);
}

TEST_F(ChainFileTest, ACutShortRecordIsDropped) {
  write_three_blocks();
  const auto size = fs::file_size(path_);
  std::ofstream(path_, std::ios::app | std::ios::binary) << std::string("\x40\x00\x00\x00\x01\x02", 6);
  auto reopened = dn::open_chain_file(path_, DEVNET);
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  EXPECT_EQ(reopened->tip(), 3u);
  EXPECT_EQ(fs::file_size(path_), size);
}

TEST_F(ChainFileTest, RefusesAnotherChainOrADamagedBlock) {
  write_three_blocks();
  auto other = dn::open_chain_file(path_, std::string(quillmere::crypto::labels::CHAIN_MAINNET));
  ASSERT_FALSE(other.ok());
  EXPECT_NE(other.error().find("holds the chain quillmere:devnet:v8"), std::string::npos);

  {
    std::fstream f(path_, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(-1, std::ios::end);
    f.put('\x07');  // the last block's spent count grows past its record
  }
  auto damaged = dn::open_chain_file(path_, DEVNET);
  ASSERT_FALSE(damaged.ok());
  EXPECT_NE(damaged.error().find("block 3 is damaged"), std::string::npos);

  std::ofstream(dir_ / "junk") << "hello";
  EXPECT_FALSE(dn::open_chain_file((dir_ / "junk").string(), DEVNET).ok());
}

}  // namespace
