#pragma once

// Four elements of GF(2^255 - 19) side by side, for the AVX2 backend. Include
// only from a file compiled for avx2 (see avx2_curve.cpp).
//
// AVX2 multiplies 32-bit halves of 64-bit lanes (vpmuludq), so an element has ten
// limbs of alternately 26 and 25 bits: value = Σ l[i]·2^ceil(25.5·i). Limb i of
// all four elements sits in one 256-bit vector. Every operation but add_sub_loose
// returns carried limbs (below 2^26 + 2^20 even, 2^25 + 2^20 odd); multiplication
// also accepts what add_sub_loose makes of two carried operands (below
// 2^27 + 2^26 + 2^20 even, 2^26 + 2^25 + 2^20 odd). Everything is constant time.

#include <immintrin.h>

#include <cstdint>

#include "quillmere-crypto/field25519.hpp"

namespace quillmere::crypto::detail::avx2 {

// The point formulas are a handful of these in a row; inlined, the lanes stay in
// registers (or at least on the stack) instead of passing through calls.
#define QM_LANES_INLINE inline __attribute__((always_inline))

inline constexpr int kLimbs = 10;

struct F4 {
  __m256i l[kLimbs];
};

// A set of lanes, as a mask of _mm256_blend_epi32 (two 32-bit halves per lane).
constexpr int lanes(bool l0, bool l1, bool l2, bool l3) {
  return (l0 ? 0x03 : 0) | (l1 ? 0x0c : 0) | (l2 ? 0x30 : 0) | (l3 ? 0xc0 : 0);
}

// Permutation of the four lanes: lane k of the result is lane sk of the input.
constexpr int pick(int s0, int s1, int s2, int s3) {
  return s0 | (s1 << 2) | (s2 << 4) | (s3 << 6);
}

constexpr int limb_bits(int i) {
  return i % 2 == 0 ? 26 : 25;
}

QM_LANES_INLINE __m256i limb_mask(int i) {
  return _mm256_set1_epi64x((std::int64_t{1} << limb_bits(i)) - 1);
}

// 19·x for any 64-bit lanes below 2^59.
QM_LANES_INLINE __m256i times19(__m256i x) {
  return _mm256_add_epi64(_mm256_add_epi64(_mm256_slli_epi64(x, 4), _mm256_slli_epi64(x, 1)), x);
}

// One round of parallel carries, for limbs below 2^40: out below 2^26 + 2^20.
QM_LANES_INLINE F4 carry(const __m256i in[kLimbs]) {
  __m256i c[kLimbs];
#pragma GCC unroll 10
  for (int i = 0; i < kLimbs; ++i) c[i] = _mm256_srli_epi64(in[i], limb_bits(i));
  F4 r;
  r.l[0] = _mm256_add_epi64(_mm256_and_si256(in[0], limb_mask(0)), times19(c[kLimbs - 1]));
#pragma GCC unroll 10
  for (int i = 1; i < kLimbs; ++i) r.l[i] = _mm256_add_epi64(_mm256_and_si256(in[i], limb_mask(i)), c[i - 1]);
  return r;
}

QM_LANES_INLINE void carry_step(__m256i h[kLimbs], int i) {
  const __m256i c = _mm256_srli_epi64(h[i], limb_bits(i));
  h[i] = _mm256_and_si256(h[i], limb_mask(i));
  if (i == kLimbs - 1) {
    h[0] = _mm256_add_epi64(h[0], times19(c));
  } else {
    h[i + 1] = _mm256_add_epi64(h[i + 1], c);
  }
}

// Carries product columns below 2^62 in two interleaved chains.
QM_LANES_INLINE F4 carry_columns(__m256i h[kLimbs]) {
  carry_step(h, 0);
  carry_step(h, 4);
  carry_step(h, 1);
  carry_step(h, 5);
  carry_step(h, 2);
  carry_step(h, 6);
  carry_step(h, 3);
  carry_step(h, 7);
  carry_step(h, 4);
  carry_step(h, 8);
  carry_step(h, 9);
  carry_step(h, 0);
  F4 r;
#pragma GCC unroll 10
  for (int i = 0; i < kLimbs; ++i) r.l[i] = h[i];
  return r;
}

QM_LANES_INLINE F4 mul(const F4& a, const F4& b) {
  // Column k gathers a[i]·b[j] for i + j = k, and 19·a[i]·b[j] for i + j = k + 10
  // (2^255 = 19); a product of two odd limbs counts twice, because the half bits
  // of both limbs make a whole one. Row by row, so that the ten column sums and one
  // limb of a are all that must stay in registers.
  __m256i b19[kLimbs];
  const __m256i nineteen = _mm256_set1_epi64x(19);
#pragma GCC unroll 10
  for (int j = 0; j < kLimbs; ++j) b19[j] = _mm256_mul_epu32(b.l[j], nineteen);
  __m256i h[kLimbs];
#pragma GCC unroll 10
  for (int k = 0; k < kLimbs; ++k) h[k] = _mm256_setzero_si256();
#pragma GCC unroll 10
  for (int i = 0; i < kLimbs; ++i) {
    const __m256i ai = a.l[i];
    const __m256i ai2 = i % 2 == 1 ? _mm256_add_epi64(ai, ai) : ai;
#pragma GCC unroll 10
    for (int j = 0; j < kLimbs; ++j) {
      const int k = (i + j) % kLimbs;
      const __m256i lhs = j % 2 == 1 ? ai2 : ai;
      const __m256i rhs = i + j >= kLimbs ? b19[j] : b.l[j];
      h[k] = _mm256_add_epi64(h[k], _mm256_mul_epu32(lhs, rhs));
    }
  }
  return carry_columns(h);
}

QM_LANES_INLINE F4 square(const F4& a) {
  // The cross products a[i]·a[j], i < j, once and doubled.
  __m256i a19[kLimbs], a2[kLimbs];
  const __m256i nineteen = _mm256_set1_epi64x(19);
#pragma GCC unroll 10
  for (int j = 0; j < kLimbs; ++j) a19[j] = _mm256_mul_epu32(a.l[j], nineteen);
#pragma GCC unroll 10
  for (int i = 0; i < kLimbs; ++i) a2[i] = _mm256_add_epi64(a.l[i], a.l[i]);
  __m256i h[kLimbs];
#pragma GCC unroll 10
  for (int k = 0; k < kLimbs; ++k) {
    __m256i acc = _mm256_setzero_si256();
#pragma GCC unroll 10
    for (int i = 0; i < kLimbs; ++i) {
      const int j = k - i >= 0 ? k - i : k - i + kLimbs;
      if (j < i) continue;
      // i + j = k or k + 10; doubled when i != j, and again when both are odd.
      const bool wrap = i + j >= kLimbs;
      const bool odd = i % 2 == 1 && j % 2 == 1;
      const __m256i rhs = wrap ? a19[j] : a.l[j];
      __m256i lhs = i == j ? a.l[i] : a2[i];
      __m256i prod = _mm256_mul_epu32(lhs, rhs);
      if (odd) prod = _mm256_add_epi64(prod, prod);
      acc = _mm256_add_epi64(acc, prod);
    }
    h[k] = acc;
  }
  return carry_columns(h);
}

// Every product here is carried.
QM_LANES_INLINE F4 mul_lazy(const F4& a, const F4& b) {
  return mul(a, b);
}

QM_LANES_INLINE F4 square_lazy(const F4& a) {
  return square(a);
}

// 4p limb by limb: above every input limb, so a + 4p - b never goes negative.
QM_LANES_INLINE __m256i four_p(int i) {
  const std::int64_t limb = (std::int64_t{1} << limb_bits(i)) - (i == 0 ? 19 : 1);
  return _mm256_set1_epi64x(4 * limb);
}

// a + b in the lanes outside `neg`, a - b in the lanes of `neg`.
template <int neg>
QM_LANES_INLINE F4 add_sub(const F4& a, const F4& b) {
  __m256i s[kLimbs];
#pragma GCC unroll 10
  for (int i = 0; i < kLimbs; ++i) {
    __m256i rhs = b.l[i];
    if constexpr (neg != 0) rhs = _mm256_blend_epi32(rhs, _mm256_sub_epi64(four_p(i), rhs), neg);
    s[i] = _mm256_add_epi64(a.l[i], rhs);
  }
  return carry(s);
}

// 2p limb by limb: at least every carried limb.
QM_LANES_INLINE __m256i two_p(int i) {
  const std::int64_t limb = (std::int64_t{1} << limb_bits(i)) - (i == 0 ? 19 : 1);
  return _mm256_set1_epi64x(2 * limb);
}

// As add_sub, without the carry, for carried operands and a result that only
// feeds a multiplication: with 2p as the bias, limbs stay below 2^27 + 2^26 + 2^20
// (even) and 2^26 + 2^25 + 2^20 (odd), so 19 times a limb still fits the 32 bits
// vpmuludq reads and ten products of a column stay below 2^63.
template <int neg>
QM_LANES_INLINE F4 add_sub_loose(const F4& a, const F4& b) {
  F4 r;
#pragma GCC unroll 10
  for (int i = 0; i < kLimbs; ++i) {
    __m256i rhs = b.l[i];
    if constexpr (neg != 0) rhs = _mm256_blend_epi32(rhs, _mm256_sub_epi64(two_p(i), rhs), neg);
    r.l[i] = _mm256_add_epi64(a.l[i], rhs);
  }
  return r;
}

template <int order>
QM_LANES_INLINE F4 permute(const F4& a) {
  F4 r;
#pragma GCC unroll 10
  for (int i = 0; i < kLimbs; ++i) r.l[i] = _mm256_permute4x64_epi64(a.l[i], order);
  return r;
}

template <int zeroed>
QM_LANES_INLINE F4 zero_lanes(const F4& a) {
  F4 r;
#pragma GCC unroll 10
  for (int i = 0; i < kLimbs; ++i) r.l[i] = _mm256_blend_epi32(a.l[i], _mm256_setzero_si256(), zeroed);
  return r;
}

// permute<order>, with the lanes of `zeroed` set to zero.
template <int order, int zeroed>
QM_LANES_INLINE F4 permute_zero(const F4& a) {
  return zero_lanes<zeroed>(permute<order>(a));
}

// b where mask is all ones, a where it is zero, lane by lane.
QM_LANES_INLINE F4 select(const F4& a, const F4& b, __m256i mask) {
  F4 r;
#pragma GCC unroll 10
  for (int i = 0; i < kLimbs; ++i)
    r.l[i] = _mm256_xor_si256(a.l[i], _mm256_and_si256(mask, _mm256_xor_si256(a.l[i], b.l[i])));
  return r;
}

QM_LANES_INLINE F4 gather(const Fe& e0, const Fe& e1, const Fe& e2, const Fe& e3) {
  const Fe w[4] = {fe_weak_reduce(e0), fe_weak_reduce(e1), fe_weak_reduce(e2), fe_weak_reduce(e3)};
  constexpr std::uint64_t low26 = (std::uint64_t{1} << 26) - 1;
  __m256i l[kLimbs];
  for (int i = 0; i < 5; ++i) {
    l[2 * i] = _mm256_set_epi64x(
        static_cast<long long>(w[3].v[i] & low26), static_cast<long long>(w[2].v[i] & low26),
        static_cast<long long>(w[1].v[i] & low26), static_cast<long long>(w[0].v[i] & low26));
    l[2 * i + 1] =
        _mm256_set_epi64x(static_cast<long long>(w[3].v[i] >> 26), static_cast<long long>(w[2].v[i] >> 26),
                          static_cast<long long>(w[1].v[i] >> 26), static_cast<long long>(w[0].v[i] >> 26));
  }
  return carry(l);
}

QM_LANES_INLINE void scatter(const F4& a, Fe& e0, Fe& e1, Fe& e2, Fe& e3) {
  alignas(32) std::uint64_t lo[4], hi[4];
  Fe* out[4] = {&e0, &e1, &e2, &e3};
  for (int i = 0; i < 5; ++i) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(lo), a.l[2 * i]);
    _mm256_store_si256(reinterpret_cast<__m256i*>(hi), a.l[2 * i + 1]);
    for (int k = 0; k < 4; ++k) out[k]->v[i] = lo[k] + (hi[k] << 26);
  }
}

}  // namespace quillmere::crypto::detail::avx2
