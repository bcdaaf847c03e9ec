// The products over fixed points that take secret scalars or choices.

#include <array>
#include <vector>

#include "quillmere-crypto/ct/ct_check.hpp"
#include "quillmere-crypto/group.hpp"

using namespace quillmere::crypto;

QM_CT_CASE(precomputed_msm) {
  std::vector<Point> points;
  std::vector<Scalar> scalars;
  for (int i = 0; i < 5; ++i) {
    points.push_back(Point::mul_base(Scalar::random()));
    scalars.push_back(Scalar::random());
  }
  const PrecomputedMsm msm(points);
  const std::vector<Scalar> kept = scalars;
  for (Scalar& s : scalars) ct::secret(s);
  Bytes32 got = msm.mul(scalars).compress();
  ct::declassify(got);
  QM_CT_EXPECT(got == Point::multiscalar_mul(kept, points).compress());
}

QM_CT_CASE(conditional_select) {
  const Point a = Point::mul_base(Scalar::random()), b = Point::mul_base(Scalar::random());
  std::array<std::uint8_t, 2> choices = {0, 1};
  ct::secret(choices);
  Bytes32 first = Point::conditional_select(a, b, choices[0]).compress();
  Bytes32 second = Point::conditional_select(a, b, choices[1]).compress();
  ct::declassify(first);
  ct::declassify(second);
  QM_CT_EXPECT(first == a.compress());
  QM_CT_EXPECT(second == b.compress());
}
