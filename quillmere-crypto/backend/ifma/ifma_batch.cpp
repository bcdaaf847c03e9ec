// Eight candidates at once with AVX-512 IFMA: a field element of eight points is
// five 512-bit vectors, limb k of point i in 64-bit lane i, radix 2^51 as in the
// serial code so that converting is a transposition. vpmadd52luq/vpmadd52huq give
// the low and high 52 bits of a 52×52-bit product; the high half therefore lands
// one bit above the next limb and is counted twice.
//
// Everything is compiled for AVX-512 only through the target attribute on each
// function here, never by flags on the file: an inline function from a header
// instantiated in this file must stay runnable on every CPU.
#include "quillmere-crypto/backend/batch_lanes.hpp"

#if QM_HAVE_X86_BACKENDS

#include <immintrin.h>

#include <cstring>

#define QM_IFMA __attribute__((target("avx512f,avx512ifma"), always_inline)) inline
#define QM_IFMA_OUTLINE __attribute__((target("avx512f,avx512ifma")))

namespace quillmere::crypto::detail {
namespace {

using V = __m512i;

// Candidates per vector: one per 64-bit lane.
constexpr std::size_t kLanes = 8;

// Invariant between operations: every limb below 2^52, what the multiplier reads.
struct F8 {
  V l[5];
};

QM_IFMA V splat(std::uint64_t x) {
  return _mm512_set1_epi64(static_cast<long long>(x));
}

QM_IFMA F8 splat(const Fe& a) {
  return F8{{splat(a.v[0]), splat(a.v[1]), splat(a.v[2]), splat(a.v[3]), splat(a.v[4])}};
}

QM_IFMA V add64(V a, V b) {
  return _mm512_add_epi64(a, b);
}

// Shifts by the vector extension: GCC 12's _mm512_slli_epi64 and
// _mm512_srli_epi64 trip its own -Wuninitialized.
QM_IFMA V shl(V x, int n) {
  return reinterpret_cast<V>(reinterpret_cast<__v8du>(x) << n);
}

QM_IFMA V shr(V x, int n) {
  return reinterpret_cast<V>(reinterpret_cast<__v8du>(x) >> n);
}

QM_IFMA V times19(V x) {
  return add64(add64(shl(x, 4), shl(x, 1)), x);
}

// Every limb's carry moved up at once: limbs below 2^64 come out below
// 2^51 + 19·2^13.
QM_IFMA F8 carry(const V r[5]) {
  const V m = splat(kLow51);
  const V c0 = shr(r[0], 51), c1 = shr(r[1], 51), c2 = shr(r[2], 51),
          c3 = shr(r[3], 51), c4 = shr(r[4], 51);
  return F8{{add64(_mm512_and_si512(r[0], m), times19(c4)), add64(_mm512_and_si512(r[1], m), c0),
             add64(_mm512_and_si512(r[2], m), c1), add64(_mm512_and_si512(r[3], m), c2),
             add64(_mm512_and_si512(r[4], m), c3)}};
}

QM_IFMA F8 add(const F8& a, const F8& b) {
  const V r[5] = {add64(a.l[0], b.l[0]), add64(a.l[1], b.l[1]), add64(a.l[2], b.l[2]), add64(a.l[3], b.l[3]),
                  add64(a.l[4], b.l[4])};
  return carry(r);
}

// a - b as (a + 4p) - b: never negative for limbs below 2^53.
QM_IFMA F8 sub(const F8& a, const F8& b) {
  const V p4_0 = splat(0x1fffffffffffb4), p4_i = splat(0x1ffffffffffffc);
  const V r[5] = {_mm512_sub_epi64(add64(a.l[0], p4_0), b.l[0]), _mm512_sub_epi64(add64(a.l[1], p4_i), b.l[1]),
                  _mm512_sub_epi64(add64(a.l[2], p4_i), b.l[2]), _mm512_sub_epi64(add64(a.l[3], p4_i), b.l[3]),
                  _mm512_sub_epi64(add64(a.l[4], p4_i), b.l[4])};
  return carry(r);
}

QM_IFMA F8 neg(const F8& a) {
  return sub(splat(kFeZero), a);
}

// Ten product columns (lo: low halves at their weight; hi: high halves one limb
// up, to be doubled) folded into five: column 5 + k weighs 2^255·2^(51k) ≡ 19·2^(51k).
QM_IFMA F8 fold(const V lo[10], const V hi[10]) {
  V col[10];
  col[0] = lo[0];
  for (int k = 1; k < 10; ++k) col[k] = add64(lo[k], shl(hi[k], 1));
  const V r[5] = {add64(col[0], times19(col[5])), add64(col[1], times19(col[6])), add64(col[2], times19(col[7])),
                  add64(col[3], times19(col[8])), add64(col[4], times19(col[9]))};
  return carry(r);
}

QM_IFMA F8 mul(const F8& a, const F8& b) {
  V lo[10], hi[10];
  for (int k = 0; k < 10; ++k) lo[k] = hi[k] = _mm512_setzero_si512();
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) {
      lo[i + j] = _mm512_madd52lo_epu64(lo[i + j], a.l[i], b.l[j]);
      hi[i + j + 1] = _mm512_madd52hi_epu64(hi[i + j + 1], a.l[i], b.l[j]);
    }
  }
  return fold(lo, hi);
}

