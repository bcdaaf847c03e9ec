#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quillmere-crypto/commit.hpp"
#include "quillmere-crypto/test_stealth_fixture.hpp"
#include "quillmere-wallet/state_document.hpp"
#include "quillmere-wallet/test_support.hpp"
#include "quillmere-wallet/wallet.hpp"

namespace fs = std::filesystem;
using namespace quillmere::wallet;
using namespace quillmere::wallet::testing;
using quillmere::crypto::Features;
using quillmere::crypto::Output;
using quillmere::crypto::WalletKeys;
using quillmere::types::to_hex;

namespace {

struct ScanTest : WalletDirTest {
  // Outputs are costly to make (each carries a range proof): made once.
  static inline std::optional<WalletKeys> mine, theirs;
  static inline std::optional<Output> own_5000, own_700, own_coin, own_42, foreign_300;

  static void SetUpTestSuite() {
    mine = WalletKeys::from_seed(seed_of(1));
    theirs = WalletKeys::from_seed(seed_of(2));
    own_5000 = make_output(mine->address(), 5000, "hello");
    own_700 = make_output(mine->address(), 700);
    own_coin = make_output(mine->address(), 1000, "", Features::Coinbase);
    own_42 = make_output(mine->address(), 42, "x");
    foreign_300 = make_output(theirs->address(), 300);
  }

  std::optional<Wallet> wallet;

  void SetUp() override {
    WalletDirTest::SetUp();
    auto w = Wallet::restore_from_phrase(datadir, Network::Devnet, "mobile.seed", mine->to_mnemonic(), 0);
    ASSERT_TRUE(w.ok()) << w.error().message();
    wallet.emplace(std::move(*w));
  }

  std::uint32_t ingest(const std::vector<ScanEntry>& entries, const std::vector<std::string>& spent,
                       std::uint64_t height) {
    auto n = wallet->ingest_scan_page(entries, spent, height);
    EXPECT_TRUE(n.ok()) << n.error().message();
    return n.ok() ? *n : 0;
  }

  WalletFile saved() const { return *read_state_document(content(state_path())); }

  // A sent entry awaiting confirmation, spending the given commitments.
  static HistoryEntry pending_send(std::string txid, std::vector<Bytes32> inputs) {
    HistoryEntry h;
    h.direction = Direction::Sent;
    h.amount = 10;
    h.fee = 1;
    h.txid = std::move(txid);
    h.spent_commits = std::move(inputs);
    return h;
  }

  static Bytes32 commit_of(std::uint8_t v) {
    Bytes32 c;
    c.fill(v);
    return c;
  }
};

}  // namespace

TEST_F(ScanTest, EmptyPageMovesTheScanAndSaves) {
  wallet->history = {pending_send("p", {commit_of(1)})};
  HistoryEntry older;
  older.height = 3;
  older.txid = "a";
  wallet->history.insert(wallet->history.begin(), older);  // out of order before the page

  EXPECT_EQ(ingest({}, {}, 50), 0u);
  EXPECT_EQ(wallet->scanned_to, 50u);
  ASSERT_EQ(wallet->history.size(), 2u);
  EXPECT_EQ(wallet->history[0].txid, "p");  // pending first
  EXPECT_FALSE(wallet->history[0].height);
  EXPECT_EQ(saved().scanned_to, 50u);
  EXPECT_EQ(saved().history.size(), 2u);

  EXPECT_EQ(ingest({}, {}, 20), 0u);  // never moves back
  EXPECT_EQ(wallet->scanned_to, 50u);
}

