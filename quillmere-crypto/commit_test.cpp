#include "quillmere-crypto/commit.hpp"

#include <gtest/gtest.h>

#include "types/bytes.hpp"

using namespace quillmere::crypto;
using quillmere::types::to_hex;

TEST(Generators, GIsTheBasePointAndHIsTheConstructionsBlindingGenerator) {
  EXPECT_EQ(to_hex(commit::generator_g().compress()),
            "e2f2ae0a6abc4e71a884a961c500515f58e30b6aa582dd8db6a65945e08d2d76");
  EXPECT_EQ(to_hex(commit::generator_h().compress()),
            "8c9240b456a9e6dc65c377a1048d745f94a08cdb7f44cbcd7b46f34048871134");
}

TEST(Commitment, ZeroValueAndBlindIsTheIdentityEncoding) {
  EXPECT_EQ(Commitment::new_(0, Scalar{}), Bytes32{});
}

TEST(Commitment, IsValueTimesGPlusBlindTimesH) {
  const Scalar blind = Scalar::random();
  const std::uint64_t value = 123456789012345ULL;
  const Point expect = Scalar::from_u64(value) * commit::generator_g() + blind * commit::generator_h();
  EXPECT_EQ(Commitment::new_(value, blind), expect.compress());
  EXPECT_EQ(Commitment::new_(1, Scalar{}), commit::generator_g().compress());
  EXPECT_EQ(Commitment::new_(0, Scalar::from_u64(1)), commit::generator_h().compress());
  // The largest value is taken as the integer, not wrapped.
  const Point max = Scalar::from_u64(~0ULL) * commit::generator_g();
  EXPECT_EQ(Commitment::new_(~0ULL, Scalar{}), max.compress());
}
