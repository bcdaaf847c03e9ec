// The batched forms of what the scan computes per candidate; per point, to set
// beside point_scalarmult and scan_candidate_foreign.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "quillmere-crypto/group_batch.hpp"

namespace qc = quillmere::crypto;

static void mul_compress_batch(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<qc::Bytes32> encodings;
  for (std::size_t i = 0; i < n; ++i)
    encodings.push_back(qc::Point::mul_base(qc::Scalar::random()).compress());
  std::vector<std::optional<qc::Bytes32>> out(n);
  const qc::Scalar s = qc::Scalar::random();
  for (auto _ : state) {
    qc::mul_compress_batch(s, encodings, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["per_point"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(mul_compress_batch)->Arg(64);
