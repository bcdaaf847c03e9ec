#include "tools/devnode/node_service.hpp"

#include <gtest/gtest.h>

#include "quillmere-crypto/labels.hpp"
#include "quillmere-ledger/builder.hpp"
#include "quillmere-mobile/json.hpp"
#include "quillmere-mobile/node_client.hpp"
#include "quillmere-wallet/scan.hpp"

namespace dn = quillmere::devnode;
namespace qc = quillmere::crypto;
namespace json = quillmere::mobile::json;

namespace {

const std::string DEVNET(quillmere::crypto::labels::CHAIN_DEVNET);

json::Value call(dn::NodeService& node, const std::string& body) {
  auto reply = json::parse(node.handle(body));
  if (!reply) std::abort();
  return std::move(*reply);
}

json::Value result(dn::NodeService& node, const std::string& method, const std::string& params) {
  auto reply = call(node, R"({"id":1,"method":")" + method + R"(","params":)" + params + "}");
  EXPECT_EQ(reply.get("error"), nullptr) << json::write(reply);
  return reply.get("result") ? *reply.get("result") : json::Value();
}

std::string error(dn::NodeService& node, const std::string& body) {
  auto reply = call(node, body);
  const auto* e = reply.get("error");
  return e && e->as_string() ? *e->as_string() : "<no error>";
}

TEST(NodeService, StatusNamesTheTipAndTheBlockCount) {
  dn::NodeService node(dn::Chain(DEVNET), std::nullopt);
  auto s = result(node, "status", "{}");
  EXPECT_EQ(s.get("tip_height")->as_u64(), 0u);
  EXPECT_EQ(s.get("blocks")->as_u64(), 1u);
  EXPECT_EQ(*s.get("chain")->as_string(), DEVNET);
  EXPECT_EQ(quillmere::mobile::read_status_tip(s), 0u);
}

TEST(NodeService, ScanFeedPagesAsTheWalletReadsThem) {
  dn::Chain chain(DEVNET);
  chain.load_synthetic(10, 1, 1234);  // one output in each of blocks 1 to 10
  const auto first = chain.blocks()[1].outputs[0];
  dn::NodeService node(std::move(chain), std::nullopt);

  auto page = quillmere::mobile::read_scan_page(result(node, "scan_feed", R"({"from":0,"limit":4})"), 0);
  EXPECT_EQ(page.scanned_to, 3u);
  EXPECT_FALSE(page.last);
  ASSERT_EQ(page.entries.size(), 3u);
  const auto& e = page.entries[0];
  EXPECT_EQ(e.height, 1u);
  EXPECT_EQ(e.timestamp, 1234u);
  EXPECT_EQ(e.commit, quillmere::types::to_hex(first.commit));
  EXPECT_EQ(e.ephemeral_pk, quillmere::types::to_hex(first.ephemeral_pk));
  EXPECT_EQ(e.output_pk, quillmere::types::to_hex(first.output_pk));
  EXPECT_EQ(e.view_tag, first.view_tag);
  EXPECT_EQ(e.payload, quillmere::types::to_hex(first.payload));
  EXPECT_FALSE(e.coinbase);

  auto raw = result(node, "scan_feed", R"({"from":8,"limit":256})");
  EXPECT_EQ(raw.get("blocks")->as_u64(), 0u);
  EXPECT_EQ(raw.get("scanned_to")->as_u64(), 10u);
  EXPECT_EQ(raw.get("outputs")->as_array()->size(), 3u);

  // Past the tip: nothing, and a height that does not move the wallet forward.
  auto past = quillmere::mobile::read_scan_page(result(node, "scan_feed", R"({"from":11,"limit":256})"), 11);
  EXPECT_TRUE(past.entries.empty());
  EXPECT_TRUE(past.last);
  EXPECT_EQ(past.scanned_to, 10u);

  // A page never exceeds the node's own cap, whatever is asked.
  dn::Chain big(DEVNET);
  big.load_synthetic(dn::MAX_PAGE_BLOCKS + 5, 1, 0);
  dn::NodeService big_node(std::move(big), std::nullopt);
  auto capped = result(big_node, "scan_feed", R"({"from":1,"limit":1000000})");
  EXPECT_EQ(capped.get("scanned_to")->as_u64(), dn::MAX_PAGE_BLOCKS);
  EXPECT_EQ(capped.get("blocks")->as_u64(), 5u);
}

TEST(NodeService, SubmitTxAcceptsOnceAndTheSpendShowsInTheFeed) {
  quillmere::types::Bytes32 seed;
  seed.fill(9);
  const auto owner = qc::WalletKeys::from_seed(seed);
  dn::Chain chain(DEVNET);
  ASSERT_TRUE(chain.mine(owner.address(), 1, 300'000'000, 0).ok());
  ASSERT_TRUE(chain.mine(std::nullopt, dn::COINBASE_MATURITY, 0, 0).ok());
  const qc::Output& coin = chain.blocks()[1].outputs[0];
  auto found = qc::stealth::scan_candidate(
      owner.view_key(), {coin.commit, coin.ephemeral_pk, coin.output_pk, coin.view_tag, coin.payload});
  ASSERT_TRUE(found);
  auto tx = quillmere::ledger::builder::build_transfer(
      {{coin.commit, found->blind, owner.spend_secret + found->key_offset, found->value}}, {}, 100'000,
      owner.address(), 0, DEVNET);
  ASSERT_TRUE(tx.ok());
  dn::NodeService node(std::move(chain), std::nullopt);

  json::Object params;
  params["tx"] = quillmere::mobile::transaction_json(*tx);
  json::Object request;
  request["id"] = 1;
  request["method"] = "submit_tx";
  request["params"] = json::Value(std::move(params));
  const std::string body = json::write(json::Value(std::move(request)));

  auto accepted = result(node, "submit_tx", json::write(*json::parse(body)->get("params")));
  EXPECT_EQ(quillmere::mobile::read_submit_txid(accepted), tx->txid().to_hex());
  EXPECT_EQ(error(node, body), "duplicate output commitment");

  const std::uint64_t tip = node.tip();
  auto page = quillmere::mobile::read_scan_page(
      result(node, "scan_feed", R"({"from":)" + std::to_string(tip) + R"(,"limit":256})"), tip);
  ASSERT_EQ(page.spent.size(), 1u);
  EXPECT_EQ(page.spent[0], quillmere::types::to_hex(coin.commit));
  EXPECT_EQ(page.entries.size(), 1u);  // the change
}

TEST(NodeService, BadRequestsGetAnErrorText) {
  dn::NodeService node(dn::Chain(DEVNET), std::nullopt);
  EXPECT_EQ(error(node, "not json"), "invalid request: expected a JSON object");
  EXPECT_EQ(error(node, R"({"id":1,"params":{}})"), "invalid request: expected a method name");
  EXPECT_EQ(error(node, R"({"id":1,"method":"mine","params":{}})"), "unknown method mine");
  EXPECT_EQ(error(node, R"({"id":1,"method":"status","params":[]})"), "invalid params: expected an object");
  EXPECT_EQ(error(node, R"({"id":1,"method":"scan_feed","params":{"from":-1}})"), "invalid params: from");
  EXPECT_EQ(error(node, R"({"id":1,"method":"scan_feed","params":{"from":0,"limit":0}})"),
            "invalid params: limit");
  EXPECT_EQ(error(node, R"({"id":1,"method":"submit_tx","params":{"tx":{"version":2}}})"),
            "invalid transaction: expected version, inputs, outputs and kernels");
  EXPECT_EQ(
      error(node, R"({"id":1,"method":"submit_tx","params":{"tx":{"version":2,"inputs":[{"commit":[1,2]}],)"
                  R"("outputs":[],"kernels":[]}}})"),
      "malformed commitment");
  EXPECT_EQ(
      error(node, R"({"id":1,"method":"dev_mine","params":{"address":"qm1xyz"}})").rfind("address: ", 0), 0u);
  EXPECT_EQ(node.tip(), 0u);
}

TEST(NodeService, DevMineMakesCoinbaseBlocksOrEmptyOnes) {
  quillmere::types::Bytes32 seed;
  seed.fill(5);
  const auto owner = qc::WalletKeys::from_seed(seed);
  dn::NodeService node(dn::Chain(DEVNET), std::nullopt);
  auto mined = result(node, "dev_mine",
                      R"({"address":")" + owner.address().encode() + R"(","blocks":2,"amount":700})");
  EXPECT_EQ(mined.get("tip_height")->as_u64(), 2u);
  result(node, "dev_mine", R"({"blocks":3})");
  EXPECT_EQ(node.tip(), 5u);

  auto page = quillmere::mobile::read_scan_page(result(node, "scan_feed", R"({"from":0,"limit":256})"), 0);
  ASSERT_EQ(page.entries.size(), 2u);
  EXPECT_TRUE(page.entries[0].coinbase);
  EXPECT_EQ(page.entries[1].height, 2u);
}

TEST(NodeService, DevStopAnswersThenStops) {
  dn::NodeService node(dn::Chain(DEVNET), std::nullopt);
  int stops = 0;
  node.on_stop([&] { ++stops; });
  EXPECT_EQ(*result(node, "dev_stop", "{}").as_string(), "stopping");
  EXPECT_EQ(stops, 1);
}

}  // namespace
