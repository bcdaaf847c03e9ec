#include "quillmere-crypto/rangeproof.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "quillmere-crypto/commit.hpp"
#include "quillmere-crypto/labels.hpp"
#include "quillmere-crypto/rangeproof_detail.hpp"
#include "types/bytes.hpp"

using namespace quillmere::crypto;
using quillmere::types::as_bytes;
using quillmere::types::Bytes;
using quillmere::types::from_hex;
using quillmere::types::from_hex_fixed;

namespace {

// The construction's own 64-bit single-party proof of the value 0 (its
// deserialize-and-verify test vector), made by an independent implementation.
constexpr std::string_view kPublishedTranscript = "Deserialize-And-Verify Test";
constexpr std::string_view kPublishedCommitment =
    "90b0c2fe57934dff9f5396e135e7d72b82b3c5393e1843178918eb2cf28a5f3c";
constexpr std::string_view kPublishedProof =
    "9acbe03bdd0b3b663d4fe3f7a6ff57060042ea418aee184d23074ab616548a255c67c87d49d71829c29df85b0b131754"
    "69017f162ddd626abcdf49a79aa8ab5e00bb83bd1813739eb0813ea975f601adb82064cc7ac7ebf36874eee0c7a90e2e"
    "48529e7cb384ab4d36df9b3f8a66e953f0f2ed224fbbc6402cd4e56910e8a13c6ff62d272dce553acc040f40c94bbbb4"
    "ac827b91e35cb2c7db0a6cb2b8073302cce49751d2c97e89eb360d91d6ec6b6272344d7a1560a12c5f6bd9b129a9a00c"
    "eb8e1dadcd01d3cc4fe294036ac997a9fcee4617dd39480eefeb7be5c1e3bd057272f721bd11352798a8792ef7b41204"
    "ef2450bf7f353eb51525c4d3c7d7ec52dadd8b87614ca5e9b98a34e6fd79fcb35c40d0420bc378fe0bdf15c9630cc102"
    "64395b946ae0466b8d4dabf4a11c2bf630c72e469c4f347ff72c6ac7e5767c6e8679ac78a51e79de35c2d02da8dab7b7"
    "976e62e900355366a2574f008302df3692bde4df4bd157410f515864a3147eb4b28a9151f3600b710c47ff6d08b35616"
    "78c9d16cb27eb8e1a2909d80976a295286bc383de6816c283303d41ac3b68e54060f9568114ea89040a50c6e7b505d49"
    "359988a859e0c867e190d8e58aab9a052a9a3ca7d72d1ce088a8448812047adb70928c1bc7341ecbb514c074e23a440b"
    "62832883fa6db8d151cd265fd228bb2337f0eacd7d001482debd626f4fee815f3a79aa848e4468426598babc335d0875"
    "b435981b2348a3a28b70b536e3f04738fe0553207e1d5f1c0f97e3164d0fa3eb37ee198905f2e552ef3e6e3083b19002"
    "f866728d19ca3c918d18c5540a9c1f930767e63bf79d038087a9b92a01f94c245aafd531cd2d7bc20e2ac0ef9a30c5cf"
    "d82747afada0aea682ee103a88fd1101d9c97c5a2859e728c18c9bba4003d99fed92cf6b9242651d75348db6fa0dae03";

constexpr std::array<std::string_view, 3> kChains = {labels::CHAIN_MAINNET, labels::CHAIN_TESTNET,
                                                     labels::CHAIN_DEVNET};

// Adds the group order to the little-endian scalar at `offset`: the same value
// modulo the order, in a non-canonical encoding.
void add_order(Bytes& bytes, std::size_t offset) {
  static constexpr std::array<std::uint8_t, 32> kOrder = {
      0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};
  unsigned carry = 0;
  for (std::size_t i = 0; i < 32; ++i) {
    const unsigned sum = bytes[offset + i] + kOrder[i] + carry;
    bytes[offset + i] = static_cast<std::uint8_t>(sum);
    carry = sum >> 8;
  }
}

class RangeProofTest : public ::testing::Test {
 protected:
  // One proof shared by the tamper tests; proving is the slow part.
  static void SetUpTestSuite() {
    blind_ = new Scalar(Scalar::random());
    auto made = rangeproof::prove(value_, *blind_, as_bytes(labels::CHAIN_MAINNET));
    ASSERT_TRUE(made);
    proof_ = new rangeproof::ProofWithCommitment(*made);
  }
  static void TearDownTestSuite() {
    delete proof_;
    delete blind_;
  }

  static bool verify(const Bytes& proof, std::string_view chain = labels::CHAIN_MAINNET) {
    return rangeproof::verify(proof, proof_->commitment, as_bytes(chain));
  }
  static Bytes proof_bytes() { return Bytes(proof_->proof.begin(), proof_->proof.end()); }

  static constexpr std::uint64_t value_ = 1'234'567'890'123ULL;
  static inline Scalar* blind_ = nullptr;
  static inline rangeproof::ProofWithCommitment* proof_ = nullptr;
};

}  // namespace

