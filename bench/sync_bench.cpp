// A full sync against the node stand-in over loopback HTTP: node, client, JSON and scan together.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "quillmere-mobile/http.hpp"
#include "quillmere-mobile/mobile_wallet.hpp"
#include "quillmere-mobile/node_client.hpp"
#include "tools/devnode/devnode_process.hpp"

namespace qm = quillmere::mobile;
namespace json = quillmere::mobile::json;

namespace {

constexpr std::uint64_t FOREIGN_OUTPUTS = 100'000;
constexpr std::uint64_t OWN_OUTPUTS = 20;
constexpr std::uint64_t OUTPUTS_PER_BLOCK = 100;

// $QM_DEVNODE, else the program built beside this one.
std::string devnode_path() {
  if (const char* env = std::getenv("QM_DEVNODE")) return env;
  const auto self = std::filesystem::read_symlink("/proc/self/exe");
  return (self.parent_path().parent_path() / "tools" / "devnode" / "quillmere_devnode").string();
}

// One node with 100,000 foreign outputs and 20 of the wallet's, shared by the benchmarks below.
class SyncFixture {
 public:
  static SyncFixture* get() {
    static std::unique_ptr<SyncFixture> f = make();
    return f.get();
  }
  ~SyncFixture() {
    wallet.reset();
    node.reset();
    std::filesystem::remove_all(dir);
  }

  std::unique_ptr<quillmere::devnode::DevnodeProcess> node;
  std::shared_ptr<qm::MobileWallet> wallet;
  std::filesystem::path dir;
  std::uint64_t tip = 0;

 private:
  static std::unique_ptr<SyncFixture> make() {
    auto f = std::make_unique<SyncFixture>();
    f->dir = std::filesystem::temp_directory_path() / ("qm-sync-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(f->dir);
    ::setenv("QUILLMERE_KEYSTORE_DIR", (f->dir / "keystore").c_str(), 1);
    f->node = quillmere::devnode::DevnodeProcess::start(devnode_path(), {"--network", "devnet"});
    if (!f->node) return nullptr;
    auto w = qm::MobileWallet::create((f->dir / "wallet").string(), "devnet", 0);
    if (!w) return nullptr;
    f->wallet = *w;

    // The wallet's outputs sit among the foreign ones: half before, half after.
    const std::string url = f->node->url();
    auto load = [&](std::uint64_t count) {
      json::Object p;
      p["count"] = count;
      p["per_block"] = OUTPUTS_PER_BLOCK;
      return qm::rpc_call(url, "dev_load_synthetic", json::Value(std::move(p))).ok();
    };
    auto mine = [&](std::uint64_t blocks) {
      json::Object p;
      p["address"] = f->wallet->address();
      p["blocks"] = blocks;
      p["amount"] = 100'000'000;
      return qm::rpc_call(url, "dev_mine", json::Value(std::move(p))).ok();
    };
    if (!load(FOREIGN_OUTPUTS / 2) || !mine(OWN_OUTPUTS / 2) || !load(FOREIGN_OUTPUTS / 2) ||
        !mine(OWN_OUTPUTS / 2))
      return nullptr;
    f->tip = qm::node_tip(url).value();
    return f;
  }
};

void sync_loopback_100k(benchmark::State& state) {
  SyncFixture* f = SyncFixture::get();
  if (!f) return state.SkipWithError("the node stand-in did not start");
  for (auto _ : state) {
    state.PauseTiming();
    if (!f->wallet->reset_scan().ok()) return state.SkipWithError("reset_scan failed");
    state.ResumeTiming();
    auto found = f->wallet->sync(f->node->url());
    if (!found || *found != OWN_OUTPUTS) return state.SkipWithError("sync did not find the wallet's outputs");
  }
  state.counters["per_output"] =
      benchmark::Counter(static_cast<double>(FOREIGN_OUTPUTS + OWN_OUTPUTS),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(sync_loopback_100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// What the node alone costs: every page of the same chain fetched and its body drained unread.
void devnode_scan_feed_serving(benchmark::State& state) {
  SyncFixture* f = SyncFixture::get();
  if (!f) return state.SkipWithError("the node stand-in did not start");
  std::uint64_t pages = 0, bytes = 0;
  for (auto _ : state) {
    for (std::uint64_t from = 0; from <= f->tip; from += qm::SCAN_FEED_LIMIT) {
      const std::string body =
          R"({"id":1,"method":"scan_feed","params":{"from":)" + std::to_string(from) + R"(,"limit":256}})";
      auto reply = qm::http::post(f->node->url(), "application/json", body);
      if (!reply) return state.SkipWithError("scan_feed failed");
      for (;;) {
        auto chunk = reply->body().next();
        if (!chunk || chunk->empty()) break;
        bytes += chunk->size();
      }
      ++pages;
    }
  }
  state.counters["pages"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
  state.counters["outputs"] = benchmark::Counter(
      static_cast<double>(FOREIGN_OUTPUTS + OWN_OUTPUTS) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(devnode_scan_feed_serving)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
