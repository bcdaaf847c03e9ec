#include "quillmere-wallet/spend.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "quillmere-crypto/commit.hpp"
#include "quillmere-crypto/hash.hpp"
#include "quillmere-crypto/rangeproof.hpp"
#include "quillmere-crypto/schnorr.hpp"
#include "quillmere-wallet/state_document.hpp"
#include "quillmere-wallet/test_support.hpp"
#include "quillmere-wallet/wallet.hpp"

namespace fs = std::filesystem;
using namespace quillmere::wallet;
using namespace quillmere::wallet::testing;
using quillmere::crypto::Features;
using quillmere::crypto::Point;
using quillmere::crypto::Scalar;
using quillmere::crypto::WalletKeys;
using quillmere::ledger::Transaction;
using quillmere::types::as_bytes;
using quillmere::types::to_hex;

namespace {

constexpr std::uint64_t QUILM = 100'000'000;

Bytes32 commit_of(std::uint8_t v) {
  Bytes32 c;
  c.fill(v);
  return c;
}

// An owned output with valid stored scalars; only its value and kind matter.
OwnedOutput coin(std::uint8_t tag, std::uint64_t value, std::uint64_t height = 1, bool coinbase = false,
                 bool spent = false) {
  OwnedOutput o;
  o.commit = commit_of(tag);
  o.value = value;
  o.blind_hex = to_hex(Scalar::from_u64(tag).to_bytes());
  o.key_offset_hex = to_hex(Scalar::from_u64(1000u + tag).to_bytes());
  o.height = height;
  o.is_coinbase = coinbase;
  o.spent = spent;
  return o;
}

// A transaction as far as recording it looks: its inputs and its fee.
Transaction submitted(std::vector<Bytes32> inputs, std::uint64_t fee) {
  Transaction tx;
  for (const auto& c : inputs) tx.inputs.push_back({c, {}});
  quillmere::crypto::TxKernel k;
  k.fee_motes = fee;
  tx.kernels.push_back(k);
  return tx;
}

struct SpendTest : WalletDirTest {
  Wallet w;
  void SetUp() override {
    WalletDirTest::SetUp();
    fs::create_directories(datadir);
    w.state_path = state_path();
    w.keys = WalletKeys::from_seed(seed_of(5));
    w.network = Network::Devnet;
  }
  std::vector<Bytes32> selected(std::uint64_t target, std::uint64_t tip = 0, std::uint64_t maturity = 0) {
    auto s = w.select_coins_at(target, tip, maturity);
    EXPECT_TRUE(s.ok()) << s.error().message();
    std::vector<Bytes32> out;
    if (s.ok())
      for (const auto& sp : *s) out.push_back(sp.commit);
    return out;
  }
  std::string selection_error(std::uint64_t target, std::uint64_t tip = 0, std::uint64_t maturity = 0) {
    auto s = w.select_coins_at(target, tip, maturity);
    return s.ok() ? "(selected)" : s.error().message();
  }
};

}  // namespace

TEST_F(SpendTest, BalancesRespectCoinbaseMaturity) {
  struct Case {
    std::uint64_t height, tip, maturity;
    bool immature;
  };
  const Case cases[] = {
      {100, 1539, 1440, true},
      {100, 1540, 1440, false},
      {100, 50, 0, true},
      {100, 100, 0, false},
      {UINT64_MAX - 10, UINT64_MAX - 1, 1440, true},  // height + maturity saturates
      {UINT64_MAX - 10, UINT64_MAX, 1440, false},
  };
  for (const auto& c : cases) {
    w.outputs = {coin(1, 7, c.height, true), coin(2, 3, 1u << 30), coin(3, 100, 1, true, true)};
    const Balances b = w.balances(c.tip, c.maturity);
    EXPECT_EQ(b.immature, c.immature ? 7u : 0u) << c.height << " at " << c.tip;
    EXPECT_EQ(b.available, c.immature ? 3u : 10u) << c.height << " at " << c.tip;
    EXPECT_EQ(b.total(), 10u);
  }
}

