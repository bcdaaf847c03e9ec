#include <benchmark/benchmark.h>

#include <cstdlib>

#include "quillmere-crypto/hash.hpp"
#include "quillmere-crypto/keys.hpp"
#include "quillmere-crypto/labels.hpp"
#include "quillmere-crypto/stealth.hpp"

namespace qc = quillmere::crypto;

namespace {

const quillmere::types::ByteView kChain = quillmere::types::as_bytes(qc::labels::CHAIN_MAINNET);

qc::WalletKeys bench_wallet(std::uint8_t n) {
  quillmere::types::Bytes32 seed;
  seed.fill(n);
  return qc::WalletKeys::from_seed(seed);
}

// The view tag that `vk` would compute for `o`.
std::uint8_t tag_seen_by(const qc::ViewKey& vk, const qc::Output& o) {
  const auto R = qc::Point::decompress(std::span<const std::uint8_t, 32>(o.ephemeral_pk));
  const auto shared = qc::hash_multi(qc::labels::STEALTH_SHARED, {(vk.scan_secret * *R).compress()});
  return qc::hash_multi(qc::labels::STEALTH_VIEW_TAG, {shared})[0];
}

}  // namespace

// The scan's common case: someone else's output, rejected at the view tag.
static void scan_candidate_foreign(benchmark::State& state) {
  const qc::WalletKeys owner = bench_wallet(1);
  const qc::ViewKey scanner = bench_wallet(2).view_key();
  qc::Output foreign;
  do {
    auto made = qc::stealth::create_output(owner.address(), 1'000, {}, kChain);
    if (!made.ok()) std::abort();
    foreign = std::move(made->output);
  } while (tag_seen_by(scanner, foreign) == foreign.view_tag);
  const qc::ScanCandidate c{foreign.commit, foreign.ephemeral_pk, foreign.output_pk, foreign.view_tag,
                            foreign.payload};
  for (auto _ : state) {
    auto r = qc::stealth::scan_candidate(scanner, c);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(scan_candidate_foreign);

static void create_output(benchmark::State& state) {
  const qc::Address to = bench_wallet(1).address();
  const quillmere::types::Bytes memo = {'b', 'e', 'n', 'c', 'h'};
  for (auto _ : state) {
    auto r = qc::stealth::create_output(to, 1'000, memo, kChain);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(create_output)->Unit(benchmark::kMillisecond);
