#include "quillmere-crypto/group.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <string>
#include <vector>

#include "quillmere-crypto/edwards.hpp"
#include "quillmere-crypto/field25519.hpp"
#include "quillmere-crypto/random.hpp"
#include "quillmere-crypto/test_ristretto.hpp"
#include "types/bytes.hpp"

using namespace quillmere::crypto;
using namespace quillmere::crypto::testing;
using quillmere::types::from_hex_fixed;
using quillmere::types::to_hex;

namespace {

std::array<std::uint8_t, 64> hex64(const std::string& h) {
  auto v = from_hex_fixed<64>(h);
  EXPECT_TRUE(v.has_value()) << h;
  return v.value_or(std::array<std::uint8_t, 64>{});
}

std::optional<Point> decompress32(const Bytes32& b) {
  return Point::decompress(std::span<const std::uint8_t, 32>(b));
}

std::optional<Scalar> canonical32(const Bytes32& b) {
  return Scalar::from_canonical_bytes(std::span<const std::uint8_t, 32>(b));
}

// ---- RFC 9496, Appendix A ----

TEST(Ristretto, SmallMultiplesOfTheBaseMatchTheRfc) {
  Point sum;
  for (std::uint64_t i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    const Bytes32 want = hex32(kMultiplesOfBase[i]);
    const Scalar s = Scalar::from_u64(i);
    EXPECT_EQ(sum.compress(), want);
    EXPECT_EQ(Point::mul_base(s).compress(), want);
    EXPECT_EQ((s * Point::base()).compress(), want);
    const auto decoded = decompress32(want);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->compress(), want);
    EXPECT_EQ(*decoded, sum);
    sum += Point::base();
  }
}

TEST(Ristretto, RejectsEveryInvalidEncodingOfTheRfc) {
  const char* const bad[] = {
      // non-canonical field encodings
      "00ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
      "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
      "f3ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
      "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
      // negative field elements
      "0100000000000000000000000000000000000000000000000000000000000000",
      "01ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
      "ed57ffd8c914fb201471d1c3d245ce3c746fcbe63a3679d51b6a516ebebe0e20",
      "c34c4e1826e5d403b78e246e88aa051c36ccf0aafebffe137d148a2bf9104562",
      "c940e5a4404157cfb1628b108db051a8d439e1a421394ec4ebccb9ec92a8ac78",
      "47cfc5497c53dc8e61c91d17fd626ffb1c49e2bca94eed052281b510b1117a24",
      "f1c6165d33367351b0da8f6e4511010c68174a03b6581212c71c0e1d026c3c72",
      "87260f7a2f12495118360f02c26a470f450dadf34a413d21042b43b9d93e1309",
      // non-square x^2
      "26948d35ca62e643e26a83177332e6b6afeb9d08e4268b650f1f5bbd8d81d371",
      "4eac077a713c57b4f4397629a4145982c661f48044dd3f96427d40b147d9742f",
      "de6a7b00deadc788eb6b6c8d20c0ae96c2f2019078fa604fee5b87d6e989ad7b",
      "bcab477be20861e01e4a0e295284146a510150d9817763caf1a6f4b422d67042",
      "2a292df7e32cababbd9de088d1d1abec9fc0440f637ed2fba145094dc14bea08",
      "f4a9e534fc0d216c44b218fa0c42d99635a0127ee2e53c712f70609649fdff22",
      "8268436f8c4126196cf64b3c7ddbda90746a378625f9813dd9b8457077256731",
      "2810e5cbc2cc4d4eece54f61c6f69758e289aa7ab440b3cbeaa21995c2f4232b",
      // negative xy
      "3eb858e78f5a7254d8c9731174a94f76755fd3941c0ac93735c07ba14579630e",
      "a45fdc55c76448c049a1ab33f17023edfb2be3581e9c7aade8a6125215e04220",
      "d483fe813c6ba647ebbfd3ec41adca1c6130c2beeee9d9bf065c8d151c5f396e",
      "8a2e1d30050198c65a54483123960ccc38aef6848e1ec8f5f780e8523769ba32",
      "32888462f8b486c68ad7dd9610be5192bbeaf3b443951ac1a8118419d9fa097b",
      "227142501b9d4355ccba290404bde41575b037693cef1f438c47f8fbf35d1165",
      "5c37cc491da847cfeb9281d407efc41e15144c876e0170b499a96a22ed31e01e",
      "445425117cb8c90edcbc7c1cc0e74f747f2c1efa5630a967c64f287792a48a4b",
      // s = -1, which makes y = 0
      "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
  };
  for (const char* h : bad) EXPECT_FALSE(decompress32(hex32(h)).has_value()) << h;
}

