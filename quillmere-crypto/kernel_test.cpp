#include "quillmere-crypto/kernel.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "quillmere-crypto/hash.hpp"
#include "quillmere-crypto/labels.hpp"

using namespace quillmere::crypto;
using quillmere::types::ByteView;

namespace {

TxKernel sample_kernel() {
  TxKernel k;
  k.feature = Features::Plain;
  k.fee_motes = 100'000;
  k.reward_motes = 0;
  k.lock_height = 42;
  k.excess.fill(0x11);
  return k;
}

}  // namespace

TEST(KernelSigningMessage, HashesTheFiveFieldsInOrder) {
  const TxKernel k = sample_kernel();
  const std::uint8_t feature = 0;
  const quillmere::types::Bytes fee = {0xa0, 0x86, 0x01, 0, 0, 0, 0, 0};
  const quillmere::types::Bytes reward(8, 0);
  const quillmere::types::Bytes lock = {42, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(k.signing_message(),
            hash_multi("quillmere:kernel:v2", {ByteView(&feature, 1), fee, reward, lock, k.excess}));
}

TEST(KernelSigningMessage, ChangesWithEachHashedFieldButNotWithTheSignature) {
  const TxKernel base = sample_kernel();
  const std::pair<const char*, std::function<void(TxKernel&)>> changes[] = {
      {"feature", [](TxKernel& k) { k.feature = Features::Coinbase; }},
      {"fee", [](TxKernel& k) { k.fee_motes += 1; }},
      {"reward", [](TxKernel& k) { k.reward_motes += 1; }},
      {"lock height", [](TxKernel& k) { k.lock_height += 1; }},
      {"excess", [](TxKernel& k) { k.excess[31] ^= 1; }},
  };
  for (const auto& [name, change] : changes) {
    TxKernel k = base;
    change(k);
    EXPECT_NE(k.signing_message(), base.signing_message()) << name;
  }
  TxKernel resigned = base;
  resigned.excess_sig.r.fill(9);
  resigned.excess_sig.s.fill(9);
  EXPECT_EQ(resigned.signing_message(), base.signing_message());
}

TEST(BuildKernel, ExcessIsOverHAndSignedWithIt) {
  const Scalar blind = hash_to_scalar("test:excess", {});
  const TxKernel k = kernel::build_kernel(Features::Plain, 100'000, 0, 7, blind);
  EXPECT_EQ(k.feature, Features::Plain);
  EXPECT_EQ(k.fee_motes, 100'000u);
  EXPECT_EQ(k.reward_motes, 0u);
  EXPECT_EQ(k.lock_height, 7u);
  EXPECT_EQ(k.excess, (blind * commit::generator_h()).compress());
  EXPECT_TRUE(schnorr::verify(k.excess_sig, commit::generator_h(), k.excess, k.signing_message()));
  // A signature over G by the same blind is not an excess signature.
  EXPECT_FALSE(schnorr::verify(k.excess_sig, Point::base(), k.excess, k.signing_message()));
}

TEST(BuildKernel, ZeroExcessBlindGivesTheIdentityAndStillSigns) {
  const TxKernel k = kernel::build_kernel(Features::Plain, 5, 0, 0, Scalar{});
  EXPECT_EQ(k.excess, Bytes32{});
  // The public point is the identity, so s·H == R: the nonce alone carries it.
  const auto s = Scalar::from_canonical_bytes(std::span<const std::uint8_t, 32>(k.excess_sig.s));
  ASSERT_TRUE(s);
  EXPECT_EQ((*s * commit::generator_h()).compress(), k.excess_sig.r);
  EXPECT_TRUE(schnorr::verify(k.excess_sig, commit::generator_h(), k.excess, k.signing_message()));
}