TEST_F(SpendTest, PendingOutCountsUnconfirmedSendsOnly) {
  HistoryEntry pending;
  pending.direction = Direction::Sent;
  pending.amount = 10;
  pending.fee = 1;
  HistoryEntry confirmed = pending;
  confirmed.height = 5;
  HistoryEntry unconfirmed_receipt = pending;
  unconfirmed_receipt.direction = Direction::Received;
  HistoryEntry huge = pending;
  huge.amount = UINT64_MAX;
  w.history = {pending, confirmed, unconfirmed_receipt, pending};
  EXPECT_EQ(w.balances(0, 0).pending_out, 22u);
  w.history.push_back(huge);
  EXPECT_EQ(w.balances(0, 0).pending_out, UINT64_MAX);
}

TEST_F(SpendTest, TotalSaturates) {
  EXPECT_EQ((Balances{UINT64_MAX, 5, 0}.total()), UINT64_MAX);
  EXPECT_EQ((Balances{2, 3, 100}.total()), 5u);
}

TEST_F(SpendTest, SelectionTakesLargestFirstUntilTheTarget) {
  w.outputs = {coin(1, 5), coin(2, 3), coin(3, 3), coin(4, 1), coin(5, 50, 1, false, true)};
  EXPECT_EQ(selected(6), (std::vector<Bytes32>{commit_of(1), commit_of(2)}));
  EXPECT_EQ(selected(5), (std::vector<Bytes32>{commit_of(1)}));
  EXPECT_EQ(selected(12), (std::vector<Bytes32>{commit_of(1), commit_of(2), commit_of(3), commit_of(4)}));
  EXPECT_TRUE(selected(0).empty());
  EXPECT_EQ(selection_error(13), "insufficient funds: have 0.00000012 QUILM, need 0.00000013 QUILM");

  w.outputs = {coin(1, QUILM), coin(2, QUILM / 2)};
  EXPECT_EQ(selection_error(2 * QUILM), "insufficient funds: have 1.50000000 QUILM, need 2.00000000 QUILM");
}

TEST_F(SpendTest, MaturityZeroMakesEveryCoinbaseEligible) {
  w.outputs = {coin(1, 9, 100, true)};
  EXPECT_EQ(selected(9, 50, 0), (std::vector<Bytes32>{commit_of(1)}));
  EXPECT_EQ(w.balances(50, 0).immature, 9u);
  EXPECT_EQ(selection_error(9, 50, 1440), "insufficient funds: have 0.00000000 QUILM, need 0.00000009 QUILM");
  EXPECT_EQ(selected(9, 1540, 1440), (std::vector<Bytes32>{commit_of(1)}));
}

TEST_F(SpendTest, SpendableFormJoinsTheKeysAndTheOffset) {
  const OwnedOutput o = coin(7, 70);
  auto s = o.to_spendable(w.keys);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s->commit, o.commit);
  EXPECT_EQ(s->value, 70u);
  EXPECT_TRUE(s->blind == Scalar::from_u64(7));
  EXPECT_TRUE(s->one_time_secret == w.keys.spend_secret + Scalar::from_u64(1007));
}

TEST_F(SpendTest, BadStoredScalarMattersOnlyWhenTaken) {
  const std::string above_order(64, 'f');
  w.outputs = {coin(1, 100), coin(2, 5)};
  w.outputs[1].blind_hex = above_order;
  EXPECT_EQ(selected(100), (std::vector<Bytes32>{commit_of(1)}));
  w.outputs[0].blind_hex = above_order;
  EXPECT_EQ(selection_error(100), "non-canonical scalar in wallet file");
  w.outputs[0].blind_hex = coin(1, 0).blind_hex;
  w.outputs[0].key_offset_hex = "12";
  EXPECT_EQ(selection_error(100), "scalar must be 32 bytes");
}

