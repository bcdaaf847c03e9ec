// Eight candidates at once with AVX-512 IFMA: a field element of eight points is
// five 512-bit vectors, limb k of point i in 64-bit lane i, radix 2^51 as in the
// serial code so that converting is a transposition. vpmadd52luq/vpmadd52huq give
// the low and high 52 bits of a 52×52-bit product; the high half therefore lands
// one bit above the next limb and is counted twice.
//
// Everything is compiled for AVX-512 only through the target attribute on each
// function here, never by flags on the file: an inline function from a header
// instantiated in this file must stay runnable on every CPU.
#include "quillmere-crypto/group_batch_lanes.hpp"

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstring>

#define QM_IFMA __attribute__((target("avx512f,avx512ifma"), always_inline)) inline
#define QM_IFMA_OUTLINE __attribute__((target("avx512f,avx512ifma")))

namespace quillmere::crypto::detail {
namespace {

using V = __m512i;

// Invariant between operations: every limb below 2^52, what the multiplier reads.
struct F8 {
  V l[5];
};

struct Ext8 {
  F8 X, Y, Z, T;
};
struct Proj8 {
  F8 X, Y, Z;
};
struct Comp8 {
  F8 X, Y, Z, T;
};
struct Niels8 {
  F8 YpX, YmX, Z, T2d;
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

QM_IFMA F8 square_n(F8 a, int k) {
  for (int i = 0; i < k; ++i) a = square(a);
  return a;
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

QM_IFMA __mmask8 eq(const F8& a, const F8& b) {
  return is_zero(sub(a, b));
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

QM_IFMA F8 absolute(const F8& a) {
  return blend(is_negative(a), a, neg(a));
}

// a^(2^252 - 3) = a^((p-5)/8), by the usual chain.
QM_IFMA_OUTLINE F8 pow_p58(const F8& z) {
  const F8 z2 = square(z);
  const F8 z9 = mul(square_n(z2, 2), z);
  const F8 z11 = mul(z9, z2);
  const F8 z_5_0 = mul(square(z11), z9);
  const F8 z_10_0 = mul(square_n(z_5_0, 5), z_5_0);
  const F8 z_20_0 = mul(square_n(z_10_0, 10), z_10_0);
  const F8 z_40_0 = mul(square_n(z_20_0, 20), z_20_0);
  const F8 z_50_0 = mul(square_n(z_40_0, 10), z_10_0);
  const F8 z_100_0 = mul(square_n(z_50_0, 50), z_50_0);
  const F8 z_200_0 = mul(square_n(z_100_0, 100), z_100_0);
  const F8 z_250_0 = mul(square_n(z_200_0, 50), z_50_0);
  return mul(square_n(z_250_0, 2), z);
}

// 1/sqrt(v) where v is a square, in the lanes of the returned mask; non-negative.
QM_IFMA_OUTLINE __mmask8 inv_sqrt(const F8& v, F8& root) {
  const F8 one = splat(kFeOne);
  const F8 v3 = mul(square(v), v);
  const F8 v7 = mul(square(v3), v);
  F8 r = mul(v3, pow_p58(v7));
  const F8 check = mul(v, square(r));
  const F8 minus_one = neg(one);
  const __mmask8 correct = eq(check, one);
  const __mmask8 flipped = eq(check, minus_one);
  const __mmask8 flipped_i = eq(check, mul(minus_one, splat(kSqrtM1)));
  r = blend(flipped | flipped_i, r, mul(splat(kSqrtM1), r));
  root = absolute(r);
  return correct | flipped;
}

QM_IFMA F8 load(const Fe fe[kIfmaLanes]) {
  alignas(64) std::uint64_t limbs[5][kIfmaLanes];
  for (std::size_t lane = 0; lane < kIfmaLanes; ++lane)
    for (int k = 0; k < 5; ++k) limbs[k][lane] = fe[lane].v[k];
  F8 r;
  for (int k = 0; k < 5; ++k) r.l[k] = _mm512_load_si512(limbs[k]);
  return r;
}

QM_IFMA void store(const F8& a, Fe fe[kIfmaLanes]) {
  alignas(64) std::uint64_t limbs[5][kIfmaLanes];
  for (int k = 0; k < 5; ++k) _mm512_store_si512(limbs[k], a.l[k]);
  for (std::size_t lane = 0; lane < kIfmaLanes; ++lane)
    for (int k = 0; k < 5; ++k) fe[lane].v[k] = limbs[k][lane];
}

// The ristretto255 decoding of eight encodings; the mask holds the valid lanes.
// Encodings are public, so the byte checks are made lane by lane.
QM_IFMA_OUTLINE __mmask8 decode(const Bytes32 enc[kIfmaLanes], Ext8& out) {
  Fe s_lanes[kIfmaLanes];
  __mmask8 canonical = 0;
  for (std::size_t lane = 0; lane < kIfmaLanes; ++lane) {
    s_lanes[lane] = fe_from_bytes(enc[lane].data());
    std::uint8_t again[32];
    fe_to_bytes(again, s_lanes[lane]);
    // Re-encoding catches values >= p and a set bit 255 alike; the sign is bit 0.
    if (std::memcmp(again, enc[lane].data(), 32) == 0 && (again[0] & 1) == 0)
      canonical = static_cast<__mmask8>(canonical | (1u << lane));
  }
  const F8 s = load(s_lanes);
  const F8 one = splat(kFeOne);
  const F8 ss = square(s);
  const F8 u1 = sub(one, ss);
  const F8 u2 = add(one, ss);
  const F8 u2_sqr = square(u2);
  const F8 v = sub(neg(mul(splat(kD), square(u1))), u2_sqr);
  F8 root;
  const __mmask8 was_square = inv_sqrt(mul(v, u2_sqr), root);
  const F8 den_x = mul(root, u2);
  const F8 den_y = mul(mul(root, den_x), v);
  const F8 x = absolute(mul(add(s, s), den_x));
  const F8 y = mul(u1, den_y);
  const F8 t = mul(x, y);
  out = Ext8{x, y, one, t};
  return static_cast<__mmask8>(canonical & was_square & ~is_negative(t) & ~is_zero(y));
}

QM_IFMA Comp8 dbl(const Proj8& p) {
  const F8 xx = square(p.X);
  const F8 yy = square(p.Y);
  const F8 zz = square(p.Z);
  const F8 zz2 = add(zz, zz);
  const F8 xpy2 = square(add(p.X, p.Y));
  const F8 yy_plus_xx = add(yy, xx);
  const F8 yy_minus_xx = sub(yy, xx);
  return Comp8{sub(xpy2, yy_plus_xx), yy_plus_xx, yy_minus_xx, sub(zz2, yy_minus_xx)};
}

QM_IFMA Comp8 add(const Ext8& p, const Niels8& q) {
  const F8 pp = mul(add(p.Y, p.X), q.YpX);
  const F8 mm = mul(sub(p.Y, p.X), q.YmX);
  const F8 tt2d = mul(p.T, q.T2d);
  const F8 zz = mul(p.Z, q.Z);
  const F8 zz2 = add(zz, zz);
  return Comp8{sub(pp, mm), add(pp, mm), add(zz2, tt2d), sub(zz2, tt2d)};
}

QM_IFMA Ext8 to_extended(const Comp8& p) {
  return Ext8{mul(p.X, p.T), mul(p.Y, p.Z), mul(p.Z, p.T), mul(p.X, p.Y)};
}

QM_IFMA Proj8 to_projective(const Comp8& p) {
  return Proj8{mul(p.X, p.T), mul(p.Y, p.Z), mul(p.Z, p.T)};
}

QM_IFMA Niels8 to_niels(const Ext8& p) {
  return Niels8{add(p.Y, p.X), sub(p.Y, p.X), p.Z, mul(p.T, splat(kD2))};
}

QM_IFMA void or_masked(F8& acc, const F8& x, V mask) {
  for (int k = 0; k < 5; ++k) acc.l[k] = _mm512_or_si512(acc.l[k], _mm512_and_si512(x.l[k], mask));
}

// digit·P for every lane's own table; the digit is the same in every lane, so
// one set of masks picks from all eight tables. Reads every entry.
QM_IFMA Niels8 select(const Niels8 table[8], const DigitMask& m) {
  const F8 one = splat(kFeOne);
  const V zero = _mm512_setzero_si512();
  Niels8 r{{{zero, zero, zero, zero, zero}},
           {{zero, zero, zero, zero, zero}},
           {{zero, zero, zero, zero, zero}},
           {{zero, zero, zero, zero, zero}}};
  const V pick0 = splat(m.pick[0]);
  or_masked(r.YpX, one, pick0);
  or_masked(r.YmX, one, pick0);
  or_masked(r.Z, one, pick0);
  for (int j = 0; j < 8; ++j) {
    const V pick = splat(m.pick[j + 1]);
    or_masked(r.YpX, table[j].YpX, pick);
    or_masked(r.YmX, table[j].YmX, pick);
    or_masked(r.Z, table[j].Z, pick);
    or_masked(r.T2d, table[j].T2d, pick);
  }
  // -(x, y) = (-x, y): Y+X and Y-X trade places and T changes sign.
  const V negative = splat(0 - m.negative);
  const F8 minus_t2d = neg(r.T2d);
  for (int k = 0; k < 5; ++k) {
    const V swap = _mm512_and_si512(_mm512_xor_si512(r.YpX.l[k], r.YmX.l[k]), negative);
    r.YpX.l[k] = _mm512_xor_si512(r.YpX.l[k], swap);
    r.YmX.l[k] = _mm512_xor_si512(r.YmX.l[k], swap);
    r.T2d.l[k] =
        _mm512_xor_si512(r.T2d.l[k], _mm512_and_si512(_mm512_xor_si512(r.T2d.l[k], minus_t2d.l[k]), negative));
  }
  return r;
}

QM_IFMA_OUTLINE Ext8 mul_fixed_window(const DigitMask masks[64], const Ext8& p) {
  Niels8 table[8];
  table[0] = to_niels(p);
  Ext8 acc = p;
  for (int i = 1; i < 8; ++i) {
    acc = to_extended(add(acc, table[0]));
    table[i] = to_niels(acc);
  }
  const F8 zero = splat(kFeZero), one = splat(kFeOne);
  Comp8 sum = add(Ext8{zero, one, one, zero}, select(table, masks[63]));
  for (int i = 62; i >= 0; --i) {
    Proj8 r = to_projective(sum);
    for (int k = 0; k < 3; ++k) r = to_projective(dbl(r));
    sum = add(to_extended(dbl(r)), select(table, masks[i]));
  }
  return to_extended(sum);
}

QM_IFMA_OUTLINE void mul_lanes(const DigitMask masks[64], const Bytes32* encodings, std::size_t n,
                               EdwardsPoint* out, bool* valid) {
  // Missing lanes hold the identity, whose encoding is all zero.
  Bytes32 enc[kIfmaLanes] = {};
  for (std::size_t i = 0; i < n; ++i) enc[i] = encodings[i];
  Ext8 p;
  const __mmask8 ok = decode(enc, p);
  // Whether an encoding is valid is public; an invalid one is multiplied as the identity.
  const F8 zero = splat(kFeZero), one = splat(kFeOne);
  p = Ext8{blend(ok, zero, p.X), blend(ok, one, p.Y), blend(ok, one, p.Z), blend(ok, zero, p.T)};
  const Ext8 r = mul_fixed_window(masks, p);
  Fe x[kIfmaLanes], y[kIfmaLanes], z[kIfmaLanes], t[kIfmaLanes];
  store(r.X, x);
  store(r.Y, y);
  store(r.Z, z);
  store(r.T, t);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = EdwardsPoint{x[i], y[i], z[i], t[i]};
    valid[i] = (ok >> i) & 1;
  }
}

}  // namespace

bool ifma_lanes_supported() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512ifma");
}

void mul_lanes_ifma(const DigitMask masks[64], const Bytes32* encodings, std::size_t n, EdwardsPoint* out,
                    bool* valid) {
  mul_lanes(masks, encodings, n, out, valid);
}

}  // namespace quillmere::crypto::detail

#else  // not x86-64: no lanes; the serial code runs.

#include <cstdlib>

namespace quillmere::crypto::detail {

bool ifma_lanes_supported() {
  return false;
}

void mul_lanes_ifma(const DigitMask*, const Bytes32*, std::size_t, EdwardsPoint*, bool*) {
  std::abort();
}

}  // namespace quillmere::crypto::detail

#endif
