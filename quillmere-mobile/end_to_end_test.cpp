// The service against the node stand-in, over loopback HTTP, from mining to a restored wallet.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "quillmere-mobile/mobile_wallet.hpp"
#include "quillmere-mobile/node_client.hpp"
#include "quillmere-mobile/service_test_support.hpp"
#include "quillmere-mobile/test_servers.hpp"
#include "tools/devnode/devnode_process.hpp"

namespace qm = quillmere::mobile;
namespace json = quillmere::mobile::json;

namespace {

// For calls that make the node work a while.
const qm::http::Options kPatient{std::chrono::minutes(2), std::chrono::seconds(20)};

class EndToEndTest : public qm::testing::ServiceTest {
 protected:
  void mine(const std::string& address, std::uint64_t blocks, std::uint64_t amount) {
    json::Object params;
    if (!address.empty()) params["address"] = address;
    params["blocks"] = blocks;
    params["amount"] = amount;
    auto r = qm::rpc_call(node_->url(), "dev_mine", json::Value(std::move(params)));
    ASSERT_TRUE(r.ok()) << r.error().msg;
  }
  // Foreign outputs, `per_block` to a block.
  void load_synthetic(std::uint64_t count, std::uint64_t per_block) {
    json::Object params;
    params["count"] = count;
    params["per_block"] = per_block;
    auto r = qm::rpc_call(node_->url(), "dev_load_synthetic", json::Value(std::move(params)), kPatient);
    ASSERT_TRUE(r.ok()) << r.error().msg;
  }
  std::shared_ptr<qm::MobileWallet> create(const std::string& name) {
    auto tip = qm::node_tip(node_->url());
    auto w = qm::MobileWallet::create(dir(name), "devnet", tip ? *tip : 0);
    EXPECT_TRUE(w.ok()) << w.error().msg;
    return *w;
  }

  std::unique_ptr<quillmere::devnode::DevnodeProcess> node_;
};

// Holds back a reply until the test lets it go. Every wait is bounded, so a test that fails
// half-way never hangs: a held reply goes out after a minute at the latest.
class HeldReply {
 public:
  void hold() {
    std::unique_lock lock(m_);
    held_ = true;
    cv_.notify_all();
    cv_.wait_for(lock, LIMIT, [&] { return released_; });
  }
  bool wait_held() {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, LIMIT, [&] { return held_; });
  }
  void release() {
    std::lock_guard lock(m_);
    released_ = true;
    cv_.notify_all();
  }

 private:
  static constexpr std::chrono::seconds LIMIT{60};
  std::mutex m_;
  std::condition_variable cv_;
  bool held_ = false, released_ = false;
};

struct ReleaseOnExit {
  HeldReply& held;
  ~ReleaseOnExit() { held.release(); }
};

TEST_F(EndToEndTest, MineSyncSendConfirmAndRestore) {
  node_ = quillmere::devnode::DevnodeProcess::start(QM_DEVNODE_PATH, {"--network", "devnet"});
  ASSERT_TRUE(node_);
  const std::string url = node_->url();
  auto alice = create("alice");
  auto bob = create("bob");

  // Two coinbase coins of 5 at heights 1 and 2; immature until the tip reaches height + 1440.
  mine(alice->address(), 2, 500'000'000);
  mine("", 10, 0);
  ASSERT_EQ(*alice->sync(url), 2u);
  EXPECT_EQ(alice->balance(url),
            (qm::BalanceView{"0.00000000", "10.00000000", "0.00000000", "10.00000000", 12, 12}));
  auto immature = alice->send(url, bob->address(), "1", "");
  ASSERT_FALSE(immature.ok());
  EXPECT_EQ(immature.error().msg, "insufficient funds: have 0.00000000 QUILM, need 1.00100000 QUILM");

  mine("", qm::COINBASE_MATURITY - 10, 0);
  ASSERT_EQ(*alice->sync(url), 0u);
  EXPECT_EQ(alice->balance(url).available, "10.00000000");

  // One coin pays 3 and the fee; the change comes back to alice.
  auto txid = alice->send(url, bob->address(), "3", "rent");
  ASSERT_TRUE(txid.ok()) << txid.error().msg;
  EXPECT_EQ(txid->size(), 64u);
  const std::uint64_t block = *qm::node_tip(url);
  EXPECT_EQ(block, 1443u);

  auto pending = alice->history();
  ASSERT_EQ(pending.size(), 3u);
  EXPECT_EQ(pending[0], (qm::HistoryView{"Sent", "3.00000000", "0.00100000", "rent", std::nullopt, true,
                                         pending[0].timestamp, *txid}));
  EXPECT_EQ(alice->balance(url).available, "5.00000000");
  EXPECT_EQ(alice->balance(url).pendingOut, "3.00100000");

  ASSERT_EQ(*alice->sync(url), 1u);  // the change
  auto confirmed = alice->history();
  ASSERT_EQ(confirmed.size(), 3u);
  EXPECT_EQ(confirmed[0].txid, *txid);
  EXPECT_EQ(confirmed[0].height, block);
  EXPECT_FALSE(confirmed[0].pending);
  EXPECT_EQ(confirmed[1].direction, "Mined");
  EXPECT_EQ(alice->balance(url),
            (qm::BalanceView{"6.99900000", "0.00000000", "0.00000000", "6.99900000", block, block}));
  EXPECT_EQ(alice->info().outputs, 2u);

  ASSERT_EQ(*bob->sync(url), 1u);
  EXPECT_EQ(bob->balance(url).available, "3.00000000");
  auto received = bob->history();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].direction, "Received");
  EXPECT_EQ(received[0].memo, "rent");
  EXPECT_EQ(received[0].height, block);

  // The phrase alone finds the same coins again.
  auto restored = qm::MobileWallet::restore(dir("alice-again"), "devnet", alice->recovery_phrase(), 0);
  ASSERT_TRUE(restored.ok()) << restored.error().msg;
  EXPECT_EQ((*restored)->address(), alice->address());
  ASSERT_EQ(*(*restored)->sync(url), 3u);
  EXPECT_EQ((*restored)->balance(url), alice->balance(url));
  EXPECT_EQ((*restored)->info().outputs, 2u);

  EXPECT_EQ(node_->stop(), 0);
}

