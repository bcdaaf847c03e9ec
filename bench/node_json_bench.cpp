#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "quillmere-mobile/json.hpp"
#include "quillmere-mobile/mobile_wallet.hpp"
#include "quillmere-mobile/node_client.hpp"
#include "quillmere-mobile/test_hostile_node.hpp"
#include "quillmere-mobile/test_json_source.hpp"
#include "quillmere-wallet/wallet.hpp"

namespace qm = quillmere::mobile;
namespace qw = quillmere::wallet;

namespace {

// A "scan_feed" reply as a node sends it: `outputs` candidates over 256 blocks, hex texts.
std::string scan_page_reply(std::size_t outputs) {
  auto hex = [](std::size_t seed, std::size_t bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s(2 * bytes, '0');
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = digits[(seed * 7919 + i * 31) % 16];
    return s;
  };
  std::string body = R"({"id":1,"result":{"blocks":1000,"outputs":[)";
  for (std::size_t i = 0; i < outputs; ++i) {
    if (i) body += ',';
    body += R"({"coinbase":false,"commit":")" + hex(i, 32) + R"(","ephemeral_pk":")" + hex(i + 1, 32) +
            R"(","height":)" + std::to_string(1000 + i * 256 / outputs) + R"(,"output_pk":")" +
            hex(i + 2, 32) + R"(","payload":")" + hex(i + 3, 120) +
            R"(","timestamp":1700000000,"view_tag":)" + std::to_string(i % 256) + "}";
  }
  body += R"(],"scanned_to":1255,"spent":[)";
  for (std::size_t i = 0; i < outputs / 4; ++i) body += (i ? ",\"" : "\"") + hex(i + 9, 32) + "\"";
  body += "]}}";
  return body;
}

}  // namespace

// Reading one page body into scan entries: the client's share of a sync, per candidate output.
static void node_json_read_scan_page(benchmark::State& state) {
  const auto outputs = static_cast<std::size_t>(state.range(0));
  const std::string body = scan_page_reply(outputs);
  for (auto _ : state) {
    auto reply = qm::json::parse(body);
    auto page = qm::read_scan_page(*reply->get("result"), 1000);
    benchmark::DoNotOptimize(page);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * outputs));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(node_json_read_scan_page)->Arg(4096)->Unit(benchmark::kMillisecond);

// The same page as the client reads it from the wire: straight into entries, without a tree.
static void node_json_read_scan_reply(benchmark::State& state) {
  const auto outputs = static_cast<std::size_t>(state.range(0));
  const std::string body = scan_page_reply(outputs);
  for (auto _ : state) {
    qm::testing::PiecesSource source(body, body.size());
    auto page = qm::read_scan_feed_reply(source, 1000);
    benchmark::DoNotOptimize(page);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * outputs));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(node_json_read_scan_reply)->Arg(4096)->Unit(benchmark::kMillisecond);