TEST(Ristretto, RejectsBit255EvenOnAnOtherwiseValidEncoding) {
  for (const char* h : kMultiplesOfBase) {
    Bytes32 b = hex32(h);
    b[31] |= 0x80;
    EXPECT_FALSE(decompress32(b).has_value()) << h;
  }
}

TEST(Ristretto, DecompressTakesOnlyThirtyTwoBytes) {
  const Bytes32 g = Point::base().compress();
  std::vector<std::uint8_t> longer(g.begin(), g.end());
  longer.push_back(0);
  EXPECT_FALSE(Point::decompress(quillmere::types::ByteView(longer)).has_value());
  EXPECT_FALSE(Point::decompress(quillmere::types::ByteView(g.data(), 31)).has_value());
  EXPECT_TRUE(Point::decompress(quillmere::types::ByteView(g.data(), 32)).has_value());
}

TEST(Ristretto, FromUniformBytesMatchesTheRfc) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"5d1be09e3d0c82fc538112490e35701979d99e06ca3e2b5b54bffe8b4dc772c14d98b696a1bbfb5ca32c436cc61c165637903"
       "06c"
       "79eaca7705668b47dffe5bb6",
       "3066f82a1a747d45120d1740f14358531a8f04bbffe6a819f86dfe50f44a0a46"},
      {"f116b34b8f17ceb56e8732a60d913dd10cce47a6d53bee9204be8b44f6678b270102a56902e2488c46120e9276cfe54638286"
       "b9e"
       "4b3cdb470b542d46c2068d38",
       "f26e5b6f7d362d2d2a94c5d0e7602cb4773c95a2e5c31a64f133189fa76ed61b"},
      {"8422e1bbdaab52938b81fd602effb6f89110e1e57208ad12d9ad767e2e25510c27140775f9337088b982d83d7fcf0b2fa1edf"
       "fe5"
       "1952cbe7365e95c86eaf325c",
       "006ccd2a9e6867e6a2c5cea83d3302cc9de128dd2a9a57dd8ee7b9d7ffe02826"},
      {"ac22415129b61427bf464e17baee8db65940c233b98afce8d17c57beeb7876c2150d15af1cb1fb824bbd14955f2b57d08d388"
       "aab"
       "431a391cfc33d5bafb5dbbaf",
       "f8f0c87cf237953c5890aec3998169005dae3eca1fbb04548c635953c817f92a"},
      {"165d697a1ef3d5cf3c38565beefcf88c0f282b8e7dbd28544c483432f1cec7675debea8ebb4e5fe7d6f6e5db15f15587ac4d4"
       "d4a"
       "1de7191e0c1ca6664abcc413",
       "ae81e7dedf20a497e10c304a765c1767a42d6e06029758d2d7e8ef7cc4c41179"},
      {"a836e6c9a9ca9f1e8d486273ad56a78c70cf18f0ce10abb1c7172ddd605d7fd2979854f47ae1ccf204a33102095b4200e5bef"
       "c04"
       "65accc263175485f0e17ea5c",
       "e2705652ff9f5e44d3e841bf1c251cf7dddb77d140870d1ab2ed64f1a9ce8628"},
      {"2cdc11eaeb95daf01189417cdddbf95952993aa9cb9c640eb5058d09702c74622c9965a697a3b345ec24ee56335b556e677b3"
       "0e6"
       "f90ac77d781064f866a3c982",
       "80bd07262511cdde4863f8a7434cef696750681cb9510eea557088f76d9e5065"},
      // Four inputs with non-canonical or high-bit halves that land on one element.
      {"edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff1200000000000000000000000000000000000"
       "0"
       "00000000000000000000000000",
       "304282791023b73128d277bdcb5c7746ef2eac08dde9f2983379cb8e5ef0517f"},
      {"edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7ffffffffffffffffffffffffffffffffffffff"
       "f"
       "ffffffffffffffffffffffffff",
       "304282791023b73128d277bdcb5c7746ef2eac08dde9f2983379cb8e5ef0517f"},
      {"0000000000000000000000000000000000000000000000000000000000000080fffffffffffffffffffffffffffffffffffff"
       "f"
       "ffffffffffffffffffffffff7f",
       "304282791023b73128d277bdcb5c7746ef2eac08dde9f2983379cb8e5ef0517f"},
      {"00000000000000000000000000000000000000000000000000000000000000001200000000000000000000000000000000000"
       "0"
       "00000000000000000000000080",
       "304282791023b73128d277bdcb5c7746ef2eac08dde9f2983379cb8e5ef0517f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_hex(Point::from_uniform_bytes(hex64(c.in)).compress()), c.out) << c.in;
  }
}