// The node mines a payment as it accepts it, but its reply is slow: a sync that runs meanwhile
// ingests the payment's block before the send is recorded.
TEST_F(EndToEndTest, ASendWhoseBlockASyncIngestedFirstIsConfirmed) {
  node_ = quillmere::devnode::DevnodeProcess::start(QM_DEVNODE_PATH, {"--network", "devnet"});
  ASSERT_TRUE(node_);
  const std::string url = node_->url();
  auto alice = create("alice");
  auto bob = create("bob");
  mine(alice->address(), 1, 500'000'000);
  mine("", qm::COINBASE_MATURITY, 0);
  ASSERT_EQ(*alice->sync(url), 1u);

  HeldReply held;
  qm::testing::ScriptedServer slow_node([&](const httplib::Request& req, httplib::Response& res) {
    httplib::Client upstream("127.0.0.1", node_->port());
    upstream.set_read_timeout(120, 0);
    auto reply = upstream.Post("/", req.body, "application/json");
    if (!reply) {
      res.status = 502;
      return;
    }
    if (req.body.find("\"submit_tx\"") != std::string::npos) held.hold();
    res.set_content(reply->body, "application/json");
  });
  auto sending = std::async(std::launch::async,
                            [&] { return alice->send(slow_node.url(), bob->address(), "2", "late"); });
  const ReleaseOnExit release_on_exit{held};
  ASSERT_TRUE(held.wait_held());
  const std::uint64_t block = *qm::node_tip(url);  // the payment's
  mine("", 1, 0);
  ASSERT_EQ(*alice->sync(url), 1u);  // the change, while the send is still out
  held.release();
  auto txid = sending.get();
  ASSERT_TRUE(txid.ok()) << txid.error().msg;

  ASSERT_EQ(*bob->sync(url), 1u);
  const auto received = bob->history();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].height, block);
  const qm::HistoryView confirmed{"Sent", "2.00000000", "0.00100000",          "late",
                                  block,  false,        received[0].timestamp, *txid};
  EXPECT_EQ(alice->history().at(0), confirmed);
  EXPECT_EQ(alice->balance(url).pendingOut, "0.00000000");
  EXPECT_EQ(alice->balance(url).available, "2.99900000");

  // Pages after the payment's block leave it confirmed, in memory and on disk.
  mine("", 1, 0);
  ASSERT_EQ(*alice->sync(url), 0u);
  EXPECT_EQ(alice->history().at(0), confirmed);
  auto reopened = qm::MobileWallet::open(dir("alice"), "devnet");
  ASSERT_TRUE(reopened.ok()) << reopened.error().msg;
  EXPECT_EQ((*reopened)->history().at(0), confirmed);

  EXPECT_EQ(node_->stop(), 0);
}

// A stretch of the chain so dense that its first page (253 blocks of 500 outputs, 70 MB) is
// longer than a page may be here (a cap of 40 MiB standing in for the real one, which a page of
// about 1,900 outputs a block passes): the sync asks for it again in halves, scans each page as
// it arrives, and finds every output of the wallet's among the others.
TEST_F(EndToEndTest, ADenseStretchOfTheChainIsSyncedThrough) {
  if (qm::testing::kSanitized) GTEST_SKIP() << "150,000 outputs to scan: too slow with a sanitizer";
  node_ = quillmere::devnode::DevnodeProcess::start(QM_DEVNODE_PATH, {"--network", "devnet"});
  ASSERT_TRUE(node_);
  const std::string url = node_->url();
  auto w = create("dense");
  const std::uint64_t coin = 100'000'000;
  for (std::uint64_t foreign : {50'000, 75'000, 25'000}) {
    load_synthetic(foreign, 500);
    mine(w->address(), 1, coin);
  }
  const std::uint64_t tip = *qm::node_tip(url);
  ASSERT_EQ(tip, 303u);

  qm::http::Options page_options;
  page_options.max_body_bytes = std::uint64_t{40} << 20;
  auto found = w->sync(url, page_options);
  ASSERT_TRUE(found.ok()) << found.error().msg;
  EXPECT_EQ(*found, 3u);
  EXPECT_EQ(w->info().scannedTo, tip);
  std::vector<std::optional<std::uint64_t>> heights;
  for (const auto& h : w->history()) heights.push_back(h.height);
  EXPECT_EQ(heights, (std::vector<std::optional<std::uint64_t>>{303, 252, 101}));

  EXPECT_EQ(node_->stop(), 0);
}

}  // namespace
