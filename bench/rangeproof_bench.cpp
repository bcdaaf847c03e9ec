#include <benchmark/benchmark.h>

#include "bench/page_faults.hpp"
#include "quillmere-crypto/group.hpp"
#include "quillmere-crypto/labels.hpp"
#include "quillmere-crypto/rangeproof.hpp"

namespace qc = quillmere::crypto;

static void rangeproof_prove(benchmark::State& state) {
  qc::rangeproof::init_generators();
  const qc::Scalar blind = qc::Scalar::random();
  const auto chain = quillmere::types::as_bytes(qc::labels::CHAIN_MAINNET);
  std::uint64_t value = 0x0123456789abcdefULL;
  const PageFaultCounter faults;
  for (auto _ : state) {
    auto proof = qc::rangeproof::prove(value++, blind, chain);
    benchmark::DoNotOptimize(proof);
  }
  faults.report(state);
}
BENCHMARK(rangeproof_prove);

static void rangeproof_verify(benchmark::State& state) {
  const auto chain = quillmere::types::as_bytes(qc::labels::CHAIN_MAINNET);
  const auto made = qc::rangeproof::prove(0x0123456789abcdefULL, qc::Scalar::random(), chain);
  if (!made) {
    state.SkipWithError("prove refused");
    return;
  }
  const PageFaultCounter faults;
  for (auto _ : state) {
    bool ok = qc::rangeproof::verify(made->proof, made->commitment, chain);
    benchmark::DoNotOptimize(ok);
  }
  faults.report(state);
}
BENCHMARK(rangeproof_verify);