TEST(Ristretto, FieldConstantsSatisfyTheirDefinitions) {
  using namespace quillmere::crypto::detail;
  const Fe minus_one = fe_neg(kFeOne);
  EXPECT_EQ(fe_eq(fe_square(kSqrtM1), minus_one), 1u);
  // d·121666 = -121665
  EXPECT_EQ(fe_eq(fe_mul(kD, Fe{{121666, 0, 0, 0, 0}}), fe_neg(Fe{{121665, 0, 0, 0, 0}})), 1u);
  EXPECT_EQ(fe_eq(kD2, fe_add(kD, kD)), 1u);
  EXPECT_EQ(fe_eq(fe_square(kSqrtAdMinusOne), fe_sub(minus_one, kD)), 1u);  // a·d - 1 with a = -1
  EXPECT_EQ(fe_eq(fe_mul(fe_square(kInvSqrtAMinusD), fe_sub(minus_one, kD)), kFeOne), 1u);
  EXPECT_EQ(fe_eq(kOneMinusDSq, fe_sub(kFeOne, fe_square(kD))), 1u);
  EXPECT_EQ(fe_eq(kDMinusOneSq, fe_square(fe_sub(kD, kFeOne))), 1u);
  const Fe x =
      fe_from_bytes(hex32("e882b131016b52c1d3337080187cf768423efccbb517bb495ab812c4160ff44e").data());
  EXPECT_EQ(fe_eq(fe_mul(x, fe_invert(x)), kFeOne), 1u);
  EXPECT_EQ(fe_is_zero(fe_invert(kFeZero)), 1u);
}

TEST(Ristretto, EncodingAndEqualityIgnoreTheFourTorsion) {
  // P and P + T for a point T of order dividing 4 are one group element: the
  // encoding must not depend on which of the four representatives arithmetic left.
  using namespace quillmere::crypto::detail;
  const auto torsion = four_torsion();
  for (const char* h : {kMultiplesOfBase[1], kMultiplesOfBase[7], kMultiplesOfBase[0]}) {
    EdwardsPoint p;
    ASSERT_TRUE(ristretto_decode(hex32(h).data(), p));
    for (const auto& t : torsion) {
      const EdwardsPoint q = add(p, t);
      Bytes32 enc;
      ristretto_encode(enc.data(), q);
      EXPECT_EQ(to_hex(enc), h);
      EXPECT_EQ(ristretto_eq(p, q), 1u);
      EXPECT_EQ(ristretto_is_identity(sub(q, p)), 1u);
    }
  }
}

// ---- Differential tests against libsodium ----