TEST(ScalarFromHexTest, Texts) {
  const std::string one = to_hex(Scalar::from_u64(1).to_bytes());
  // The group order itself, little-endian: the smallest non-canonical value.
  const std::string order = "edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010";
  const std::string below_order = "ecd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010";
  struct Case {
    std::string text;
    const char* error;  // nullptr: accepted
  };
  std::string upper_one = one;
  for (auto& c : upper_one) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const Case cases[] = {
      {one, nullptr},
      {upper_one, nullptr},
      {below_order, nullptr},
      {order, "non-canonical scalar in wallet file"},
      {std::string(64, 'f'), "non-canonical scalar in wallet file"},
      {one.substr(1), "bad scalar hex"},
      {"zz" + one.substr(2), "bad scalar hex"},
      {" " + one.substr(1), "bad scalar hex"},
      {one + "\n", "bad scalar hex"},
      {"", "scalar must be 32 bytes"},
      {one + "00", "scalar must be 32 bytes"},
  };
  for (const auto& c : cases) {
    auto s = scalar_from_hex(c.text);
    if (c.error == nullptr) {
      ASSERT_TRUE(s.ok()) << c.text;
      EXPECT_EQ(to_hex(s->to_bytes()), to_hex(*quillmere::types::from_hex(c.text)));
    } else {
      ASSERT_FALSE(s.ok()) << c.text;
      EXPECT_EQ(s.error().message(), c.error) << c.text;
    }
  }
  EXPECT_TRUE(scalar_from_hex("zz").error().cause().has_value());
}

TEST_F(SpendTest, PaymentFailuresComeBeforeAnyBuilding) {
  w.outputs = {coin(1, 10)};
  const auto to = WalletKeys::from_seed(seed_of(6)).address();
  auto overflow = w.create_payment_at(to, UINT64_MAX, 1, "", 0, 0);
  ASSERT_FALSE(overflow.ok());
  EXPECT_EQ(overflow.error().message(), "amount overflow");
  auto nothing = w.create_payment_at(to, 0, 0, "", 0, 0);
  ASSERT_FALSE(nothing.ok());
  EXPECT_EQ(nothing.error().message(), "no inputs selected");
  auto short_of = w.create_payment_at(to, 10, 1, "", 0, 0);
  ASSERT_FALSE(short_of.ok());
  EXPECT_EQ(short_of.error().message(), "insufficient funds: have 0.00000010 QUILM, need 0.00000011 QUILM");
}

TEST_F(SpendTest, RecordingASendMarksInputsAndAddsOnePendingEntry) {
  w.outputs = {coin(1, 10), coin(2, 20), coin(3, 30)};
  const Transaction first = submitted({commit_of(2), commit_of(1)}, 4);
  ASSERT_TRUE(w.record_send_at(first, 25, "rent", 1234).ok());
  EXPECT_TRUE(w.outputs[0].spent);
  EXPECT_TRUE(w.outputs[1].spent);
  EXPECT_FALSE(w.outputs[2].spent);
  ASSERT_EQ(w.history.size(), 1u);
  const HistoryEntry& h = w.history[0];
  EXPECT_EQ(h.direction, Direction::Sent);
  EXPECT_EQ(h.amount, 25u);
  EXPECT_EQ(h.fee, 4u);
  EXPECT_EQ(h.memo, "rent");
  EXPECT_FALSE(h.height);
  EXPECT_EQ(h.txid, first.txid().to_hex());
  EXPECT_EQ(h.timestamp, 1234u);
  EXPECT_EQ(h.spent_commits, (std::vector<Bytes32>{commit_of(2), commit_of(1)}));
  EXPECT_EQ(w.balances(0, 0), (Balances{30, 0, 29}));
  EXPECT_EQ(read_state_document(content(state_path()))->history, w.history);

  // The same transaction again: no second entry, but marked and saved again.
  w.outputs[0].spent = false;
  fs::remove(state_path());
  ASSERT_TRUE(w.record_send_at(first, 99, "other", 1).ok());
  EXPECT_TRUE(w.outputs[0].spent);
  ASSERT_EQ(w.history.size(), 1u);
  EXPECT_EQ(w.history[0].memo, "rent");
  EXPECT_TRUE(fs::exists(state_path()));

  // A later send goes in front of the pending one.
  const Transaction second = submitted({commit_of(3)}, 4);
  ASSERT_TRUE(w.record_send(second, 5, "").ok());
  ASSERT_EQ(w.history.size(), 2u);
  EXPECT_EQ(w.history[0].txid, second.txid().to_hex());
  EXPECT_GT(w.history[0].timestamp, 1600000000u);
  EXPECT_EQ(w.pending_sends().size(), 2u);
}

