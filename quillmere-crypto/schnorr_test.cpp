#include "quillmere-crypto/schnorr.hpp"

#include <gtest/gtest.h>

#include <array>

#include "quillmere-crypto/hash.hpp"
#include "quillmere-crypto/random.hpp"
#include "types/bytes.hpp"

using namespace quillmere::crypto;
using quillmere::types::as_bytes;
using quillmere::types::ByteView;

namespace {

// Makes the operating system's random source report failure for one scope.
struct FailingRandomSource {
  FailingRandomSource() { quillmere::crypto::testing::fail_random_source(true); }
  ~FailingRandomSource() { quillmere::crypto::testing::fail_random_source(false); }
};

Point other_base() {
  std::array<std::uint8_t, 64> wide{};
  wide.fill(0x5a);
  return Point::from_uniform_bytes(wide);
}

struct Signer {
  Scalar x;
  Point P;
  Bytes32 X;
};

Signer signer_over(const Point& P) {
  const Scalar x = hash_to_scalar("test:signer", {as_bytes("one")});
  return {x, P, (x * P).compress()};
}

}  // namespace

TEST(Schnorr, SignatureSatisfiesTheVerificationEquationOverAnyBase) {
  const ByteView msg = as_bytes("pay 5");
  for (const Point& P : {Point::base(), other_base()}) {
    const Signer s = signer_over(P);
    const Signature sig = schnorr::sign(s.x, P, msg);
    ASSERT_TRUE(schnorr::verify(sig, P, s.X, msg));

    // s·P == R + c·X, with c from the challenge label over R, X and the message.
    const Scalar c = hash_to_scalar(labels::SCHNORR, {sig.r, s.X, msg}, labels::SUFFIX_CHALLENGE);
    const auto R = Point::decompress(std::span<const std::uint8_t, 32>(sig.r));
    const auto sc = Scalar::from_canonical_bytes(std::span<const std::uint8_t, 32>(sig.s));
    ASSERT_TRUE(R && sc);
    EXPECT_EQ((*sc * P).compress(), (*R + c * (s.x * P)).compress());
  }
}

TEST(Schnorr, ToBytesIsRThenS) {
  Signature sig;
  sig.r.fill(1);
  sig.s.fill(2);
  const auto b = sig.to_bytes();
  for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(b[i], i < 32 ? 1 : 2) << i;
}

TEST(Schnorr, TamperedSignaturesDoNotVerify) {
  const Point P = Point::base();
  const Signer s = signer_over(P);
  const quillmere::types::Bytes msg = {1, 2, 3, 4};
  const Signature good = schnorr::sign(s.x, P, msg);

  const Signer other = {Scalar::from_u64(7), P, Point::mul_base(Scalar::from_u64(7)).compress()};
  quillmere::types::Bytes other_msg = msg;
  other_msg[0] ^= 1;
  Signature flip_r = good;
  flip_r.r[0] ^= 1;
  Signature flip_s = good;
  flip_s.s[0] ^= 1;
  Signature s_not_canonical = good;  // s + ℓ: the same value, not in canonical form
  {
    const std::array<std::uint8_t, 32> order = {
        0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
        0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};
    unsigned carry = 0;
    for (std::size_t i = 0; i < 32; ++i) {
      const unsigned sum = s_not_canonical.s[i] + order[i] + carry;
      s_not_canonical.s[i] = static_cast<std::uint8_t>(sum);
      carry = sum >> 8;
    }
  }
  Bytes32 bad_point{};
  bad_point.fill(0xff);
  Signature r_not_a_point = good;
  r_not_a_point.r = bad_point;

  struct Case {
    const char* name;
    Signature sig;
    Point base;
    Bytes32 X;
    const quillmere::types::Bytes* message;
  };
  const Case cases[] = {
      {"flipped r", flip_r, P, s.X, &msg},
      {"flipped s", flip_s, P, s.X, &msg},
      {"s not canonical", s_not_canonical, P, s.X, &msg},
      {"r not a point", r_not_a_point, P, s.X, &msg},
      {"other message", good, P, s.X, &other_msg},
      {"other key", good, P, other.X, &msg},
      {"key not a point", good, P, bad_point, &msg},
      {"other base", good, other_base(), s.X, &msg},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(schnorr::verify(c.sig, c.base, c.X, *c.message)) << c.name;
  }
}

TEST(Schnorr, WorkingRandomSourceGivesDistinctSignatures) {
  const Signer s = signer_over(Point::base());
  const ByteView msg = as_bytes("same message");
  const Signature a = schnorr::sign(s.x, s.P, msg);
  const Signature b = schnorr::sign(s.x, s.P, msg);
  EXPECT_NE(a, b);
  EXPECT_TRUE(schnorr::verify(a, s.P, s.X, msg));
  EXPECT_TRUE(schnorr::verify(b, s.P, s.X, msg));
}

TEST(Schnorr, FailedRandomSourceLeavesZAllZeroAndSigningDeterministic) {
  const Signer s = signer_over(Point::base());
  const ByteView msg = as_bytes("same message");
  FailingRandomSource failing;
  const Signature a = schnorr::sign(s.x, s.P, msg);
  const Signature b = schnorr::sign(s.x, s.P, msg);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(schnorr::verify(a, s.P, s.X, msg));

  // The nonce is then the derivation over x, the message and 32 zero bytes.
  const Bytes32 z{};
  const Scalar k = hash_to_scalar(labels::SCHNORR_NONCE, {s.x.to_bytes(), msg, z}, labels::SUFFIX_NONCE);
  EXPECT_EQ(a.r, (k * s.P).compress());

  // Still a function of the message and the secret.
  EXPECT_NE(schnorr::sign(s.x, s.P, as_bytes("another message")).r, a.r);
  EXPECT_NE(schnorr::sign(s.x + Scalar::from_u64(1), s.P, msg).r, a.r);
}
