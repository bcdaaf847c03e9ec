#include "quillmere-crypto/group_batch.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "quillmere-crypto/random.hpp"
#include "quillmere-crypto/test_ristretto.hpp"
#include "types/bytes.hpp"

using namespace quillmere::crypto;
using namespace quillmere::crypto::testing;

namespace quillmere::crypto::detail {
// How the path reads in test names and failure messages.
void PrintTo(BatchPath path, std::ostream* os) {
  *os << (path == BatchPath::serial ? "serial" : path == BatchPath::avx2 ? "avx2" : "ifma");
}
}  // namespace quillmere::crypto::detail

using quillmere::types::to_hex;

namespace {

// Encodings the decoder must refuse, one of each kind (RFC 9496, Appendix A):
// non-canonical, negative, non-square, negative xy, s = -1, and bit 255 set.
const char* const kInvalidEncodings[] = {
    "00ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
    "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
    "0100000000000000000000000000000000000000000000000000000000000000",
    "26948d35ca62e643e26a83177332e6b6afeb9d08e4268b650f1f5bbd8d81d371",
    "3eb858e78f5a7254d8c9731174a94f76755fd3941c0ac93735c07ba14579630e",
    "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
    "e2f2ae0a6abc4e71a884a961c500515f58e30b6aa582dd8db6a65945e08d2df6",
};

// What the batch must equal: each encoding decompressed, multiplied and compressed alone.
std::optional<Bytes32> one_by_one(const Scalar& s, const Bytes32& encoding) {
  const auto p = Point::decompress(std::span<const std::uint8_t, 32>(encoding));
  if (!p) return std::nullopt;
  return (s * *p).compress();
}

using detail::BatchPath;

std::vector<std::optional<Bytes32>> batch_on(BatchPath path, const Scalar& s, const std::vector<Bytes32>& encodings) {
  std::vector<std::optional<Bytes32>> out(encodings.size(), Bytes32{});
  detail::mul_compress_batch_on(path, s, encodings, out);
  return out;
}

// A mixture of everything a page of candidates may hold, shuffled by the seed.
std::vector<Bytes32> mixed_encodings(Rng& rng, std::size_t n) {
  std::vector<Bytes32> out;
  for (std::size_t i = 0; i < n; ++i) {
    switch (rng.bytes<1>()[0] % 5) {
      case 0:
        out.push_back(Bytes32{});  // the identity
        break;
      case 1:
        out.push_back(hex32(kInvalidEncodings[rng.bytes<1>()[0] % std::size(kInvalidEncodings)]));
        break;
      case 2:
        out.push_back(rng.bytes<32>());  // mostly invalid, sometimes a point
        break;
      default:
        out.push_back(rng.point().compress());
    }
  }
  return out;
}

// Each case runs on every path this CPU has.
class MulCompressBatch : public ::testing::TestWithParam<BatchPath> {
 protected:
  void SetUp() override {
    if (!detail::batch_path_supported(GetParam())) GTEST_SKIP() << "this CPU lacks the path";
  }
  std::vector<std::optional<Bytes32>> batch(const Scalar& s, const std::vector<Bytes32>& encodings) {
    return batch_on(GetParam(), s, encodings);
  }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Paths, MulCompressBatch,
                         ::testing::Values(BatchPath::serial, BatchPath::avx2, BatchPath::ifma),
                         [](const ::testing::TestParamInfo<BatchPath>& info) {
                           return ::testing::PrintToString(info.param);
                         });

TEST(MulCompressBatchPaths, TheSerialPathIsAlwaysThereAndTheChosenOneRuns) {
  EXPECT_TRUE(detail::batch_path_supported(BatchPath::serial));
  EXPECT_TRUE(detail::batch_path_supported(detail::batch_path_selected()));
}

TEST_P(MulCompressBatch, MultiplesOfTheBaseMatchTheRfc) {
  const std::vector<Bytes32> base = {hex32(kMultiplesOfBase[1])};
  for (std::uint64_t k = 0; k < 16; ++k) {
    const auto out = batch(Scalar::from_u64(k), base);
    ASSERT_TRUE(out[0].has_value());
    EXPECT_EQ(to_hex(*out[0]), kMultiplesOfBase[k]) << k;
  }
  // Every multiple at once: 3·(k·B) = (3k)·B for the first five.
  std::vector<Bytes32> all;
  for (const char* h : kMultiplesOfBase) all.push_back(hex32(h));
  const auto tripled = batch(Scalar::from_u64(3), all);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(to_hex(tripled[k].value()), kMultiplesOfBase[3 * k]) << k;
}

TEST_P(MulCompressBatch, InvalidEncodingsGiveNothingAndSpoilNoOtherResult) {
  std::vector<Bytes32> encodings;
  for (const char* h : kInvalidEncodings) {
    encodings.push_back(hex32(h));
    encodings.push_back(hex32(kMultiplesOfBase[2]));
  }
  const auto out = batch(Scalar::from_u64(5), encodings);
  for (std::size_t i = 0; i < out.size(); i += 2) {
    EXPECT_FALSE(out[i].has_value()) << to_hex(encodings[i]);
    ASSERT_TRUE(out[i + 1].has_value());
    EXPECT_EQ(to_hex(*out[i + 1]), kMultiplesOfBase[10]);
  }
}

TEST_P(MulCompressBatch, AgreesWithOneByOneAndLibsodiumOnMixedBatches) {
  ensure_sodium();
  Rng rng(41);
  const Scalar minus_one = -Scalar::from_u64(1);
  // Sizes around the internal chunk of 64, and scalars at the edges.
  const std::size_t sizes[] = {0, 1, 2, 63, 64, 65, 150};
  for (std::size_t round = 0; round < std::size(sizes); ++round) {
    const Scalar scalars[] = {rng.scalar(), Scalar{}, Scalar::from_u64(1), minus_one};
    const std::vector<Bytes32> encodings = mixed_encodings(rng, sizes[round]);
    for (const Scalar& s : scalars) {
      const auto out = batch(s, encodings);
      ASSERT_EQ(out.size(), encodings.size());
      for (std::size_t i = 0; i < encodings.size(); ++i) {
        SCOPED_TRACE(to_hex(encodings[i]));
        const auto want = one_by_one(s, encodings[i]);
        ASSERT_EQ(out[i].has_value(), want.has_value());
        if (!want) continue;
        EXPECT_EQ(*out[i], *want);
        EXPECT_EQ(*out[i], sodium_scalarmult(s, encodings[i]));
      }
    }
  }
}

// Every batch size up to past two chunks, so that every count of filled lanes
// and every lane position meets every kind of encoding, against the serial path.
TEST_P(MulCompressBatch, AgreesWithTheSerialPathAtEverySize) {
  Rng rng(43);
  for (std::size_t n = 0; n <= 130; ++n) {
    const Scalar s = rng.scalar();
    const std::vector<Bytes32> encodings = mixed_encodings(rng, n);
    const auto want = batch_on(BatchPath::serial, s, encodings);
    const auto out = batch(s, encodings);
    ASSERT_EQ(out, want) << n;
  }
}

// One invalid encoding of each kind in every lane of a full vector, the others
// valid: the invalid lane gives nothing and its neighbours are untouched.
TEST_P(MulCompressBatch, EachLaneRejectsOnItsOwn) {
  const Scalar s = Scalar::from_u64(7);
  for (const char* bad : kInvalidEncodings) {
    for (std::size_t lane = 0; lane < 8; ++lane) {
      std::vector<Bytes32> encodings;
      for (std::size_t i = 0; i < 8; ++i) encodings.push_back(hex32(kMultiplesOfBase[i % 2 + 1]));
      encodings[lane] = hex32(bad);
      const auto out = batch(s, encodings);
      for (std::size_t i = 0; i < 8; ++i) {
        if (i == lane) {
          EXPECT_FALSE(out[i].has_value()) << bad << " in lane " << lane;
        } else {
          ASSERT_TRUE(out[i].has_value()) << bad << " in lane " << lane;
          EXPECT_EQ(to_hex(*out[i]), kMultiplesOfBase[7 * (i % 2 + 1)]);
        }
      }
    }
  }
}

TEST(DoubleAndEncodeBatch, EqualsEncodingTheDoubleForEveryRepresentative) {
  // Arithmetic leaves a point as any of four representatives (P plus a point of
  // order dividing 4) and with any Z; each must encode as 2P does.
  using namespace quillmere::crypto::detail;
  const auto torsion = four_torsion();
  Rng rng(42);
  std::vector<EdwardsPoint> points;
  for (const auto& t : torsion) points.push_back(t);  // 2P is the identity
  for (int i = 0; i < 40; ++i) {
    EdwardsPoint p, q;
    ASSERT_TRUE(ristretto_decode(rng.point().compress().data(), p));
    ASSERT_TRUE(ristretto_decode(rng.point().compress().data(), q));
    const EdwardsPoint projective = add(p, q);  // Z no longer 1
    for (const auto& t : torsion) points.push_back(add(projective, t));
  }
  std::vector<Bytes32> out(points.size());
  double_and_encode_batch(points.data(), out.data(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    Bytes32 want;
    ristretto_encode(want.data(), dbl_extended(points[i]));
    EXPECT_EQ(to_hex(out[i]), to_hex(want)) << i;
  }
}
