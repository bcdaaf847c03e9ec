// Multiscalar multiplication: Σ scalars[i]·points[i].

#include <algorithm>
#include <array>
#include <vector>

#include <sodium.h>

#include "quillmere-crypto/backend/vector.hpp"
#include "quillmere-crypto/group.hpp"

namespace quillmere::crypto {

namespace {

using detail::AffineNiels;
using detail::EdwardsPoint;
using detail::ProjectiveNiels;
using detail::ProjectivePoint;

// Odd multiples P, 3P, ..., 15P for width-5 NAF digits.
constexpr int kNafWidth = 5;

void odd_multiples(const EdwardsPoint& p, EdwardsPoint out[8]) {
  const ProjectiveNiels p2 = detail::to_niels(detail::dbl_extended(p));
  out[0] = p;
  for (int i = 1; i < 8; ++i) out[i] = detail::to_extended(detail::add(out[i - 1], p2));
}

// tables[8i + j] = (2j+1)·P_i.
EdwardsPoint straus_rounds(const std::vector<ProjectiveNiels>& tables,
                           const std::vector<std::array<std::int8_t, 256>>& nafs, int top) {
  EdwardsPoint acc;
  if (top < 0) return acc;
  ProjectivePoint r = detail::to_projective(acc);
  for (int k = top;; --k) {
    detail::CompletedPoint t = detail::dbl(r);
    for (std::size_t i = 0; i < nafs.size(); ++i) {
      const std::int8_t d = nafs[i][static_cast<std::size_t>(k)];
      if (d > 0) {
        t = detail::add(detail::to_extended(t), tables[8 * i + static_cast<std::size_t>(d / 2)]);
      } else if (d < 0) {
        t = detail::sub(detail::to_extended(t), tables[8 * i + static_cast<std::size_t>(-d / 2)]);
      }
    }
    if (k == 0) return detail::to_extended(t);
    r = detail::to_projective(t);
  }
}

// Straus with width-5 NAF: one shared doubling chain, an addition per non-zero digit.
EdwardsPoint straus_vartime(std::span<const Scalar> scalars, std::span<const EdwardsPoint> points) {
  const std::size_t n = points.size();
  std::vector<std::array<std::int8_t, 256>> nafs(n);
  int top = -1;
  for (std::size_t i = 0; i < n; ++i) {
    detail::naf_digits(scalars[i].to_bytes().data(), kNafWidth, nafs[i].data());
    for (int k = 255; k > top; --k) {
      if (nafs[i][static_cast<std::size_t>(k)] != 0) {
        top = k;
        break;
      }
    }
  }
  if (const auto* v = detail::vector_ops()) return v->straus_vartime(points.data(), nafs.data(), n);
  std::vector<EdwardsPoint> multiples(8 * n);
  for (std::size_t i = 0; i < n; ++i) odd_multiples(points[i], &multiples[8 * i]);
  // Affine table entries (one shared inversion) measured no faster here.
  std::vector<ProjectiveNiels> tables(8 * n);
  for (std::size_t i = 0; i < 8 * n; ++i) tables[i] = detail::to_niels(multiples[i]);
  return straus_rounds(tables, nafs, top);
}

// Signed radix-2^w digits of a scalar below 2^253: digits[j] in [-2^(w-1), 2^(w-1)).
void radix_digits(const std::uint8_t s[32], int w, std::int8_t* digits, int count) {
  std::uint64_t x[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i < 32; ++i) x[i / 8] |= static_cast<std::uint64_t>(s[i]) << (8 * (i % 8));
  const std::uint64_t radix = std::uint64_t{1} << w;
  const std::uint64_t mask = radix - 1;
  std::uint64_t carry = 0;
  for (int j = 0; j < count; ++j) {
    const int pos = j * w, idx = pos / 64, bit = pos % 64;
    std::uint64_t bits = x[idx] >> bit;
    if (bit + w > 64 && idx < 4) bits |= x[idx + 1] << (64 - bit);
    const std::uint64_t coef = carry + (bits & mask);
    carry = (coef + radix / 2) >> w;
    digits[j] =
        static_cast<std::int8_t>(static_cast<std::int64_t>(coef) - static_cast<std::int64_t>(carry << w));
  }
}

// A window costs about 7n field multiplications for the points and 18·2^(w-1) for
// the bucket sums; these bounds keep the total near its minimum.
int pippenger_window(std::size_t n) {
  if (n < 190) return 5;
  if (n < 500) return 6;
  if (n < 1000) return 7;
  return 8;
}

// Pippenger's bucket method: per window, every point lands in the bucket of its
// digit, and the buckets are summed with weights by a running sum.
EdwardsPoint pippenger_vartime(std::span<const Scalar> scalars, std::span<const EdwardsPoint> points) {
  const std::size_t n = points.size();
  const int w = pippenger_window(n);
  // Scalars are below 2^253, so the top window absorbs the last carry.
  const int windows = (256 + w - 1) / w;
  const std::size_t buckets_per_window = std::size_t{1} << (w - 1);

  std::vector<std::int8_t> digits(n * static_cast<std::size_t>(windows));
  for (std::size_t i = 0; i < n; ++i)
    radix_digits(scalars[i].to_bytes().data(), w, &digits[i * static_cast<std::size_t>(windows)], windows);
  if (const auto* v = detail::vector_ops())
    return v->pippenger_vartime(points.data(), digits.data(), n, w, windows);
  std::vector<AffineNiels> affine(n);
  detail::batch_to_affine_niels(points.data(), affine.data(), n);

  std::vector<EdwardsPoint> buckets(buckets_per_window);
  EdwardsPoint total;
  for (int j = windows - 1; j >= 0; --j) {
    if (j != windows - 1) total = detail::mul_by_pow2(total, w);
    std::fill(buckets.begin(), buckets.end(), EdwardsPoint{});
    for (std::size_t i = 0; i < n; ++i) {
      const std::int8_t d = digits[i * static_cast<std::size_t>(windows) + static_cast<std::size_t>(j)];
      if (d > 0) {
        auto& b = buckets[static_cast<std::size_t>(d - 1)];
        b = detail::to_extended(detail::add(b, affine[i]));
      } else if (d < 0) {
        auto& b = buckets[static_cast<std::size_t>(-d - 1)];
        b = detail::to_extended(detail::sub(b, affine[i]));
      }
    }
    // Σ (b+1)·bucket[b] as a sum of suffix sums.
    EdwardsPoint running = buckets.back();
    EdwardsPoint sum = running;
    for (std::size_t b = buckets_per_window - 1; b-- > 0;) {
      running = detail::add(running, buckets[b]);
      sum = detail::add(sum, running);
    }
    total = detail::add(total, sum);
  }
  return total;
}

// Below this many points Straus beats Pippenger (measured with the group benchmarks):
// on the serial backend, and on the vector ones, whose bucket additions gain more.
constexpr std::size_t kPippengerThreshold = 112;
constexpr std::size_t kVectorPippengerThreshold = 64;
constexpr std::size_t kAffineCtTablesFrom = 8;

}  // namespace

Point Point::multiscalar_mul(std::span<const Scalar> scalars, std::span<const Point> points) {
  // Straus with signed radix-16 digits and constant-time table selection: the
  // scalars may be secret. The points are public, so their tables may be made
  // affine with one shared inversion, which pays off from a handful of points on.
  const std::size_t n = std::min(scalars.size(), points.size());
  if (n == 0) return identity();
  std::vector<std::array<std::int8_t, 64>> digits(n);
  for (std::size_t i = 0; i < n; ++i) detail::radix16_digits(scalars[i].to_bytes().data(), digits[i].data());
  EdwardsPoint acc;
  if (const auto* v = detail::vector_ops()) {
    std::vector<EdwardsPoint> ps(n);
    for (std::size_t i = 0; i < n; ++i) ps[i] = points[i].p_;
    acc = v->multiscalar_mul(ps.data(), digits.data(), n);
  } else if (n < kAffineCtTablesFrom) {
    std::vector<std::array<ProjectiveNiels, 8>> tables(n);
    for (std::size_t i = 0; i < n; ++i) detail::multiples_table(points[i].p_, tables[i].data());
    for (int k = 63; k >= 0; --k) {
      if (k != 63) acc = detail::mul_by_pow2(acc, 4);
      for (std::size_t i = 0; i < n; ++i) {
        const ProjectiveNiels e =
            detail::select_niels(tables[i].data(), digits[i][static_cast<std::size_t>(k)]);
        acc = detail::to_extended(detail::add(acc, e));
      }
    }
  } else {
    std::vector<EdwardsPoint> multiples(8 * n);
    for (std::size_t i = 0; i < n; ++i) {
      const ProjectiveNiels p = detail::to_niels(points[i].p_);
      multiples[8 * i] = points[i].p_;
      for (std::size_t j = 1; j < 8; ++j)
        multiples[8 * i + j] = detail::to_extended(detail::add(multiples[8 * i + j - 1], p));
    }
    std::vector<AffineNiels> tables(8 * n);
    detail::batch_to_affine_niels(multiples.data(), tables.data(), 8 * n);
    for (int k = 63; k >= 0; --k) {
      if (k != 63) acc = detail::mul_by_pow2(acc, 4);
      for (std::size_t i = 0; i < n; ++i) {
        const AffineNiels e = detail::select_affine(&tables[8 * i], digits[i][static_cast<std::size_t>(k)]);
        acc = detail::to_extended(detail::add(acc, e));
      }
    }
  }
  for (auto& d : digits) sodium_memzero(d.data(), d.size());
  return Point(acc);
}

Point Point::vartime_multiscalar_mul(std::span<const Scalar> scalars, std::span<const Point> points) {
  const std::size_t n = std::min(scalars.size(), points.size());
  if (n == 0) return identity();
  std::vector<EdwardsPoint> ps(n);
  for (std::size_t i = 0; i < n; ++i) ps[i] = points[i].p_;
  const std::size_t threshold =
      detail::vector_ops() != nullptr ? kVectorPippengerThreshold : kPippengerThreshold;
  if (n < threshold) return Point(straus_vartime(scalars.first(n), ps));
  return Point(pippenger_vartime(scalars.first(n), ps));
}

}  // namespace quillmere::crypto