TEST_F(ScanTest, ReceivedOutputIsRecordedWithItsSecrets) {
  EXPECT_EQ(ingest({entry_for(*foreign_300, 9), entry_for(*own_5000, 10, 1700000000)}, {}, 12), 1u);
  ASSERT_EQ(wallet->outputs.size(), 1u);
  const OwnedOutput& o = wallet->outputs[0];
  EXPECT_EQ(o.commit, own_5000->commit);
  EXPECT_EQ(o.value, 5000u);
  EXPECT_EQ(o.memo, "hello");
  EXPECT_EQ(o.height, 10u);
  EXPECT_FALSE(o.spent);
  EXPECT_FALSE(o.is_coinbase);
  EXPECT_EQ(o.blind_hex.size(), 64u);
  EXPECT_EQ(o.blind_hex.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(o.key_offset_hex.size(), 64u);

  // The stored scalars open the commitment and the one-time key.
  auto s = o.to_spendable(wallet->keys);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(quillmere::crypto::Commitment::new_(5000, s->blind), o.commit);
  EXPECT_EQ(quillmere::crypto::Point::mul_base(s->one_time_secret).compress(), own_5000->output_pk);

  ASSERT_EQ(wallet->history.size(), 1u);
  const HistoryEntry& h = wallet->history[0];
  EXPECT_EQ(h.direction, Direction::Received);
  EXPECT_EQ(h.amount, 5000u);
  EXPECT_EQ(h.fee, 0u);
  EXPECT_EQ(h.memo, "hello");
  EXPECT_EQ(h.height, 10u);
  EXPECT_EQ(h.txid, to_hex(own_5000->commit));
  EXPECT_EQ(h.timestamp, 1700000000u);
  EXPECT_TRUE(h.spent_commits.empty());
  EXPECT_EQ(saved().outputs, wallet->outputs);
}

TEST_F(ScanTest, UndecodableEntriesAreSkippedSilently) {
  ScanEntry short_commit = entry_for(*own_700, 5);
  short_commit.commit.resize(62);
  ScanEntry odd_payload = entry_for(*own_42, 5);
  odd_payload.payload += "0";
  ScanEntry bad_key = entry_for(*own_coin, 5, 0, true);
  bad_key.ephemeral_pk[0] = 'x';
  ScanEntry spaced = entry_for(*own_42, 5);
  spaced.output_pk = " " + spaced.output_pk.substr(1);
  ScanEntry upper = entry_for(*own_5000, 6);
  for (auto& c : upper.payload) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  EXPECT_EQ(ingest({short_commit, odd_payload, bad_key, spaced, upper}, {}, 6), 1u);
  ASSERT_EQ(wallet->outputs.size(), 1u);
  EXPECT_EQ(wallet->outputs[0].value, 5000u);
}

TEST_F(ScanTest, OutputsAlreadyOwnedAreNotCountedAgain) {
  EXPECT_EQ(ingest({entry_for(*own_5000, 10), entry_for(*own_700, 10)}, {}, 10), 2u);
  wallet->outputs[1].spent = true;
  EXPECT_EQ(ingest({entry_for(*own_5000, 10), entry_for(*own_700, 10)}, {}, 11), 0u);
  EXPECT_EQ(wallet->outputs.size(), 2u);
  EXPECT_EQ(wallet->history.size(), 2u);
}

TEST_F(ScanTest, RepeatedCandidateOnOnePageIsTakenOnce) {
  EXPECT_EQ(ingest({entry_for(*own_42, 4), entry_for(*own_42, 4)}, {}, 4), 1u);
  EXPECT_EQ(wallet->outputs.size(), 1u);
  EXPECT_EQ(wallet->history.size(), 1u);
}

TEST_F(ScanTest, LongPageIsTakenInPageOrderAcrossScanBatches) {
  // Candidates are scanned in batches; hits must still come out as a scan of one
  // candidate after the other gives them, wherever the batches happen to end.
  std::vector<Output> own;
  for (std::uint64_t v = 1; v <= 9; ++v)
    own.push_back(make_output(mine->address(), v, "o" + std::to_string(v)));
  const std::size_t own_at[] = {0, 63, 64, 127, 128, 129, 255, 256, 299};
  std::vector<ScanEntry> page;
  for (std::size_t i = 0; i < 300; ++i) {
    ScanEntry e = entry_for(*foreign_300, 9, 100 + i);
    if (i % 7 == 3) e.ephemeral_pk = std::string(64, '0');  // the identity
    if (i % 11 == 5) e.commit = "zz";                       // undecodable
    page.push_back(e);
  }
  for (std::size_t k = 0; k < std::size(own_at); ++k) page[own_at[k]] = entry_for(own[k], 9, 100 + own_at[k]);
  page[65] = page[64];  // a repeat in the same batch
  page[200] = page[0];  // and one in a later batch
  page[130] = entry_for(*own_coin, 9, 0, true);

  EXPECT_EQ(ingest(page, {}, 9), 10u);
  std::vector<std::uint64_t> values, times;
  for (const auto& o : wallet->outputs) values.push_back(o.value);
  EXPECT_EQ(values, (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6, 1000, 7, 8, 9}));
  // All at one height, so the history keeps the order the hits were made in.
  std::vector<std::string> txids;
  for (const auto& h : wallet->history) txids.push_back(h.txid);
  std::vector<std::string> want;
  for (std::size_t k = 0; k < own.size(); ++k) {
    if (k == 6) want.push_back(to_hex(own_coin->commit));
    want.push_back(to_hex(own[k].commit));
  }
  EXPECT_EQ(txids, want);
  ASSERT_EQ(wallet->history.size(), 10u);
  EXPECT_EQ(wallet->history[6].direction, Direction::Mined);
  EXPECT_EQ(wallet->history[2].timestamp, 164u);  // the first of the repeated pair
}

