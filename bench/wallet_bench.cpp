#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "quillmere-crypto/keys.hpp"
#include "quillmere-crypto/random.hpp"
#include "quillmere-crypto/stealth.hpp"
#include "quillmere-wallet/state_document.hpp"
#include "quillmere-wallet/wallet.hpp"

namespace qc = quillmere::crypto;
namespace qw = quillmere::wallet;
namespace fs = std::filesystem;
using quillmere::types::to_hex;

namespace {

constexpr std::size_t FOREIGN = 10'000;
constexpr std::size_t OWN = 10;
constexpr std::uint64_t QUILM = 100'000'000;

qc::WalletKeys bench_keys(std::uint8_t n) {
  quillmere::types::Bytes32 seed;
  seed.fill(n);
  return qc::WalletKeys::from_seed(seed);
}

// A scratch data directory (and key store) that lives as long as the process.
const fs::path& scratch_dir() {
  static const fs::path dir = [] {
    std::string tmpl = (fs::temp_directory_path() / "qm-wallet-bench-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    ::setenv("QUILLMERE_KEYSTORE_DIR", (fs::path(tmpl) / "keystore").c_str(), 1);
    std::atexit([] { fs::remove_all(scratch_dir()); });
    return fs::path(tmpl);
  }();
  return dir;
}

qw::Wallet bench_wallet(const char* name) {
  qw::Wallet w;
  w.keys = bench_keys(1);
  w.network = qw::Network::Mainnet;
  w.state_path = scratch_dir() / (std::string(name) + ".outputs.json");
  return w;
}

qw::ScanEntry entry_for(const qc::Output& o, std::uint64_t height) {
  qw::ScanEntry e;
  e.height = height;
  e.timestamp = 1'700'000'000 + height;
  e.commit = to_hex(o.commit);
  e.ephemeral_pk = to_hex(o.ephemeral_pk);
  e.output_pk = to_hex(o.output_pk);
  e.view_tag = o.view_tag;
  e.payload = to_hex(o.payload);
  return e;
}

qc::Output own_output(std::uint64_t value) {
  auto made = qc::stealth::create_output(bench_keys(1).address(), value, {},
                                         quillmere::types::as_bytes(qw::chain_id(qw::Network::Mainnet)));
  if (!made) std::abort();
  return made->output;
}

// Someone else's output as the scan sees it: a real ephemeral point, the rest
// random. Scanning rejects it exactly as it rejects a real foreign output
// (almost always at the view tag); its range proof is never looked at.
qw::ScanEntry foreign_entry(std::uint64_t height) {
  qw::ScanEntry e;
  quillmere::types::Bytes32 commit, output_pk;
  std::uint8_t tag;
  quillmere::types::Bytes payload(120);
  qc::fill_random(commit);
  qc::fill_random(output_pk);
  qc::fill_random(std::span<std::uint8_t>(&tag, 1));
  qc::fill_random(payload);
  e.height = height;
  e.commit = to_hex(commit);
  e.ephemeral_pk = to_hex(qc::Point::mul_base(qc::Scalar::random()).compress());
  e.output_pk = to_hex(output_pk);
  e.view_tag = tag;
  e.payload = to_hex(payload);
  return e;
}

// 10,000 foreign candidates with 10 of the wallet's own spread among them.
const std::vector<qw::ScanEntry>& page_10k() {
  static const std::vector<qw::ScanEntry> page = [] {
    std::vector<qw::ScanEntry> p;
    p.reserve(FOREIGN + OWN);
    for (std::size_t i = 0; i < FOREIGN; ++i) {
      p.push_back(foreign_entry(1000 + i / 40));
      if (i % (FOREIGN / OWN) == 0) p.push_back(entry_for(own_output(1000 + i), 1000 + i / 40));
    }
    return p;
  }();
  return page;
}

}  // namespace

// Reported per candidate: compare with scan_candidate_foreign.
static void ingest_page_10k(benchmark::State& state) {
  const auto& page = page_10k();
  const std::vector<std::string> spent;
  qw::Wallet w = bench_wallet("ingest");
  for (auto _ : state) {
    state.PauseTiming();
    w.outputs.clear();
    w.history.clear();
    w.scanned_to = 0;
    state.ResumeTiming();
    auto found = w.ingest_scan_page(page, spent, 1300);
    if (!found || *found != OWN) state.SkipWithError("own outputs not found");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
  state.counters["per_candidate"] =
      benchmark::Counter(static_cast<double>(page.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ingest_page_10k)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void wallet_save_10k(benchmark::State& state) {
  qw::Wallet w = bench_wallet("save");
  for (std::uint64_t i = 0; i < 10'000; ++i) {
    qw::OwnedOutput o;
    for (std::size_t k = 0; k < o.commit.size(); ++k) o.commit[k] = static_cast<std::uint8_t>(i * 31 + k * 7);
    o.value = 1'000'000 + i;
    o.blind_hex = to_hex(qc::Scalar::from_u64(i + 1).to_bytes());
    o.key_offset_hex = to_hex(qc::Scalar::from_u64(i + 2).to_bytes());
    o.memo = "payment " + std::to_string(i);
    o.height = 1000 + i;
    o.spent = i % 3 == 0;
    o.is_coinbase = i % 17 == 0;
    qw::HistoryEntry h;
    h.direction = i % 5 == 0 ? qw::Direction::Sent : qw::Direction::Received;
    h.amount = o.value;
    h.fee = h.direction == qw::Direction::Sent ? 100'000 : 0;
    h.memo = o.memo;
    h.height = 20'000 - i;
    h.txid = to_hex(o.commit);
    h.timestamp = 1'700'000'000 + i;
    if (h.direction == qw::Direction::Sent) h.spent_commits = {o.commit, o.commit};
    w.outputs.push_back(std::move(o));
    w.history.push_back(std::move(h));
  }
  const std::size_t bytes =
      qw::write_state_document(w.outputs, w.scanned_to, w.history, w.birth_height).size();
  for (auto _ : state) {
    if (!w.save()) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["bytes_written"] = static_cast<double>(bytes);
}
BENCHMARK(wallet_save_10k)->Unit(benchmark::kMillisecond);

// Compare with rangeproof_prove: a payment proves two outputs.
static void create_payment_2_inputs(benchmark::State& state) {
  qw::Wallet w = bench_wallet("pay");
  const auto a = own_output(3 * QUILM), b = own_output(2 * QUILM);
  if (!w.ingest_scan_page(std::vector<qw::ScanEntry>{entry_for(a, 10), entry_for(b, 11)}, {}, 11)) {
    state.SkipWithError("ingest failed");
    return;
  }
  const qc::Address to = bench_keys(2).address();
  for (auto _ : state) {
    auto tx = w.create_payment_at(to, 4 * QUILM, 100'000, "bench", 100, 1440);
    if (!tx || tx->inputs.size() != 2) state.SkipWithError("payment failed");
    benchmark::DoNotOptimize(tx);
  }
}
BENCHMARK(create_payment_2_inputs)->Unit(benchmark::kMillisecond);
