#include "quillmere-crypto/merlin.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <vector>

#include "types/bytes.hpp"

using namespace quillmere::crypto;
using quillmere::types::as_bytes;
using quillmere::types::Bytes;
using quillmere::types::to_hex;

namespace {

// SHA3-256 as a sponge over our permutation, to hold it against OpenSSL's.
Bytes sha3_256_with_own_permutation(const Bytes& msg) {
  constexpr std::size_t rate = 136;
  Bytes padded = msg;
  padded.push_back(0x06);
  while (padded.size() % rate != 0) padded.push_back(0);
  padded.back() |= 0x80;
  std::array<std::uint64_t, 25> st{};
  for (std::size_t off = 0; off < padded.size(); off += rate) {
    for (std::size_t i = 0; i < rate / 8; ++i) st[i] ^= quillmere::types::read_u64_le(&padded[off + 8 * i]);
    merlin::keccak_f1600(st);
  }
  Bytes out;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto le = quillmere::types::u64_le(st[i]);
    out.insert(out.end(), le.begin(), le.end());
  }
  return out;
}

Bytes sha3_256_openssl(const Bytes& msg) {
  Bytes out(32);
  unsigned int len = 0;
  EVP_Digest(msg.data(), msg.size(), out.data(), &len, EVP_sha3_256(), nullptr);
  return out;
}

}  // namespace

TEST(Keccak, PermutationOfZeroStateMatchesPublishedFirstLane) {
  std::array<std::uint64_t, 25> st{};
  merlin::keccak_f1600(st);
  EXPECT_EQ(st[0], 0xF1258F7940E1DDE7ULL);
}

TEST(Keccak, Sha3OverOwnPermutationMatchesOpenSsl) {
  // Lengths around the 136-byte rate, so absorption crosses block edges.
  for (std::size_t len : {0u, 1u, 135u, 136u, 137u, 272u, 1000u}) {
    Bytes msg(len);
    for (std::size_t i = 0; i < len; ++i) msg[i] = static_cast<std::uint8_t>(i * 7 + 3);
    EXPECT_EQ(sha3_256_with_own_permutation(msg), sha3_256_openssl(msg)) << "length " << len;
  }
}

TEST(Merlin, PublishedSimpleTranscriptVector) {
  merlin::Transcript t("test protocol");
  t.append_message("some label", as_bytes("some data"));
  std::array<std::uint8_t, 32> challenge{};
  t.challenge_bytes("challenge", challenge);
  EXPECT_EQ(to_hex(challenge), "d5a21972d0d5fe320c0d263fac7fffb8145aa640af6e9bca177c03c7efcf0615");
}

TEST(Merlin, ChallengesDependOnLabelsMessagesAndHistory) {
  auto challenge_after = [](std::string_view label, std::string_view msg) {
    merlin::Transcript t("proto");
    t.append_message(label, as_bytes(msg));
    std::array<std::uint8_t, 32> c{};
    t.challenge_bytes("c", c);
    return to_hex(c);
  };
  const auto base = challenge_after("a", "b");
  EXPECT_EQ(base, challenge_after("a", "b"));
  EXPECT_NE(base, challenge_after("ab", ""));  // framing keeps label and message apart
  EXPECT_NE(base, challenge_after("a", "c"));

  // Successive challenges differ, and long outputs run across permutation blocks.
  merlin::Transcript t("proto");
  std::vector<std::uint8_t> big(1000), again(1000);
  t.challenge_bytes("c", big);
  t.challenge_bytes("c", again);
  EXPECT_NE(big, again);
}

TEST(Merlin, AppendU64IsTheLittleEndianMessage) {
  merlin::Transcript a("proto"), b("proto");
  a.append_u64("n", 64);
  const std::array<std::uint8_t, 8> le = {64, 0, 0, 0, 0, 0, 0, 0};
  b.append_message("n", le);
  std::array<std::uint8_t, 16> ca{}, cb{};
  a.challenge_bytes("c", ca);
  b.challenge_bytes("c", cb);
  EXPECT_EQ(ca, cb);
}

TEST(Merlin, IdentityIsRefusedAndLeavesTheTranscriptUntouched) {
  merlin::Transcript a("proto"), b("proto");
  const quillmere::types::Bytes32 zero{};
  EXPECT_FALSE(a.validate_and_append_point("A", zero));
  const auto g = Point::base().compress();
  EXPECT_TRUE(a.validate_and_append_point("A", g));
  b.append_point("A", g);
  EXPECT_EQ(a.challenge_scalar("x"), b.challenge_scalar("x"));
}

TEST(Merlin, ChallengeScalarIsTheWideReductionOf64Bytes) {
  merlin::Transcript a("proto"), b("proto");
  std::array<std::uint8_t, 64> wide{};
  b.challenge_bytes("y", wide);
  EXPECT_EQ(a.challenge_scalar("y"), Scalar::from_bytes_wide(wide));
}