TEST(RangeProof, VerifiesThePublishedProofOfTheConstruction) {
  const auto proof = from_hex(kPublishedProof);
  const auto commitment = from_hex_fixed<32>(kPublishedCommitment);
  ASSERT_TRUE(proof && commitment);
  ASSERT_EQ(proof->size(), rangeproof::PROOF_SIZE);
  EXPECT_TRUE(rangeproof::detail::verify_with_transcript(*proof, *commitment, kPublishedTranscript));

  EXPECT_FALSE(rangeproof::detail::verify_with_transcript(*proof, *commitment, "Another Test"));
  EXPECT_FALSE(rangeproof::verify(*proof, *commitment, as_bytes(labels::CHAIN_MAINNET)));
  const Bytes32 other = Commitment::new_(0, Scalar::from_u64(7));
  EXPECT_FALSE(rangeproof::detail::verify_with_transcript(*proof, other, kPublishedTranscript));
}

TEST(RangeProof, ProofsOfEdgeValuesVerifyOnTheirChainAndOnlyThere) {
  for (const std::uint64_t value : {0ULL, 1ULL, 1ULL << 32, ~0ULL}) {
    for (const std::string_view chain : kChains) {
      const Scalar blind = Scalar::random();
      const auto made = rangeproof::prove(value, blind, as_bytes(chain));
      ASSERT_TRUE(made) << value;
      EXPECT_EQ(made->commitment, Commitment::new_(value, blind));
      for (const std::string_view other : kChains) {
        EXPECT_EQ(rangeproof::verify(made->proof, made->commitment, as_bytes(other)), other == chain)
            << "value " << value << " proved for " << chain << ", checked for " << other;
      }
    }
  }
}

TEST(RangeProof, ZeroValueWithZeroBlindIsProvable) {
  const auto made = rangeproof::prove(0, Scalar{}, as_bytes(labels::CHAIN_DEVNET));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->commitment, Bytes32{});
  EXPECT_TRUE(rangeproof::verify(made->proof, made->commitment, as_bytes(labels::CHAIN_DEVNET)));
}

TEST(RangeProof, ProverSelfCheckAgainstThePublishedTranscriptLabel) {
  const Scalar blind = Scalar::random();
  const auto made = rangeproof::detail::prove_with_transcript(5, blind, kPublishedTranscript);
  ASSERT_TRUE(made);
  EXPECT_TRUE(
      rangeproof::detail::verify_with_transcript(made->proof, made->commitment, kPublishedTranscript));
}

TEST_F(RangeProofTest, VerifiesAndIsBoundToItsCommitment) {
  EXPECT_EQ(proof_->commitment, Commitment::new_(value_, *blind_));
  EXPECT_TRUE(verify(proof_bytes()));
  EXPECT_FALSE(rangeproof::verify(proof_->proof, Commitment::new_(value_ + 1, *blind_),
                                  as_bytes(labels::CHAIN_MAINNET)));
  EXPECT_FALSE(rangeproof::verify(proof_->proof, Commitment::new_(value_, *blind_ + Scalar::from_u64(1)),
                                  as_bytes(labels::CHAIN_MAINNET)));
}

TEST_F(RangeProofTest, EveryChangedByteIsRejected) {
  const Bytes good = proof_bytes();
  for (std::size_t i = 0; i < good.size(); ++i) {
    Bytes bad = good;
    bad[i] ^= static_cast<std::uint8_t>(1u << (i % 8));
    EXPECT_FALSE(verify(bad)) << "byte " << i;
  }
}

TEST_F(RangeProofTest, NonCanonicalScalarsAreRejectedEvenWhenCongruent) {
  // t_x, t_x_blinding, e_blinding, then a and b of the inner-product argument.
  for (const std::size_t index : {4u, 5u, 6u, 19u, 20u}) {
    Bytes bad = proof_bytes();
    add_order(bad, 32 * index);
    EXPECT_FALSE(verify(bad)) << "scalar " << index;
  }
}

TEST_F(RangeProofTest, InvalidAndIdentityPointsAreRejected) {
  // A, S, T1, T2, then L1 and R6.
  for (const std::size_t index : {0u, 1u, 2u, 3u, 7u, 18u}) {
    Bytes zero = proof_bytes(), junk = proof_bytes();
    std::fill_n(zero.begin() + static_cast<std::ptrdiff_t>(32 * index), 32, 0x00);
    std::fill_n(junk.begin() + static_cast<std::ptrdiff_t>(32 * index), 32, 0xff);
    EXPECT_FALSE(verify(zero)) << "point " << index;
    EXPECT_FALSE(verify(junk)) << "point " << index;
  }
  Bytes32 bad_commitment;
  bad_commitment.fill(0xff);
  EXPECT_FALSE(rangeproof::verify(proof_->proof, bad_commitment, as_bytes(labels::CHAIN_MAINNET)));
}

TEST_F(RangeProofTest, WrongLengthsAreRejected) {
  Bytes longer = proof_bytes();
  longer.push_back(0);
  Bytes shorter = proof_bytes();
  shorter.pop_back();
  EXPECT_FALSE(verify(longer));
  EXPECT_FALSE(verify(shorter));
  EXPECT_FALSE(verify(Bytes{}));
}

TEST_F(RangeProofTest, ProofsOfOneValueDiffer) {
  const auto again = rangeproof::prove(value_, *blind_, as_bytes(labels::CHAIN_MAINNET));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->commitment, proof_->commitment);
  EXPECT_NE(again->proof, proof_->proof);
}
