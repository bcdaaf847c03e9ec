#include <blake3.h>
#include <gtest/gtest.h>

#include <vector>

#include "quillmere-crypto/hash.hpp"
#include "types/bytes.hpp"

using namespace quillmere::crypto;
using quillmere::types::Bytes;
using quillmere::types::to_hex;

namespace {
Bytes32 blake3_of(const Bytes& data) {
  blake3_hasher h;
  blake3_hasher_init(&h);
  blake3_hasher_update(&h, data.data(), data.size());
  Bytes32 out;
  blake3_hasher_finalize(&h, out.data(), out.size());
  return out;
}
}  // namespace

TEST(Blake3, OfficialEmptyInputVector) {
  EXPECT_EQ(to_hex(blake3_of({})), "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262");
}

TEST(HashMulti, HashesExactlyTheLengthPrefixedStream) {
  // Label "ab" with the single part "c": the 27-byte stream, nothing more.
  const Bytes stream = {2, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 1, 0, 0,  0,
                        0, 0, 0, 0, 1, 0, 0, 0, 0,   0,   0, 0, 'c'};
  ASSERT_EQ(stream.size(), 27u);
  const std::uint8_t c = 'c';
  EXPECT_EQ(hash_multi("ab", {ByteView(&c, 1)}), blake3_of(stream));
}

TEST(HashMulti, PartBoundariesAndEmptyPartsMatter) {
  const Bytes ab = {'a', 'b'}, c = {'c'}, a = {'a'}, bc = {'b', 'c'}, empty;
  EXPECT_NE(hash_multi("l", {ab, c}), hash_multi("l", {a, bc}));
  const Bytes none_stream = {1, 0, 0, 0, 0, 0, 0, 0, 'l', 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(hash_multi("l", {}), blake3_of(none_stream));
  EXPECT_NE(hash_multi("l", {}), hash_multi("l", {empty}));
}

TEST(HashToScalar, IsWideReductionOfTheTwoSuffixedHashes) {
  const Bytes seed(32, 7);
  const Bytes s0 = {'0'}, s1 = {'1'};
  const auto h0 = hash_multi("quillmere:derive:scan:v2", {seed, s0});
  const auto h1 = hash_multi("quillmere:derive:scan:v2", {seed, s1});
  std::array<std::uint8_t, 64> wide;
  std::copy(h0.begin(), h0.end(), wide.begin());
  std::copy(h1.begin(), h1.end(), wide.begin() + 32);
  EXPECT_EQ(hash_to_scalar(labels::DERIVE_SCAN, {seed}), Scalar::from_bytes_wide(wide));

  std::array<std::uint8_t, 64> swapped;
  std::copy(h1.begin(), h1.end(), swapped.begin());
  std::copy(h0.begin(), h0.end(), swapped.begin() + 32);
  EXPECT_NE(hash_to_scalar(labels::DERIVE_SCAN, {seed}), Scalar::from_bytes_wide(swapped));
  EXPECT_NE(hash_to_scalar(labels::DERIVE_SCAN, {seed}),
            hash_to_scalar(labels::DERIVE_SCAN, {seed}, labels::SUFFIX_NONCE));
}

TEST(Labels, TableLengths) {
  const struct {
    std::string_view label;
    std::size_t bytes;
  } table[] = {
      {labels::DERIVE_SCAN, 24},
      {labels::DERIVE_SPEND, 25},
      {labels::ADDR_CHECKSUM, 26},
      {labels::KERNEL, 19},
      {labels::SCHNORR_NONCE, 23},
      {labels::SCHNORR, 20},
      {labels::STEALTH_SHARED, 27},
      {labels::STEALTH_BLIND, 26},
      {labels::STEALTH_KEY_OFFSET, 23},
      {labels::STEALTH_VIEW_TAG, 28},
      {labels::STEALTH_AEAD, 25},
      {labels::STEALTH_NONCE, 26},
      {labels::OUTPUT_SIG, 23},
      {labels::INPUT, 18},
      {labels::TX, 15},
      {labels::RANGEPROOF_TRANSCRIPT, 23},
      {labels::CHAIN_MAINNET, 20},
      {labels::CHAIN_TESTNET, 20},
      {labels::CHAIN_DEVNET, 19},
  };
  for (const auto& row : table) EXPECT_EQ(row.label.size(), row.bytes) << row.label;
}