TEST(RistrettoVsSodium, GroupOperationsAgree) {
  ensure_sodium();
  Rng rng(1);
  for (int i = 0; i < 200; ++i) {
    const auto h1 = rng.bytes<64>(), h2 = rng.bytes<64>();
    Bytes32 a_sodium, b_sodium;
    crypto_core_ristretto255_from_hash(a_sodium.data(), h1.data());
    crypto_core_ristretto255_from_hash(b_sodium.data(), h2.data());
    const Point a = Point::from_uniform_bytes(h1), b = Point::from_uniform_bytes(h2);
    ASSERT_EQ(a.compress(), a_sodium);
    ASSERT_EQ(b.compress(), b_sodium);

    Bytes32 want;
    crypto_core_ristretto255_add(want.data(), a_sodium.data(), b_sodium.data());
    EXPECT_EQ((a + b).compress(), want);
    crypto_core_ristretto255_sub(want.data(), a_sodium.data(), b_sodium.data());
    EXPECT_EQ((a - b).compress(), want);

    const Scalar s = rng.scalar();
    EXPECT_EQ((s * a).compress(), sodium_scalarmult(s, a_sodium));
    Bytes32 base_mult{};
    if (crypto_scalarmult_ristretto255_base(base_mult.data(), s.to_bytes().data()) != 0) base_mult.fill(0);
    EXPECT_EQ(Point::mul_base(s).compress(), base_mult);

    const auto back = decompress32(a_sodium);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, a);
    EXPECT_EQ((-a + a).compress(), Bytes32{});
  }
}

TEST(RistrettoVsSodium, DecompressOfRandomBytesAgreesExceptForBit255) {
  ensure_sodium();
  Rng rng(2);
  int accepted = 0;
  for (int i = 0; i < 600; ++i) {
    Bytes32 b = rng.bytes<32>();
    if (i % 3 == 0) {  // valid encodings too, not only noise
      b = Point::from_uniform_bytes(rng.bytes<64>()).compress();
      if (i % 2 == 0) b[31] |= 0x80;
    }
    const bool sodium_ok = crypto_core_ristretto255_is_valid_point(b.data()) == 1;
    const bool ours = decompress32(b).has_value();
    // libsodium also takes a set bit 255 as a second encoding; canonical means clear.
    EXPECT_EQ(ours, sodium_ok && (b[31] & 0x80) == 0) << to_hex(b);
    if (ours) {
      ++accepted;
      EXPECT_EQ(decompress32(b)->compress(), b);
    }
  }
  EXPECT_GT(accepted, 50);
}

TEST(RistrettoVsSodium, ScalarArithmeticAgrees) {
  ensure_sodium();
  Rng rng(3);
  for (int i = 0; i < 300; ++i) {
    const auto wa = rng.bytes<64>(), wb = rng.bytes<64>();
    Bytes32 a_s, b_s, want;
    crypto_core_ristretto255_scalar_reduce(a_s.data(), wa.data());
    crypto_core_ristretto255_scalar_reduce(b_s.data(), wb.data());
    const Scalar a = Scalar::from_bytes_wide(wa), b = Scalar::from_bytes_wide(wb);
    ASSERT_EQ(a.to_bytes(), a_s);
    ASSERT_EQ(b.to_bytes(), b_s);
    crypto_core_ristretto255_scalar_add(want.data(), a_s.data(), b_s.data());
    EXPECT_EQ((a + b).to_bytes(), want);
    crypto_core_ristretto255_scalar_sub(want.data(), a_s.data(), b_s.data());
    EXPECT_EQ((a - b).to_bytes(), want);
    crypto_core_ristretto255_scalar_mul(want.data(), a_s.data(), b_s.data());
    EXPECT_EQ((a * b).to_bytes(), want);
    crypto_core_ristretto255_scalar_negate(want.data(), a_s.data());
    EXPECT_EQ((-a).to_bytes(), want);
    ASSERT_EQ(crypto_core_ristretto255_scalar_invert(want.data(), a_s.data()), 0);
    EXPECT_EQ(a.invert().to_bytes(), want);
  }
}

// ---- Scalars ----