TEST_F(ScanTest, HitsOnAPageThatSpendsOurOutputAreChange) {
  ASSERT_EQ(ingest({entry_for(*own_5000, 10)}, {}, 10), 1u);
  const std::vector<std::string> spent = {"zz", to_hex(own_5000->commit), "abcd"};
  EXPECT_EQ(ingest({entry_for(*own_700, 20), entry_for(*own_coin, 20, 0, true)}, spent, 20), 2u);

  ASSERT_EQ(wallet->outputs.size(), 3u);
  EXPECT_TRUE(wallet->outputs[0].spent);
  EXPECT_EQ(wallet->outputs[1].value, 700u);  // kept and counted as change
  EXPECT_TRUE(wallet->outputs[2].is_coinbase);
  ASSERT_EQ(wallet->history.size(), 2u);
  EXPECT_EQ(wallet->history[0].direction, Direction::Mined);
  EXPECT_EQ(wallet->history[0].amount, 1000u);
  EXPECT_EQ(wallet->history[1].direction, Direction::Received);
  EXPECT_EQ(wallet->history[1].amount, 5000u);
}

TEST_F(ScanTest, WithoutEarlierOutputsEveryHitIsReceived) {
  // The spent list even names the new output itself: it arrives spent.
  const std::vector<std::string> spent = {to_hex(own_700->commit), to_hex(commit_of(7))};
  EXPECT_EQ(ingest({entry_for(*own_700, 30)}, spent, 30), 1u);
  ASSERT_EQ(wallet->outputs.size(), 1u);
  EXPECT_TRUE(wallet->outputs[0].spent);
  ASSERT_EQ(wallet->history.size(), 1u);
  EXPECT_EQ(wallet->history[0].direction, Direction::Received);
}

TEST_F(ScanTest, PendingSendIsConfirmedOnlyWhenAllItsInputsAreSpent) {
  const Bytes32 a = commit_of(0xA), b = commit_of(0xB);
  wallet->history = {pending_send("send", {a, b})};
  const auto pending = wallet->pending_sends();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].txid, "send");
  EXPECT_EQ(pending[0].spent_commits.size(), 2u);

  EXPECT_EQ(ingest({entry_for(*foreign_300, 40, 400)}, {to_hex(a)}, 40), 0u);
  EXPECT_FALSE(wallet->history[0].height);

  // Height and time are the page's latest, skipped entries included.
  ScanEntry undecodable = entry_for(*foreign_300, 47, 470);
  undecodable.commit = "00";
  EXPECT_EQ(ingest({entry_for(*foreign_300, 45, 999), undecodable}, {to_hex(b), to_hex(a)}, 50), 0u);
  EXPECT_EQ(wallet->history[0].height, 47u);
  EXPECT_EQ(wallet->history[0].timestamp, 999u);
  EXPECT_TRUE(wallet->pending_sends().empty());
}

TEST_F(ScanTest, PendingSendConfirmedByAnEmptyPage) {
  wallet->history = {pending_send("s", {commit_of(1), commit_of(2)})};
  wallet->history[0].timestamp = 5;
  EXPECT_EQ(ingest({}, {to_hex(commit_of(2)), to_hex(commit_of(1))}, 77), 0u);
  EXPECT_EQ(wallet->history[0].height, 77u);
  EXPECT_EQ(wallet->history[0].timestamp, 0u);
}

TEST_F(ScanTest, SendWithoutInputsIsNeverConfirmed) {
  wallet->history = {pending_send("s", {})};
  ingest({}, {to_hex(commit_of(1))}, 5);
  EXPECT_FALSE(wallet->history[0].height);
}

