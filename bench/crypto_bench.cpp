#include <benchmark/benchmark.h>
#include <sodium.h>

#include <array>

#include "quillmere-crypto/group.hpp"
#include "quillmere-crypto/hash.hpp"
#include "quillmere-crypto/random.hpp"

namespace qc = quillmere::crypto;

static void hash_multi_3_parts(benchmark::State& state) {
  std::array<std::uint8_t, 32> a{}, b{}, c{};
  for (auto _ : state) {
    auto h = qc::hash_multi(qc::labels::STEALTH_SHARED, {a, b, c});
    benchmark::DoNotOptimize(h);
  }
}
BENCHMARK(hash_multi_3_parts);

// The reference every performance goal is a ratio to.
static void libsodium_scalarmult(benchmark::State& state) {
  qc::ensure_sodium();
  std::array<std::uint8_t, 32> point, scalar, out;
  crypto_core_ristretto255_random(point.data());
  crypto_core_ristretto255_scalar_random(scalar.data());
  for (auto _ : state) {
    int rc = crypto_scalarmult_ristretto255(out.data(), scalar.data(), point.data());
    benchmark::DoNotOptimize(rc);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(libsodium_scalarmult);