TEST(Scalar, CanonicalDecodingStopsAtTheOrder) {
  const Bytes32 order = hex32("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
  Bytes32 below = order, above = order, top = order;
  below[0] -= 1;
  above[0] += 1;
  top[31] = 0x80;
  Bytes32 all_ones;
  all_ones.fill(0xff);
  EXPECT_TRUE(canonical32(below).has_value());
  EXPECT_FALSE(canonical32(order).has_value());
  EXPECT_FALSE(canonical32(above).has_value());
  EXPECT_FALSE(canonical32(top).has_value());
  EXPECT_FALSE(canonical32(all_ones).has_value());
  // ℓ - 1 is -1.
  EXPECT_EQ(*canonical32(below), -Scalar::from_u64(1));
  EXPECT_FALSE(Scalar::from_canonical_bytes(quillmere::types::ByteView(below.data(), 31)).has_value());
}

TEST(Scalar, WideReductionEdges) {
  std::array<std::uint8_t, 64> wide{};
  EXPECT_TRUE(Scalar::from_bytes_wide(wide).is_zero());
  wide.fill(0xff);  // 2^512 - 1
  Bytes32 want;
  crypto_core_ristretto255_scalar_reduce(want.data(), wide.data());
  EXPECT_EQ(Scalar::from_bytes_wide(wide).to_bytes(), want);
  // ℓ itself, written wide, reduces to zero.
  wide.fill(0);
  const Bytes32 order = hex32("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
  std::copy(order.begin(), order.end(), wide.begin());
  EXPECT_TRUE(Scalar::from_bytes_wide(wide).is_zero());
}

TEST(Scalar, InverseOfZeroIsZeroAndBatchInversionKeepsZeros) {
  EXPECT_TRUE(Scalar{}.invert().is_zero());
  Rng rng(4);
  std::vector<Scalar> xs = {rng.scalar(),        Scalar{}, rng.scalar(),
                            Scalar::from_u64(1), Scalar{}, rng.scalar()};
  std::vector<Scalar> want;
  for (const auto& x : xs) want.push_back(x.invert());
  Scalar::batch_invert(xs);
  for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_EQ(xs[i], want[i]) << i;
  std::vector<Scalar> none;
  Scalar::batch_invert(none);
}

// ---- Multiscalar multiplication ----

TEST(MultiscalarMul, BothFormsEqualTheNaiveSum) {
  Rng rng(5);
  // Sizes either side of the Straus/Pippenger switch and through each window width.
  for (std::size_t n : {0u, 1u, 2u, 7u, 64u, 111u, 112u, 300u, 600u, 1000u}) {
    SCOPED_TRACE(n);
    std::vector<Scalar> scalars;
    std::vector<Point> points;
    for (std::size_t i = 0; i < n; ++i) {
      scalars.push_back(rng.scalar());
      points.push_back(rng.point());
    }
    if (n >= 7) {  // the awkward inputs: zero and -1 scalars, identity and repeated points
      scalars[1] = Scalar{};
      scalars[2] = -Scalar::from_u64(1);
      points[3] = Point::identity();
      points[4] = points[5];
      points[6] = -points[5];
    }
    Point naive;
    for (std::size_t i = 0; i < n; ++i) naive += scalars[i] * points[i];
    EXPECT_EQ(Point::multiscalar_mul(scalars, points).compress(), naive.compress());
    EXPECT_EQ(Point::vartime_multiscalar_mul(scalars, points).compress(), naive.compress());
  }
}

TEST(MultiscalarMul, UsesTheShorterOfTheTwoLists) {
  Rng rng(6);
  const std::vector<Scalar> scalars = {rng.scalar(), rng.scalar(), rng.scalar()};
  const std::vector<Point> points = {rng.point(), rng.point()};
  const Point want = scalars[0] * points[0] + scalars[1] * points[1];
  EXPECT_EQ(Point::multiscalar_mul(scalars, points), want);
  EXPECT_EQ(Point::vartime_multiscalar_mul(scalars, points), want);
}

TEST(FixedBase, AgreesWithVariableBaseMultiplication) {
  Rng rng(7);
  const Point h = rng.point();
  const FixedBase table(h);
  EXPECT_EQ(table.point(), h);
  EXPECT_TRUE(table.mul(Scalar{}).is_identity());
  for (int i = 0; i < 20; ++i) {
    const Scalar s = i == 0 ? -Scalar::from_u64(1) : rng.scalar();
    EXPECT_EQ(table.mul(s).compress(), (s * h).compress());
  }
}

TEST(Point, EqualityAndIdentityIgnoreTheRepresentation) {
  Rng rng(8);
  const Point a = rng.point(), b = rng.point();
  EXPECT_EQ(a + b - b, a);
  EXPECT_NE(a, b);
  EXPECT_TRUE((a - a).is_identity());
  EXPECT_TRUE(Point{}.is_identity());
  EXPECT_FALSE(a.is_identity());
  EXPECT_EQ(Point::identity().compress(), Bytes32{});
  EXPECT_EQ(Scalar::from_u64(2) * a, a + a);
}

}  // namespace