TEST_F(SpendTest, FailedRecordingKeepsTheChangeInMemory) {
  w.outputs = {coin(1, 10)};
  fs::create_directory(tmp_path());
  auto r = w.record_send_at(submitted({commit_of(1)}, 1), 5, "", 0);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "Is a directory (os error 21)");
  EXPECT_TRUE(w.outputs[0].spent);
  EXPECT_EQ(w.history.size(), 1u);
}

// A sync can ingest the block of a send while the send is out at the node,
// before it is recorded; no later page shows its inputs spent again.
TEST_F(SpendTest, SendWhoseBlockWasIngestedFirstIsRecordedConfirmed) {
  auto entry_at = [](std::uint64_t height, std::uint64_t timestamp) {
    ScanEntry e;  // not an output of anyone's: only its height and time count
    e.height = height;
    e.timestamp = timestamp;
    return e;
  };
  auto received_at = [](std::string txid, std::uint64_t height) {
    HistoryEntry h;
    h.txid = std::move(txid);
    h.height = height;
    return h;
  };
  auto order = [&] {
    std::vector<std::string> txids;
    for (const auto& h : w.history) txids.push_back(h.txid);
    return txids;
  };
  auto ingest = [&](std::vector<ScanEntry> entries, std::vector<std::string> spent, std::uint64_t height) {
    ASSERT_TRUE(w.ingest_scan_page(entries, spent, height).ok());
  };

  w.outputs = {coin(1, 10), coin(2, 20), coin(3, 30), coin(4, 40)};
  const Transaction older = submitted({commit_of(4)}, 4);
  ASSERT_TRUE(w.record_send_at(older, 36, "older", 100).ok());
  w.history.push_back(received_at("r50", 50));
  w.history.push_back(received_at("r45", 45));
  w.history.push_back(received_at("r40", 40));

  // The block at 45 spends 1 and 2; the page asked again from 45 shows it once more.
  ingest({entry_at(44, 4400), entry_at(45, 4500)}, {to_hex(commit_of(1)), to_hex(commit_of(2))}, 46);
  ingest({entry_at(45, 4500), entry_at(58, 5800)}, {to_hex(commit_of(2)), to_hex(commit_of(1))}, 60);
  EXPECT_EQ(w.pending_sends().size(), 1u) << "only the older send, still out";

  const Transaction tx = submitted({commit_of(2), commit_of(1)}, 4);
  ASSERT_TRUE(w.record_send_at(tx, 25, "rent", 9999).ok());
  const std::string txid = tx.txid().to_hex();
  ASSERT_EQ(w.history.size(), 5u);
  EXPECT_EQ(order(), (std::vector<std::string>{older.txid().to_hex(), "r50", txid, "r45", "r40"}));
  const HistoryEntry& sent = w.history[2];
  EXPECT_EQ(sent.direction, Direction::Sent);
  EXPECT_EQ(sent.amount, 25u);
  EXPECT_EQ(sent.fee, 4u);
  EXPECT_EQ(sent.memo, "rent");
  EXPECT_EQ(sent.height, 45u) << "where its inputs were first seen spent";
  EXPECT_EQ(sent.timestamp, 4500u);
  EXPECT_EQ(sent.spent_commits, (std::vector<Bytes32>{commit_of(2), commit_of(1)}));
  EXPECT_EQ(w.balances(0, 0), (Balances{30, 0, 40}));
  EXPECT_EQ(read_state_document(content(state_path()))->history, w.history);

  // Later pages, one showing the same spends again, leave it as it is.
  ingest({entry_at(70, 7000)}, {to_hex(commit_of(1)), to_hex(commit_of(2))}, 70);
  ingest({}, {}, 80);
  EXPECT_EQ(w.history[2].txid, txid);
  EXPECT_EQ(w.history[2].height, 45u);
  EXPECT_EQ(w.history[2].timestamp, 4500u);

  // Inputs marked spent only by recording a send, or seen spent only in part, confirm nothing.
  const Transaction double_spend = submitted({commit_of(4)}, 5);
  ASSERT_TRUE(w.record_send_at(double_spend, 1, "", 1).ok());
  const Transaction partly_seen = submitted({commit_of(3), commit_of(1)}, 6);
  ASSERT_TRUE(w.record_send_at(partly_seen, 1, "", 2).ok());
  EXPECT_EQ(w.pending_sends().size(), 3u);
  EXPECT_EQ(w.history[0].txid, partly_seen.txid().to_hex());
  EXPECT_EQ(w.history[1].txid, double_spend.txid().to_hex());

  // A rescan forgets what it saw.
  ASSERT_TRUE(w.reset_scan().ok());
  w.outputs = {coin(1, 10), coin(2, 20)};
  ASSERT_TRUE(w.record_send_at(tx, 25, "rent", 9999).ok());
  EXPECT_TRUE(w.history[0].is_pending_send());
}

