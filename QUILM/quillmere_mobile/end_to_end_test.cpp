// The wallet used through the proxy alone, against the node stand-in.
#include <gtest/gtest.h>

#ifdef QM_DEVNODE

#include <memory>
#include <string>

#include "QUILM/quillmere_mobile/free_functions.hpp"
#include "QUILM/quillmere_mobile/mobile_error.hpp"
#include "QUILM/quillmere_mobile/mobile_wallet.hpp"
#include "QUILM/quillmere_mobile/test_support.hpp"
#include "tools/devnode/devnode_process.hpp"
#include "tools/devnode/devnode_rpc.hpp"

namespace quillmere::app {
namespace {

// The stand-in's development method: `blocks` blocks, paying their coinbase to `address` if given.
// Returns the new tip.
std::uint64_t mine(const std::string& node, std::uint64_t blocks, const std::string& address = "") {
  const auto reply = devnode::mine(node, blocks, address);
  EXPECT_TRUE(reply.has_value());
  const auto tip = devnode::tip_height(reply.value_or(""));
  EXPECT_TRUE(tip.has_value()) << reply.value_or("");
  return tip.value_or(0);
}

TEST(EndToEnd, CreateMineSyncSendAndSyncAgain) {
  const auto devnode = devnode::DevnodeProcess::start(QM_DEVNODE, {"--network", "devnet"});
  ASSERT_NE(devnode, nullptr);
  const std::string node = devnode->url();
  test::TempDir dirA, dirB;
  const auto a = MobileWallet::create(dirA.str(), "devnet", 0);
  const auto b = MobileWallet::create(dirB.str(), "devnet", 0);
  const std::string addressA = a->address(), addressB = b->address();

  mine(node, 1, addressA);
  const std::uint64_t tip = mine(node, 1440);  // the coinbase matures
  EXPECT_EQ(nodeTip(node), tip);
  EXPECT_EQ(a->fetchTip(node), tip);

  EXPECT_EQ(a->sync(node), 1u);
  EXPECT_EQ(a->balance(node), (BalanceView{.available = "50.00000000",
                                           .immature = "0.00000000",
                                           .pendingOut = "0.00000000",
                                           .total = "50.00000000",
                                           .tipHeight = tip,
                                           .scannedTo = tip}));
  const auto mined = a->history();
  ASSERT_EQ(mined.size(), 1u);
  EXPECT_EQ(mined[0].direction, "Mined");
  EXPECT_EQ(mined[0].height, std::optional<std::uint64_t>(1));
  EXPECT_FALSE(mined[0].pending);

  try {
    a->send(node, addressA, "1", "");
    ADD_FAILURE() << "sent to itself";
  } catch (const MobileError& e) {
    EXPECT_EQ(e, MobileError::Failed("that is your own address"));
  }

  const std::string txid = a->send(node, addressB, "1.5", "rent");
  EXPECT_EQ(txid.size(), 64u);
  const auto afterSend = a->history();
  ASSERT_EQ(afterSend.size(), 2u);
  EXPECT_EQ(afterSend[0].direction, "Sent");
  EXPECT_TRUE(afterSend[0].pending);
  EXPECT_EQ(afterSend[0].height, std::nullopt);
  EXPECT_EQ(afterSend[0].memo, "rent");
  EXPECT_EQ(afterSend[0].fee, defaultFee());
  EXPECT_EQ(afterSend[0].txid, txid);

  EXPECT_EQ(b->sync(node), 1u);
  EXPECT_EQ(b->balance(node).available, "1.50000000");
  const auto received = b->history();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].direction, "Received");
  EXPECT_EQ(received[0].amount, "1.50000000");

  a->sync(node);
  EXPECT_FALSE(a->history()[0].pending);
  EXPECT_EQ(a->info().scannedTo, tip + 1);
}

}  // namespace
}  // namespace quillmere::app

#endif  // QM_DEVNODE
