#include <benchmark/benchmark.h>

#include <string>

#include "quillmere-crypto/keys.hpp"

namespace qc = quillmere::crypto;

// Writing the phrase touches every list entry and every byte of the phrase's
// buffer once per letter slot, whatever the words.
static void recovery_phrase_write(benchmark::State& state) {
  const qc::WalletKeys keys = qc::WalletKeys::from_seed(qc::Bytes32{1, 2, 3});
  for (auto _ : state) {
    std::string phrase = keys.to_mnemonic();
    benchmark::DoNotOptimize(phrase);
  }
}
BENCHMARK(recovery_phrase_write);

static void recovery_phrase_read(benchmark::State& state) {
  const std::string phrase = qc::WalletKeys::from_seed(qc::Bytes32{1, 2, 3}).to_mnemonic();
  for (auto _ : state) {
    auto keys = qc::WalletKeys::from_mnemonic(phrase);
    benchmark::DoNotOptimize(keys);
  }
}
BENCHMARK(recovery_phrase_read);
