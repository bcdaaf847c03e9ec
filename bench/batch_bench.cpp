// The batched forms of what the scan computes per candidate; per point, to set
// beside point_scalarmult and scan_candidate_foreign.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "quillmere-crypto/group_batch.hpp"

namespace qc = quillmere::crypto;

// The path taken is the one chosen at run time; the *_serial, *_avx2 and *_ifma
// variants force one, so that each one's gain shows in a single run.
static void run_mul_compress_batch(benchmark::State& state, std::optional<qc::detail::BatchPath> path) {
  if (path && !qc::detail::batch_path_supported(*path)) {
    state.SkipWithError("this CPU lacks the path");
    return;
  }
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<qc::Bytes32> encodings;
  for (std::size_t i = 0; i < n; ++i)
    encodings.push_back(qc::Point::mul_base(qc::Scalar::random()).compress());
  std::vector<std::optional<qc::Bytes32>> out(n);
  const qc::Scalar s = qc::Scalar::random();
  for (auto _ : state) {
    if (path) {
      qc::detail::mul_compress_batch_on(*path, s, encodings, out);
    } else {
      qc::mul_compress_batch(s, encodings, out);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["per_point"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

static void mul_compress_batch(benchmark::State& state) {
  run_mul_compress_batch(state, std::nullopt);
}
BENCHMARK(mul_compress_batch)->Arg(64);

static void mul_compress_batch_serial(benchmark::State& state) {
  run_mul_compress_batch(state, qc::detail::BatchPath::serial);
}
BENCHMARK(mul_compress_batch_serial)->Arg(64);

static void mul_compress_batch_avx2(benchmark::State& state) {
  run_mul_compress_batch(state, qc::detail::BatchPath::avx2);
}
BENCHMARK(mul_compress_batch_avx2)->Arg(64);

static void mul_compress_batch_ifma(benchmark::State& state) {
  run_mul_compress_batch(state, qc::detail::BatchPath::ifma);
}
BENCHMARK(mul_compress_batch_ifma)->Arg(64);