TEST_F(ScanTest, HistoryOrderAfterAPage) {
  auto at = [](std::string txid, std::optional<std::uint64_t> height, Direction d = Direction::Received) {
    HistoryEntry h;
    h.txid = std::move(txid);
    h.height = height;
    h.direction = d;
    return h;
  };
  wallet->history = {
      at("h5a", 5), pending_send("p1", {commit_of(1)}), at("h9", 9),
      at("h5b", 5), pending_send("p2", {commit_of(2)}), at("mined-pending", std::nullopt, Direction::Mined)};
  ingest({entry_for(*own_42, 7)}, {to_hex(commit_of(2))}, 60);

  std::vector<std::string> order;
  for (const auto& h : wallet->history) order.push_back(h.txid);
  // p2 was confirmed at 7 (the page's only height) and now sorts before the
  // new received entry at 7, which was appended after it.
  EXPECT_EQ(order, (std::vector<std::string>{"p1", "mined-pending", "h9", "p2", to_hex(own_42->commit), "h5a",
                                             "h5b"}));
}

TEST_F(ScanTest, EntryAlreadyInHistoryIsNotRepeated) {
  HistoryEntry earlier;
  earlier.direction = Direction::Received;
  earlier.txid = to_hex(own_700->commit);
  earlier.height = 3;
  wallet->history = {earlier};
  EXPECT_EQ(ingest({entry_for(*own_700, 8)}, {}, 8), 1u);
  EXPECT_EQ(wallet->outputs.size(), 1u);
  ASSERT_EQ(wallet->history.size(), 1u);
  EXPECT_EQ(wallet->history[0].height, 3u);
}

TEST_F(ScanTest, FailedSaveKeepsThePageInMemory) {
  fs::create_directory(tmp_path());
  auto n = wallet->ingest_scan_page(std::vector<ScanEntry>{entry_for(*own_42, 3)}, {}, 3);
  ASSERT_FALSE(n.ok());
  EXPECT_EQ(n.error().message(), "Is a directory (os error 21)");
  EXPECT_EQ(wallet->outputs.size(), 1u);
  EXPECT_EQ(wallet->scanned_to, 3u);
  EXPECT_EQ(saved().scanned_to, 0u);
}

TEST_F(ScanTest, ResetScanReturnsToTheBirthHeight) {
  wallet->birth_height = 1000;
  ingest({entry_for(*own_42, 4000)}, {}, 5000);
  wallet->history.push_back(pending_send("p", {commit_of(1)}));
  ASSERT_TRUE(wallet->reset_scan().ok());
  EXPECT_TRUE(wallet->outputs.empty());
  EXPECT_TRUE(wallet->history.empty());
  EXPECT_EQ(wallet->scanned_to, 1000u);
  EXPECT_EQ(wallet->birth_height, 1000u);
  EXPECT_EQ(wallet->scan_from(), 1000u);
  const WalletFile f = saved();
  EXPECT_TRUE(f.outputs.empty());
  EXPECT_EQ(f.scanned_to, 1000u);
}

using StoredOutputScan = WalletDirTest;

// An output that an earlier build made is found by the wallet of its seed, through the batched
// scan of a page, and kept with the blind and key offset that spend it.
TEST_F(StoredOutputScan, FindsAndKeepsTheStoredOutput) {
  const auto f = quillmere::crypto::testing::read_stealth_fixture();
  ASSERT_TRUE(f);
  const WalletKeys keys = WalletKeys::from_seed(f->seed);
  auto w = Wallet::restore_from_phrase(datadir, Network::Mainnet, "mobile.seed", keys.to_mnemonic(), 0);
  ASSERT_TRUE(w.ok()) << w.error().message();
  const Output foreign =
      make_output(WalletKeys::from_seed(seed_of(9)).address(), 5, "", Features::Plain, Network::Mainnet);
  const std::vector<ScanEntry> page = {entry_for(foreign, 70), entry_for(f->output, 71, 1'700'000'000)};
  auto n = w->ingest_scan_page(page, {}, 80);
  ASSERT_TRUE(n.ok()) << n.error().message();
  EXPECT_EQ(*n, 1u);
  ASSERT_EQ(w->outputs.size(), 1u);
  const OwnedOutput& o = w->outputs[0];
  EXPECT_EQ(o.commit, f->output.commit);
  EXPECT_EQ(o.value, f->value);
  EXPECT_EQ(o.blind_hex, to_hex(f->blind));
  EXPECT_EQ(o.key_offset_hex, to_hex(f->key_offset));
  EXPECT_EQ(o.memo, std::string(f->memo.begin(), f->memo.end()));
  EXPECT_EQ(o.height, 71u);
  ASSERT_EQ(w->history.size(), 1u);
  EXPECT_EQ(w->history[0].direction, Direction::Received);
  EXPECT_EQ(w->history[0].amount, f->value);
}