// Peak resident memory of the whole client process while it reads one reply from a local node
// (VmHWM of a child that makes the call), against the reply's size. The goal: at most
// 3 × size + 32 MB, and for a genuine page, scanned as it arrives, 48 MB. Cases: a 64 MiB
// `[0,0,0,…]`, a page of 100 000 entries as nodes send them, 64 MiB pages of the smallest
// entries and of empty spent texts, and a page of 256 blocks of 500 outputs as the node
// stand-in sends it (about 71 MB).
static void node_reply_peak_rss(benchmark::State& state) {
  namespace t = qm::testing;
  struct Case {
    const char* label;
    t::GeneratedBody body;
    bool of_entries = true;   // else no element of the body is kept as an entry
    std::uint64_t bound = 0;  // 0: reply_memory_bound
  };
  const Case cases[] = {
      {"[0,0,0,...] 64 MiB", t::zeros_array(qm::http::MAX_BODY_BYTES), false},
      {"page of 100000 entries", t::scan_page_reply(100'000, t::node_like_entry)},
      {"smallest entries 64 MiB", t::smallest_entries(qm::http::MAX_BODY_BYTES)},
      {"empty spent texts 64 MiB", t::empty_spent_texts(qm::http::MAX_BODY_BYTES), false},
      {"genuine page of 127500 entries", t::scan_page_reply(127'500, t::genuine_entry), true, 48'000'000},
  };
  const Case& c = cases[state.range(0)];
  t::StreamingNode node(c.body);
  qw::Wallet wallet;
  wallet.keys = quillmere::crypto::WalletKeys::from_seed(quillmere::types::Bytes32{7});
  t::ChildPeak peak;
  for (auto _ : state) {
    peak = t::peak_rss_of([&] {
      qw::PageScan scan(wallet);
      auto page = qm::rpc_scan_feed(node.url(), 0, scan);
      return page.ok() && page->scanned.entries == (c.of_entries ? c.body.elements : 0);
    });
  }
  if (!peak.ran || !peak.ok) {
    state.SkipWithError("the call failed");
    return;
  }
  constexpr double MB = 1e6;
  const auto size = static_cast<double>(node.body_size());
  const std::uint64_t bound = c.bound != 0 ? c.bound : t::reply_memory_bound(node.body_size());
  state.SetLabel(c.label);
  state.counters["reply_MB"] = size / MB;
  state.counters["peak_rss_MB"] = static_cast<double>(peak.peak_rss) / MB;
  state.counters["start_rss_MB"] = static_cast<double>(peak.start_rss) / MB;
  state.counters["bound_MB"] = static_cast<double>(bound) / MB;
  state.counters["peak_per_reply_byte"] = static_cast<double>(peak.peak_rss) / size;
  if (peak.peak_rss > bound) state.SkipWithError("peak resident memory above the bound");
}
BENCHMARK(node_reply_peak_rss)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);

namespace {

// A wallet made once in a folder of its own, before any child syncs it: every child starts from
// it as it was made.
class FreshWallet {
 public:
  static FreshWallet* get() {
    static std::unique_ptr<FreshWallet> w = make();
    return w.get();
  }
  ~FreshWallet() {
    wallet.reset();
    std::filesystem::remove_all(dir);
  }
  std::shared_ptr<qm::MobileWallet> wallet;
  std::filesystem::path dir;

 private:
  static std::unique_ptr<FreshWallet> make() {
    auto f = std::make_unique<FreshWallet>();
    f->dir = std::filesystem::temp_directory_path() / ("qm-reply-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(f->dir);
    ::setenv("QUILLMERE_KEYSTORE_DIR", (f->dir / "keystore").c_str(), 1);
    auto w = qm::MobileWallet::create((f->dir / "wallet").string(), "devnet", 0);
    if (!w) return nullptr;
    f->wallet = *w;
    return f;
  }
};

// Peak resident memory of a fresh wallet's whole sync when its one reply, just under the
// 256 MiB cap of a page, holds one huge value, against the same sync of an empty page. Goal:
// at most 64 MB above the empty page for every shape but the last, whose spent texts are all
// valid and are all kept.
void node_reply_huge_value_peak_rss(benchmark::State& state) {
  namespace t = qm::testing;
  constexpr std::uint64_t bytes = 250'000'000;
  constexpr std::uint64_t MB = 1'000'000;
  const std::string hex(64, 'a');
  struct Case {
    const char* label;
    t::GeneratedBody body;
    const char* failure;      // nullptr: the sync succeeds; else a text its failure holds
    std::uint64_t above = 0;  // the most above the empty page's peak
  };
  const Case cases[] = {
      {"one text in \"spent\"", t::one_long_run(R"({"result":{"spent":[")", 'a', R"("]}})", bytes), nullptr,
       64 * MB},
      {"one text in \"payload\"",
       t::one_long_run(R"({"result":{"outputs":[{"height":1,"commit":")" + hex + R"(","ephemeral_pk":")" +
                           hex + R"(","output_pk":")" + hex + R"(","view_tag":1,"payload":")",
                       'a', R"("}]}})", bytes),
       nullptr, 64 * MB},
      {"one text in an ignored member", t::one_long_run(R"({"result":{"note":")", 'a', R"("}})", bytes),
       nullptr, 64 * MB},
      {"one member name", t::one_long_run(R"({"result":{")", 'a', R"(":1}})", bytes), nullptr, 64 * MB},
      {"a number's digits", t::one_long_run(R"({"result":{"blocks":)", '1', "}}", bytes),
       "number out of range", 64 * MB},
      {"an \"error\" text", t::one_long_run(R"({"error":")", 'a', R"("})", bytes), "aaaa", 64 * MB},
      {"valid spent texts",
       t::repeated(R"({"result":{"spent":[)", "\"" + hex + "\",", "\"" + hex + "\"]}}", bytes), nullptr,
       160 * MB},
  };
  const Case& c = cases[state.range(0)];
  FreshWallet* fresh = FreshWallet::get();
  if (fresh == nullptr) return state.SkipWithError("no wallet could be made");
  auto sync_peak = [&](const t::GeneratedBody& body, const char* failure) {
    t::StreamingNode node(body);
    return t::peak_rss_of([&] {
      auto found = fresh->wallet->sync(node.url());
      if (failure == nullptr) return found.ok();
      return !found.ok() && found.error().msg.find(failure) != std::string::npos;
    });
  };
  t::ChildPeak empty, peak;
  for (auto _ : state) {
    empty = sync_peak({R"({"result":{"blocks":0,"outputs":[],"spent":[]}})", {}, 0, {}}, nullptr);
    peak = sync_peak(c.body, c.failure);
  }
  if (!empty.ran || !empty.ok || !peak.ran || !peak.ok) return state.SkipWithError("the sync went otherwise");
  const double above = static_cast<double>(peak.peak_rss) - static_cast<double>(empty.peak_rss);
  state.SetLabel(c.label);
  state.counters["reply_MB"] = static_cast<double>(c.body.size()) / MB;
  state.counters["empty_page_peak_MB"] = static_cast<double>(empty.peak_rss) / MB;
  state.counters["peak_rss_MB"] = static_cast<double>(peak.peak_rss) / MB;
  state.counters["above_empty_MB"] = above / MB;
  state.counters["bound_MB"] = static_cast<double>(c.above) / MB;
  if (above > static_cast<double>(c.above)) {
    const std::string why = std::string(c.label) + ": peak resident memory " + std::to_string(above / MB) +
                            " MB above the empty page's, more than " + std::to_string(c.above / MB) + " MB";
    state.SkipWithError(why.c_str());
  }
}

}  // namespace
BENCHMARK(node_reply_huge_value_peak_rss)
    ->Name("node_reply_peak_rss/huge_value")
    ->DenseRange(0, 6)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
