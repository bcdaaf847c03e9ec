#include <gtest/gtest.h>

#include <vector>

#include "quillmere-crypto/group.hpp"

using namespace quillmere::crypto;

namespace {

Point random_point() {
  return Point::mul_base(Scalar::random());
}

std::vector<Point> random_points(std::size_t n) {
  std::vector<Point> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(random_point());
  return out;
}

// Scalars that stress the digit recoding: zero, one, the largest, and random.
std::vector<Scalar> mixed_scalars(std::size_t n) {
  std::vector<Scalar> out;
  for (std::size_t i = 0; i < n; ++i) {
    switch (i % 5) {
      case 0:
        out.push_back(Scalar{});
        break;
      case 1:
        out.push_back(Scalar::from_u64(1));
        break;
      case 2:
        out.push_back(-Scalar::from_u64(1));
        break;
      default:
        out.push_back(Scalar::random());
    }
  }
  return out;
}

std::vector<Scalar> concat(std::vector<Scalar> a, const std::vector<Scalar>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Point> concat(std::vector<Point> a, const std::vector<Point>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST(VartimePrecomputedMsm, MatchesTheGenericProduct) {
  const auto statics = random_points(23);
  const VartimePrecomputedMsm msm(statics);
  ASSERT_EQ(msm.size(), statics.size());
  const auto dynamics = random_points(7);

  struct Case {
    std::size_t n_dynamic;
    bool zero_statics;
  };
  for (const Case c : {Case{7, false}, Case{0, false}, Case{7, true}, Case{1, false}}) {
    const auto s = c.zero_statics ? std::vector<Scalar>(statics.size()) : mixed_scalars(statics.size());
    const auto d = mixed_scalars(c.n_dynamic);
    const std::vector<Point> dp(dynamics.begin(),
                                dynamics.begin() + static_cast<std::ptrdiff_t>(c.n_dynamic));
    const Point expect = Point::vartime_multiscalar_mul(concat(s, d), concat(statics, dp));
    EXPECT_EQ(msm.mul(s, d, dp), expect) << c.n_dynamic << " dynamic, zero statics " << c.zero_statics;
  }
}

TEST(VartimePrecomputedMsm, AllZeroIsTheIdentity) {
  const auto statics = random_points(3);
  const VartimePrecomputedMsm msm(statics);
  EXPECT_TRUE(msm.mul(std::vector<Scalar>(3), {}, {}).is_identity());
  EXPECT_TRUE(msm.mul({}, {}, {}).is_identity());
}

TEST(ConditionalSelect, PicksByChoice) {
  const Point a = random_point(), b = random_point();
  EXPECT_EQ(Point::conditional_select(a, b, 0), a);
  EXPECT_EQ(Point::conditional_select(a, b, 1), b);
  // The selected point computes on like the original.
  EXPECT_EQ(Point::conditional_select(a, b, 1) + a, b + a);
}

TEST(PrecomputedMsm, MatchesTheGenericProduct) {
  const auto points = random_points(19);
  const PrecomputedMsm msm(points);
  ASSERT_EQ(msm.size(), points.size());
  const auto scalars = mixed_scalars(points.size());
  EXPECT_EQ(msm.mul(scalars), Point::multiscalar_mul(scalars, points));
  EXPECT_TRUE(msm.mul(std::vector<Scalar>(points.size())).is_identity());
  EXPECT_TRUE(PrecomputedMsm({}).mul({}).is_identity());
}
