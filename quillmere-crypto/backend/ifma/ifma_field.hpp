#pragma once

// Four elements of GF(2^255 - 19) side by side, for the AVX-512 IFMA backend.
// Include only from a file compiled for avx512f, avx512vl, avx512dq and avx512ifma (see
// ifma_curve.cpp), never from code that runs on other CPUs.
//
// Limb i of all four elements sits in one 256-bit vector: value = Σ l[i]·2^(51i),
// the serial radix, so converting is a transpose. vpmadd52luq/huq multiply the low
// 52 bits of two lanes and add the low or the high half of the 104-bit product to
// an accumulator, so every multiplication input must have limbs below 2^52. Each
// operation here returns such limbs (below 2^51 + 2^18), except mul_lazy and
// square_lazy, whose limbs stay below 2^61: they may only feed add_sub, which
// accepts both kinds and carries. Everything is constant time.

#include <immintrin.h>

#include <cstdint>

#include "quillmere-crypto/field25519.hpp"

namespace quillmere::crypto::detail::ifma {

// The point formulas are a handful of these in a row; inlined, the lanes stay in
// registers instead of passing through memory between them.
#define QM_LANES_INLINE inline __attribute__((always_inline))

inline constexpr int kLimbs = 5;

struct F4 {
  __m256i l[5];
};

// A set of lanes, as an AVX-512 mask.
constexpr int lanes(bool l0, bool l1, bool l2, bool l3) {
  return (l0 ? 1 : 0) | (l1 ? 2 : 0) | (l2 ? 4 : 0) | (l3 ? 8 : 0);
}

// Permutation of the four lanes: lane k of the result is lane sk of the input.
constexpr int pick(int s0, int s1, int s2, int s3) {
  return s0 | (s1 << 2) | (s2 << 4) | (s3 << 6);
}

QM_LANES_INLINE __m256i times19(__m256i x) {
  return _mm256_mullo_epi64(x, _mm256_set1_epi64x(19));
}

// One round of parallel carries; any limbs below 2^64 come out below 2^51 + 2^18.
QM_LANES_INLINE F4 carry(const __m256i in[5]) {
  const __m256i m = _mm256_set1_epi64x(static_cast<long long>(kLow51));
  const __m256i c0 = _mm256_srli_epi64(in[0], 51), c1 = _mm256_srli_epi64(in[1], 51),
                c2 = _mm256_srli_epi64(in[2], 51), c3 = _mm256_srli_epi64(in[3], 51),
                c4 = _mm256_srli_epi64(in[4], 51);
  F4 r;
  r.l[0] = _mm256_add_epi64(_mm256_and_si256(in[0], m), times19(c4));
  r.l[1] = _mm256_add_epi64(_mm256_and_si256(in[1], m), c0);
  r.l[2] = _mm256_add_epi64(_mm256_and_si256(in[2], m), c1);
  r.l[3] = _mm256_add_epi64(_mm256_and_si256(in[3], m), c2);
  r.l[4] = _mm256_add_epi64(_mm256_and_si256(in[4], m), c3);
  return r;
}

QM_LANES_INLINE F4 carry(const F4& a) {
  return carry(a.l);
}

// Ten product columns folded with 2^255 = 19, uncarried: every z[k] < 15·2^52,
// so the limbs stay below 20·2^56 < 2^61.
QM_LANES_INLINE F4 fold_lazy(const __m256i z[10]) {
  F4 out;
#pragma GCC unroll 5
  for (int k = 0; k < 5; ++k) out.l[k] = _mm256_add_epi64(z[k], times19(z[k + 5]));
  return out;
}

QM_LANES_INLINE F4 mul_lazy(const F4& a, const F4& b) {
  // The high half of a product lands one bit above the next limb (the radix is
  // 2^51, the split 2^52): column k is lo[k] + 2·hi[k].
  __m256i lo[10], hi[10];
#pragma GCC unroll 10
  for (int k = 0; k < 10; ++k) lo[k] = hi[k] = _mm256_setzero_si256();
#pragma GCC unroll 5
  for (int i = 0; i < 5; ++i) {
#pragma GCC unroll 5
    for (int j = 0; j < 5; ++j) {
      lo[i + j] = _mm256_madd52lo_epu64(lo[i + j], a.l[i], b.l[j]);
      hi[i + j + 1] = _mm256_madd52hi_epu64(hi[i + j + 1], a.l[i], b.l[j]);
    }
  }
  __m256i z[10];
#pragma GCC unroll 10
  for (int k = 0; k < 10; ++k) z[k] = _mm256_add_epi64(lo[k], _mm256_slli_epi64(hi[k], 1));
  return fold_lazy(z);
}

QM_LANES_INLINE F4 square_lazy(const F4& a) {
  // Each cross product once: 15 products instead of 25. By weight in column k:
  // the low halves of squares (1), of cross products and the high halves of
  // squares (2, as a cross product counts twice), high halves of cross products (4).
  __m256i w1[10], w2[10], w4[10];
#pragma GCC unroll 10
  for (int k = 0; k < 10; ++k) w1[k] = w2[k] = w4[k] = _mm256_setzero_si256();
#pragma GCC unroll 5
  for (int i = 0; i < 5; ++i) {
    w1[2 * i] = _mm256_madd52lo_epu64(w1[2 * i], a.l[i], a.l[i]);
    w2[2 * i + 1] = _mm256_madd52hi_epu64(w2[2 * i + 1], a.l[i], a.l[i]);
#pragma GCC unroll 5
    for (int j = i + 1; j < 5; ++j) {
      w2[i + j] = _mm256_madd52lo_epu64(w2[i + j], a.l[i], a.l[j]);
      w4[i + j + 1] = _mm256_madd52hi_epu64(w4[i + j + 1], a.l[i], a.l[j]);
    }
  }
  __m256i z[10];
#pragma GCC unroll 10
  for (int k = 0; k < 10; ++k)
    z[k] =
        _mm256_add_epi64(_mm256_add_epi64(w1[k], _mm256_slli_epi64(w2[k], 1)), _mm256_slli_epi64(w4[k], 2));
  return fold_lazy(z);
}

QM_LANES_INLINE F4 mul(const F4& a, const F4& b) {
  return carry(mul_lazy(a, b));
}

QM_LANES_INLINE F4 square(const F4& a) {
  return carry(square_lazy(a));
}

// 2^11·p limb by limb: above every limb a lazy product leaves (below 2^61), so
// a + bias - b never goes negative and stays below 2^64.
QM_LANES_INLINE __m256i bias(int i) {
  return _mm256_set1_epi64x(static_cast<long long>((i == 0 ? kLow51 - 18 : kLow51) << 11));
}

// a + b in the lanes outside `neg`, a - b in the lanes of `neg`.
template <int neg>
QM_LANES_INLINE F4 add_sub(const F4& a, const F4& b) {
  __m256i s[5];
#pragma GCC unroll 5
  for (int i = 0; i < 5; ++i) {
    __m256i rhs = b.l[i];
    if constexpr (neg != 0) rhs = _mm256_mask_sub_epi64(rhs, neg, bias(i), rhs);
    s[i] = _mm256_add_epi64(a.l[i], rhs);
  }
  return carry(s);
}

// As add_sub, for a result that only feeds a multiplication. IFMA multiplies only
// the low 52 bits, so the carry cannot be skipped here.
template <int neg>
QM_LANES_INLINE F4 add_sub_loose(const F4& a, const F4& b) {
  return add_sub<neg>(a, b);
}

template <int order>
QM_LANES_INLINE F4 permute(const F4& a) {
  F4 r;
#pragma GCC unroll 5
  for (int i = 0; i < 5; ++i) r.l[i] = _mm256_permute4x64_epi64(a.l[i], order);
  return r;
}

// permute<order>, with the lanes of `zeroed` set to zero.
template <int order, int zeroed>
QM_LANES_INLINE F4 permute_zero(const F4& a) {
  F4 r;
#pragma GCC unroll 5
  for (int i = 0; i < 5; ++i) r.l[i] = _mm256_maskz_permutex_epi64(~zeroed & 0xf, a.l[i], order);
  return r;
}

template <int zeroed>
QM_LANES_INLINE F4 zero_lanes(const F4& a) {
  F4 r;
#pragma GCC unroll 5
  for (int i = 0; i < 5; ++i) r.l[i] = _mm256_maskz_mov_epi64(~zeroed & 0xf, a.l[i]);
  return r;
}

// b where mask is all ones, a where it is zero, lane by lane.
QM_LANES_INLINE F4 select(const F4& a, const F4& b, __m256i mask) {
  F4 r;
#pragma GCC unroll 5
  for (int i = 0; i < 5; ++i)
    r.l[i] = _mm256_xor_si256(a.l[i], _mm256_and_si256(mask, _mm256_xor_si256(a.l[i], b.l[i])));
  return r;
}

QM_LANES_INLINE F4 gather(const Fe& e0, const Fe& e1, const Fe& e2, const Fe& e3) {
  __m256i l[5];
#pragma GCC unroll 5
  for (int i = 0; i < 5; ++i)
    l[i] = _mm256_set_epi64x(static_cast<long long>(e3.v[i]), static_cast<long long>(e2.v[i]),
                             static_cast<long long>(e1.v[i]), static_cast<long long>(e0.v[i]));
  return carry(l);
}

QM_LANES_INLINE void scatter(const F4& lazy, Fe& e0, Fe& e1, Fe& e2, Fe& e3) {
  const F4 a = carry(lazy);
  alignas(32) std::uint64_t t[4];
  for (int i = 0; i < 5; ++i) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(t), a.l[i]);
    e0.v[i] = t[0];
    e1.v[i] = t[1];
    e2.v[i] = t[2];
    e3.v[i] = t[3];
  }
}

}  // namespace quillmere::crypto::detail::ifma