// Outputs made for a wallet arrive in scan pages, are found and spent; the
// payment checks out as the node checks it; the send is confirmed by a later
// page and its change found and spendable again.
TEST_F(SpendTest, ReceiveSpendConfirmRoundTrip) {
  const WalletKeys mine = WalletKeys::from_seed(seed_of(10));
  const WalletKeys payee = WalletKeys::from_seed(seed_of(11));
  auto opened =
      Wallet::restore_from_phrase(datadir / "w", Network::Devnet, "mobile.seed", mine.to_mnemonic(), 90);
  ASSERT_TRUE(opened.ok()) << opened.error().message();
  Wallet& wallet = *opened;
  const std::string chain(chain_id(Network::Devnet));

  const auto three = make_output(mine.address(), 3 * QUILM, "first");
  const auto two = make_output(mine.address(), 2 * QUILM);
  const auto reward = make_output(mine.address(), 50 * QUILM, "", Features::Coinbase);
  const auto foreign = make_output(payee.address(), 7 * QUILM);
  auto found = wallet.ingest_scan_page(
      std::vector<ScanEntry>{entry_for(three, 100, 1000), entry_for(foreign, 100, 1000),
                             entry_for(two, 101, 1010), entry_for(reward, 102, 1020, true)},
      {}, 110);
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(*found, 3u);
  EXPECT_EQ(wallet.balances(200, 1440), (Balances{5 * QUILM, 50 * QUILM, 0}));
  EXPECT_EQ(wallet.balances(102 + 1440, 1440).available, 55 * QUILM);
  ASSERT_EQ(wallet.history.size(), 3u);
  EXPECT_EQ(wallet.history[0].direction, Direction::Mined);

  // Pay 4 QUILM: the immature reward is left alone, both plain outputs go.
  const std::uint64_t fee = 100000;
  auto paid = wallet.create_payment_at(payee.address(), 4 * QUILM, fee, "rent", 200, 1440);
  ASSERT_TRUE(paid.ok()) << paid.error().message();
  const Transaction& tx = *paid;
  EXPECT_EQ(wallet.balances(200, 1440).available, 5 * QUILM) << "building changes nothing";
  EXPECT_EQ(tx.version, 2u);
  ASSERT_EQ(tx.inputs.size(), 2u);
  EXPECT_EQ(tx.inputs[0].commit, three.commit);
  EXPECT_EQ(tx.inputs[1].commit, two.commit);
  ASSERT_EQ(tx.outputs.size(), 2u);
  ASSERT_EQ(tx.kernels.size(), 1u);
  EXPECT_EQ(tx.total_fee(), fee);

  const Point G = Point::base();
  const std::array<const quillmere::crypto::Output*, 2> spent_outputs = {&three, &two};
  for (std::size_t i = 0; i < tx.inputs.size(); ++i) {
    const auto msg = quillmere::crypto::hash_multi("quillmere:input:v2", {tx.inputs[i].commit});
    EXPECT_TRUE(quillmere::crypto::schnorr::verify(tx.inputs[i].sig, G, spent_outputs[i]->output_pk, msg));
  }
  for (const auto& o : tx.outputs) {
    EXPECT_TRUE(quillmere::crypto::rangeproof::verify(o.range_proof, o.commit, as_bytes(chain)));
    EXPECT_TRUE(quillmere::crypto::schnorr::verify(o.sender_sig, G, o.ephemeral_pk, o.signing_message()));
  }
  const auto& k = tx.kernels[0];
  const auto kmsg = k.signing_message();
  EXPECT_TRUE(quillmere::crypto::schnorr::verify(k.excess_sig, quillmere::crypto::commit::generator_h(),
                                                 k.excess, kmsg));
  Point balance = Point::mul_base(Scalar::from_u64(fee));
  for (const auto& o : tx.outputs) balance += *Point::decompress(quillmere::types::ByteView(o.commit));
  for (const auto& in : tx.inputs) balance -= *Point::decompress(quillmere::types::ByteView(in.commit));
  EXPECT_EQ(balance.compress(), k.excess);

  // The payee finds the payment; the wallet finds its change.
  const auto payment = quillmere::crypto::stealth::scan_candidate(
      payee.view_key(), {tx.outputs[0].commit, tx.outputs[0].ephemeral_pk, tx.outputs[0].output_pk,
                         tx.outputs[0].view_tag, tx.outputs[0].payload});
  ASSERT_TRUE(payment);
  EXPECT_EQ(payment->value, 4 * QUILM);
  EXPECT_EQ(payment->memo, "rent");

  ASSERT_TRUE(wallet.record_send(tx, 4 * QUILM, "rent").ok());
  EXPECT_EQ(wallet.balances(200, 1440), (Balances{0, 50 * QUILM, 4 * QUILM + fee}));
  ASSERT_EQ(wallet.pending_sends().size(), 1u);

  const std::vector<std::string> spent = {to_hex(tx.inputs[1].commit), to_hex(tx.inputs[0].commit)};
  auto confirmed = wallet.ingest_scan_page(
      std::vector<ScanEntry>{entry_for(tx.outputs[0], 205, 2050), entry_for(tx.outputs[1], 205, 2050)}, spent,
      210);
  ASSERT_TRUE(confirmed.ok());
  EXPECT_EQ(*confirmed, 1u);  // the change
  EXPECT_TRUE(wallet.pending_sends().empty());
  const std::uint64_t change = QUILM - fee;
  EXPECT_EQ(wallet.balances(210, 1440), (Balances{change, 50 * QUILM, 0}));
  ASSERT_EQ(wallet.history.size(), 4u) << "change brings no history entry";
  EXPECT_EQ(wallet.history[0].direction, Direction::Sent);
  EXPECT_EQ(wallet.history[0].height, 205u);
  EXPECT_EQ(wallet.history[0].timestamp, 2050u);

  auto again = wallet.select_coins_at(change, 210, 1440);
  ASSERT_TRUE(again.ok());
  ASSERT_EQ(again->size(), 1u);
  EXPECT_EQ((*again)[0].commit, tx.outputs[1].commit);
  EXPECT_EQ(Point::mul_base((*again)[0].one_time_secret).compress(), tx.outputs[1].output_pk);

  auto reopened = Wallet::open(datadir / "w", Network::Devnet, "mobile.seed");
  ASSERT_TRUE(reopened.ok());
  EXPECT_EQ(reopened->outputs, wallet.outputs);
  EXPECT_EQ(reopened->history, wallet.history);
  EXPECT_EQ(reopened->scanned_to, 210u);
  EXPECT_EQ(reopened->birth_height, 90u);
}
