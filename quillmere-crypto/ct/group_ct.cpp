// Secret paths of the group layer: scalar arithmetic, the three constant-time
// multiplications and the compression of a point derived from a secret.

#include <array>
#include <vector>

#include "quillmere-crypto/ct/ct_check.hpp"
#include "quillmere-crypto/group.hpp"

using namespace quillmere::crypto;

namespace {

Point public_point(std::uint8_t tag) {
  std::array<std::uint8_t, 64> bytes{};
  bytes[0] = tag;
  bytes[40] = 0x5a;
  return Point::from_uniform_bytes(bytes);
}

}  // namespace

QM_CT_CASE(scalar_arithmetic) {
  std::array<std::uint8_t, 64> wide_a{}, wide_b{};
  for (std::size_t i = 0; i < 64; ++i) {
    wide_a[i] = static_cast<std::uint8_t>(7 * i + 1);
    wide_b[i] = static_cast<std::uint8_t>(0xff - 3 * i);
  }
  ct::secret(wide_a);
  ct::secret(wide_b);
  const Scalar a = Scalar::from_bytes_wide(wide_a);
  const Scalar b = Scalar::from_bytes_wide(wide_b);
  const Scalar neg = -a;
  Scalar sum = a + b, diff = a - b, prod = a * b, inv = a.invert();
  std::vector<Scalar> batch = {a, Scalar{}, b};
  Scalar::batch_invert(batch);
  bool inv_ok = inv * a == Scalar::from_u64(1);
  bool zero = (a + neg).is_zero();
  bool sum_ok = sum - diff == b + b;

  ct::declassify(sum);
  ct::declassify(diff);
  ct::declassify(prod);
  ct::declassify(batch[0]);
  ct::declassify(batch[1]);
  ct::declassify(batch[2]);
  ct::declassify(inv);
  ct::declassify(inv_ok);
  ct::declassify(zero);
  ct::declassify(sum_ok);
  QM_CT_EXPECT(inv_ok);
  QM_CT_EXPECT(zero);
  QM_CT_EXPECT(batch[0] == inv);
  QM_CT_EXPECT(batch[1].is_zero());
  QM_CT_EXPECT(sum_ok);
  QM_CT_EXPECT(!prod.is_zero());
}

QM_CT_CASE(variable_base_mul_and_compress) {
  Scalar s = Scalar::random();
  const Scalar kept = s;
  ct::secret(s);
  const Point p = public_point(1);
  const Point r = s * p;
  Bytes32 enc = r.compress();
  ct::declassify(enc);
  const Point check = kept * p;
  QM_CT_EXPECT(enc == check.compress());
}

QM_CT_CASE(fixed_base_mul) {
  Scalar s = Scalar::random();
  const Scalar kept = s;
  ct::secret(s);
  Bytes32 g = Point::mul_base(s).compress();
  const FixedBase h(public_point(2));
  Bytes32 hs = h.mul(s).compress();
  ct::declassify(g);
  ct::declassify(hs);
  QM_CT_EXPECT(g == (kept * Point::base()).compress());
  QM_CT_EXPECT(hs == (kept * h.point()).compress());
}

QM_CT_CASE(multiscalar_mul) {
  // Few points take projective tables, more take affine ones: both paths.
  for (std::uint8_t n : {3, 9}) {
    std::vector<Scalar> scalars, kept;
    std::vector<Point> points;
    for (std::uint8_t i = 0; i < n; ++i) {
      scalars.push_back(Scalar::random());
      points.push_back(public_point(static_cast<std::uint8_t>(10 + i)));
    }
    kept = scalars;
    for (auto& s : scalars) ct::secret(s);
    Bytes32 enc = Point::multiscalar_mul(scalars, points).compress();
    ct::declassify(enc);
    QM_CT_EXPECT(enc == Point::vartime_multiscalar_mul(kept, points).compress());
  }
}

QM_CT_CASE(secret_point_arithmetic) {
  // Sums and differences of secret-derived points, compared and compressed.
  Scalar x = Scalar::random(), y = Scalar::random();
  const Scalar kx = x, ky = y;
  ct::secret(x);
  ct::secret(y);
  const Point a = Point::mul_base(x), b = Point::mul_base(y);
  Bytes32 sum = (a + b).compress(), diff = (a - b).compress(), neg = (-a).compress();
  bool same = a + b - b == a;
  bool ident = (a - a).is_identity();
  ct::declassify(sum);
  ct::declassify(diff);
  ct::declassify(neg);
  ct::declassify(same);
  ct::declassify(ident);
  QM_CT_EXPECT(sum == Point::mul_base(kx + ky).compress());
  QM_CT_EXPECT(diff == Point::mul_base(kx - ky).compress());
  QM_CT_EXPECT(neg == Point::mul_base(-kx).compress());
  QM_CT_EXPECT(same);
  QM_CT_EXPECT(ident);
}
