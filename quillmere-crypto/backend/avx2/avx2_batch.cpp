// Four candidates at once with AVX2, for CPUs without IFMA: a field element of
// four points is ten 256-bit vectors, limb k of point i in 64-bit lane i, in
// radix 2^25.5 (limbs of 26 and 25 bits alternately), so that vpmuludq's 32×32-bit
// products and their sums fit each lane.
//
// As with the IFMA lanes, AVX2 is enabled by the target attribute on each function
// here, never by flags on the file.
#include "quillmere-crypto/backend/batch_lanes.hpp"

#if QM_HAVE_X86_BACKENDS

#include <immintrin.h>

#include <cstring>

#define QM_AVX2 __attribute__((target("avx2"), always_inline)) inline
#define QM_AVX2_OUTLINE __attribute__((target("avx2")))

namespace quillmere::crypto::detail {
namespace {

using V = __m256i;

// Candidates per vector: one per 64-bit lane.
constexpr std::size_t kLanes = 4;

constexpr std::uint64_t kLow26 = (std::uint64_t{1} << 26) - 1;
constexpr std::uint64_t kLow25 = (std::uint64_t{1} << 25) - 1;

constexpr int width(int limb) {
  return limb % 2 == 0 ? 26 : 25;
}

// Invariant between operations: every limb below 2^27, so that 19 times a limb
// stays within the 32 bits vpmuludq reads.
struct F4 {
  V l[10];
};

QM_AVX2 V splat(std::uint64_t x) {
  return _mm256_set1_epi64x(static_cast<long long>(x));
}

QM_AVX2 V add64(V a, V b) {
  return _mm256_add_epi64(a, b);
}

// Shifts by the vector extension, as in the IFMA lanes.
QM_AVX2 V shl(V x, int n) {
  return reinterpret_cast<V>(reinterpret_cast<__v4du>(x) << n);
}

QM_AVX2 V shr(V x, int n) {
  return reinterpret_cast<V>(reinterpret_cast<__v4du>(x) >> n);
}

QM_AVX2 V low_bits(V x, int limb) {
  return _mm256_and_si256(x, splat(width(limb) == 26 ? kLow26 : kLow25));
}

QM_AVX2 V times19(V x) {
  return add64(add64(shl(x, 4), shl(x, 1)), x);
}

QM_AVX2 F4 splat(const Fe& a) {
  F4 r;
  for (int k = 0; k < 5; ++k) {
    r.l[2 * k] = splat(a.v[k] & kLow26);
    r.l[2 * k + 1] = splat(a.v[k] >> 26);
  }
  return r;
}

// Every limb's carry moved up at once: limbs below 2^64 - 2^42 come out below
// 2^26 + 2^39, and limbs below 2^40 come out below 2^26 + 19·2^15.
QM_AVX2 F4 carry(const F4& a) {
  F4 r;
  V c[10];
  for (int k = 0; k < 10; ++k) c[k] = shr(a.l[k], width(k));
  r.l[0] = add64(low_bits(a.l[0], 0), times19(c[9]));
  for (int k = 1; k < 10; ++k) r.l[k] = add64(low_bits(a.l[k], k), c[k - 1]);
  return r;
}

QM_AVX2 F4 add(const F4& a, const F4& b) {
  F4 r;
  for (int k = 0; k < 10; ++k) r.l[k] = add64(a.l[k], b.l[k]);
  return carry(r);
}

// a - b as (a + 4p) - b: never negative for limbs below 2^27.
QM_AVX2 F4 sub(const F4& a, const F4& b) {
  F4 r;
  r.l[0] = _mm256_sub_epi64(add64(a.l[0], splat(0xfffffb4)), b.l[0]);
  for (int k = 1; k < 10; ++k)
    r.l[k] = _mm256_sub_epi64(add64(a.l[k], splat(width(k) == 26 ? 0xffffffc : 0x7fffffc)), b.l[k]);
  return carry(r);
}

QM_AVX2 F4 neg(const F4& a) {
  return sub(splat(kFeZero), a);
}

// Columns of 32×32-bit products: a product of limbs i and j weighs 2^(25.5(i+j))
// times 2 when both are odd, and past limb 9 wraps around times 19.
QM_AVX2 F4 mul(const F4& f, const F4& g) {
  V g19[10], f2[10];
  for (int k = 0; k < 10; ++k) {
    g19[k] = _mm256_mul_epu32(g.l[k], splat(19));
    f2[k] = k % 2 == 1 ? add64(f.l[k], f.l[k]) : f.l[k];
  }
  F4 h;
  for (int k = 0; k < 10; ++k) h.l[k] = _mm256_setzero_si256();
#pragma GCC unroll 10
  for (int i = 0; i < 10; ++i) {
#pragma GCC unroll 10
    for (int j = 0; j < 10; ++j) {
      const V fi = (i % 2 == 1 && j % 2 == 1) ? f2[i] : f.l[i];
      const V gj = i + j >= 10 ? g19[j] : g.l[j];
      h.l[(i + j) % 10] = add64(h.l[(i + j) % 10], _mm256_mul_epu32(fi, gj));
    }
  }
  return carry(carry(h));
}

// The cross products are computed once and counted twice.
QM_AVX2 F4 square(const F4& f) {
  V f2[10], f4[10], f19[10];
  for (int k = 0; k < 10; ++k) {
    f2[k] = add64(f.l[k], f.l[k]);
    f4[k] = add64(f2[k], f2[k]);
    f19[k] = _mm256_mul_epu32(f.l[k], splat(19));
  }
  F4 h;
  for (int k = 0; k < 10; ++k) h.l[k] = _mm256_setzero_si256();
#pragma GCC unroll 10
  for (int i = 0; i < 10; ++i) {
#pragma GCC unroll 10
    for (int j = i; j < 10; ++j) {
      const bool both_odd = i % 2 == 1 && j % 2 == 1;
      const V fi = i == j ? (both_odd ? f2[i] : f.l[i]) : (both_odd ? f4[i] : f2[i]);
      const V fj = i + j >= 10 ? f19[j] : f.l[j];
      h.l[(i + j) % 10] = add64(h.l[(i + j) % 10], _mm256_mul_epu32(fi, fj));
    }
  }
  return carry(carry(h));
}

// The canonical value, every limb within its width.
QM_AVX2 F4 freeze(const F4& a) {
  F4 r = carry(a);  // below 2^255 + 2^45, under 2p
  // q = 1 exactly when the value is at least p, found by carrying value + 19.
  V q = shr(add64(r.l[0], splat(19)), 26);
  for (int k = 1; k < 10; ++k) q = shr(add64(r.l[k], q), width(k));
  r.l[0] = add64(r.l[0], times19(q));
  for (int k = 0; k < 9; ++k) {
    r.l[k + 1] = add64(r.l[k + 1], shr(r.l[k], width(k)));
    r.l[k] = low_bits(r.l[k], k);
  }
  r.l[9] = low_bits(r.l[9], 9);  // drops q·2^255
  return r;
}

using Mask = V;  // all ones in the lanes it holds

QM_AVX2 Mask is_zero(const F4& a) {
  const F4 r = freeze(a);
  V any = r.l[0];
  for (int k = 1; k < 10; ++k) any = _mm256_or_si256(any, r.l[k]);
  return _mm256_cmpeq_epi64(any, _mm256_setzero_si256());
}

QM_AVX2 Mask is_negative(const F4& a) {
  const V one = splat(1);
  return _mm256_cmpeq_epi64(_mm256_and_si256(freeze(a).l[0], one), one);
}

// b in the lanes of k, a elsewhere.
QM_AVX2 F4 blend(Mask k, const F4& a, const F4& b) {
  F4 r;
  for (int i = 0; i < 10; ++i) r.l[i] = _mm256_blendv_epi8(a.l[i], b.l[i], k);
  return r;
}

QM_AVX2 Mask mask_and(Mask a, Mask b) {
  return _mm256_and_si256(a, b);
}
QM_AVX2 Mask mask_andnot(Mask a, Mask b) {
  return _mm256_andnot_si256(b, a);
}
QM_AVX2 Mask mask_or(Mask a, Mask b) {
  return _mm256_or_si256(a, b);
}
QM_AVX2 Mask mask_of_bits(unsigned bits) {
  const auto lane = [bits](int i) { return -static_cast<long long>((bits >> i) & 1); };
  return _mm256_set_epi64x(lane(3), lane(2), lane(1), lane(0));
}
QM_AVX2 bool bit_of_mask(Mask m, std::size_t lane) {
  return ((_mm256_movemask_pd(_mm256_castsi256_pd(m)) >> lane) & 1) != 0;
}

// b where the secret m is all ones, else a, by masking only.
QM_AVX2 F4 select_secret(const F4& a, const F4& b, std::uint64_t m) {
  const V mask = splat(m);
  F4 r;
  for (int k = 0; k < 10; ++k)
    r.l[k] = _mm256_xor_si256(a.l[k], _mm256_and_si256(_mm256_xor_si256(a.l[k], b.l[k]), mask));
  return r;
}

QM_AVX2 F4 load(const Fe fe[kLanes]) {
  alignas(32) std::uint64_t limbs[10][kLanes];
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    for (int k = 0; k < 5; ++k) {
      limbs[2 * k][lane] = fe[lane].v[k] & kLow26;
      limbs[2 * k + 1][lane] = fe[lane].v[k] >> 26;
    }
  }
  F4 r;
  for (int k = 0; k < 10; ++k) r.l[k] = _mm256_load_si256(reinterpret_cast<const V*>(limbs[k]));
  return r;
}

QM_AVX2 void store(const F4& a, Fe fe[kLanes]) {
  alignas(32) std::uint64_t limbs[10][kLanes];
  for (int k = 0; k < 10; ++k) _mm256_store_si256(reinterpret_cast<V*>(limbs[k]), a.l[k]);
  for (std::size_t lane = 0; lane < kLanes; ++lane)
    for (int k = 0; k < 5; ++k) fe[lane].v[k] = limbs[2 * k][lane] + (limbs[2 * k + 1][lane] << 26);
}

using F = F4;
#define QM_LANES QM_AVX2
#define QM_LANES_OUTLINE QM_AVX2_OUTLINE
#include "quillmere-crypto/backend/batch_lanes.inc"
#undef QM_LANES
#undef QM_LANES_OUTLINE

}  // namespace

namespace avx2 {
const BatchLanes batch_lanes{kLanes, mul_lanes};
}

}  // namespace quillmere::crypto::detail

#endif  // QM_HAVE_X86_BACKENDS