// The cross products are computed once and counted twice.
QM_IFMA F8 square(const F8& a) {
  V lo[10], hi[10], xlo[10], xhi[10];
  for (int k = 0; k < 10; ++k) lo[k] = hi[k] = xlo[k] = xhi[k] = _mm512_setzero_si512();
  for (int i = 0; i < 5; ++i) {
    lo[2 * i] = _mm512_madd52lo_epu64(lo[2 * i], a.l[i], a.l[i]);
    hi[2 * i + 1] = _mm512_madd52hi_epu64(hi[2 * i + 1], a.l[i], a.l[i]);
    for (int j = i + 1; j < 5; ++j) {
      xlo[i + j] = _mm512_madd52lo_epu64(xlo[i + j], a.l[i], a.l[j]);
      xhi[i + j + 1] = _mm512_madd52hi_epu64(xhi[i + j + 1], a.l[i], a.l[j]);
    }
  }
  for (int k = 0; k < 10; ++k) {
    lo[k] = add64(lo[k], shl(xlo[k], 1));
    hi[k] = add64(hi[k], shl(xhi[k], 1));
  }
  return fold(lo, hi);
}

// The canonical value, every limb below 2^51.
QM_IFMA F8 freeze(const F8& a) {
  const V m = splat(kLow51);
  const V r0[5] = {a.l[0], a.l[1], a.l[2], a.l[3], a.l[4]};
  F8 r = carry(r0);  // now below 2^255 + 2^52·19, under 2p
  // q = 1 exactly when the value is at least p, found by carrying value + 19.
  V q = shr(add64(r.l[0], splat(19)), 51);
  for (int k = 1; k < 5; ++k) q = shr(add64(r.l[k], q), 51);
  r.l[0] = add64(r.l[0], times19(q));
  for (int k = 0; k < 4; ++k) {
    r.l[k + 1] = add64(r.l[k + 1], shr(r.l[k], 51));
    r.l[k] = _mm512_and_si512(r.l[k], m);
  }
  r.l[4] = _mm512_and_si512(r.l[4], m);  // drops q·2^255
  return r;
}

QM_IFMA __mmask8 is_zero(const F8& a) {
  const F8 r = freeze(a);
  const V any = _mm512_or_si512(_mm512_or_si512(_mm512_or_si512(r.l[0], r.l[1]), _mm512_or_si512(r.l[2], r.l[3])),
                                r.l[4]);
  return _mm512_cmpeq_epi64_mask(any, _mm512_setzero_si512());
}

QM_IFMA __mmask8 is_negative(const F8& a) {
  return _mm512_test_epi64_mask(freeze(a).l[0], splat(1));
}

// b in the lanes of k, a elsewhere.
QM_IFMA F8 blend(__mmask8 k, const F8& a, const F8& b) {
  F8 r;
  for (int i = 0; i < 5; ++i) r.l[i] = _mm512_mask_blend_epi64(k, a.l[i], b.l[i]);
  return r;
}

QM_IFMA __mmask8 mask_and(__mmask8 a, __mmask8 b) {
  return static_cast<__mmask8>(a & b);
}
QM_IFMA __mmask8 mask_andnot(__mmask8 a, __mmask8 b) {
  return static_cast<__mmask8>(a & ~b);
}
QM_IFMA __mmask8 mask_or(__mmask8 a, __mmask8 b) {
  return static_cast<__mmask8>(a | b);
}
QM_IFMA __mmask8 mask_of_bits(unsigned bits) {
  return static_cast<__mmask8>(bits);
}
QM_IFMA bool bit_of_mask(__mmask8 m, std::size_t lane) {
  return ((m >> lane) & 1) != 0;
}

// b where the secret m is all ones, else a: by masking, never by a branch or a
// mask register.
QM_IFMA F8 select_secret(const F8& a, const F8& b, std::uint64_t m) {
  const V mask = splat(m);
  F8 r;
  for (int k = 0; k < 5; ++k)
    r.l[k] = _mm512_xor_si512(a.l[k], _mm512_and_si512(_mm512_xor_si512(a.l[k], b.l[k]), mask));
  return r;
}

QM_IFMA F8 load(const Fe fe[kLanes]) {
  alignas(64) std::uint64_t limbs[5][kLanes];
  for (std::size_t lane = 0; lane < kLanes; ++lane)
    for (int k = 0; k < 5; ++k) limbs[k][lane] = fe[lane].v[k];
  F8 r;
  for (int k = 0; k < 5; ++k) r.l[k] = _mm512_load_si512(limbs[k]);
  return r;
}

QM_IFMA void store(const F8& a, Fe fe[kLanes]) {
  alignas(64) std::uint64_t limbs[5][kLanes];
  for (int k = 0; k < 5; ++k) _mm512_store_si512(limbs[k], a.l[k]);
  for (std::size_t lane = 0; lane < kLanes; ++lane)
    for (int k = 0; k < 5; ++k) fe[lane].v[k] = limbs[k][lane];
}

using F = F8;
using Mask = __mmask8;
#define QM_LANES QM_IFMA
#define QM_LANES_OUTLINE QM_IFMA_OUTLINE
#include "quillmere-crypto/backend/batch_lanes.inc"
#undef QM_LANES
#undef QM_LANES_OUTLINE

}  // namespace

namespace ifma {
const BatchLanes batch_lanes{kLanes, mul_lanes};
}

}  // namespace quillmere::crypto::detail

#endif  // QM_HAVE_X86_BACKENDS
