// The AVX-512 IFMA backend: extended-coordinate point arithmetic with the four
// coordinates in the lanes of one vector (the parallel formulas of Hisil, Wong,
// Carter and Dawson), and the multiplications built on it.

#include "quillmere-crypto/backend/backend.hpp"

#if QM_HAVE_IFMA_BACKEND

#include <immintrin.h>

#include <algorithm>
#include <vector>

#include "quillmere-crypto/backend/ifma/ifma.hpp"
#include "quillmere-crypto/edwards.hpp"
#include "quillmere-crypto/field25519.hpp"

// Everything below is compiled for AVX-512 IFMA; callers reach it only after
// the dispatch has seen the CPU run it. Library headers stay above this line, so
// no inline function shared with the rest of the program is compiled for it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512vl,avx512dq,avx512ifma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512dq,avx512ifma")
#endif

#include "quillmere-crypto/backend/ifma/ifma_field.hpp"

namespace quillmere::crypto::detail::ifma {

namespace {

// A point (X, Y, Z, T) in extended coordinates, one coordinate per lane.
struct P4 {
  F4 v;
};

// A point prepared as the right operand of an addition: (Y-X, Y+X, 2Z, 2d·T).
struct C4 {
  F4 v;
};

// Either kind in memory, for tables: plain data, so containers built for any CPU
// may hold it.
struct alignas(32) Lanes {
  std::uint64_t l[5][4];
};

F4 load(const Lanes& m) {
  F4 r;
  for (int i = 0; i < 5; ++i) r.l[i] = _mm256_load_si256(reinterpret_cast<const __m256i*>(m.l[i]));
  return r;
}

Lanes store(const F4& a) {
  Lanes m;
  for (int i = 0; i < 5; ++i) _mm256_store_si256(reinterpret_cast<__m256i*>(m.l[i]), a.l[i]);
  return m;
}

P4 identity() {
  return P4{gather(kFeZero, kFeOne, kFeOne, kFeZero)};
}

C4 identity_cached() {
  return C4{gather(kFeOne, kFeOne, Fe{{2, 0, 0, 0, 0}}, kFeZero)};
}

P4 from_edwards(const EdwardsPoint& p) {
  return P4{gather(p.X, p.Y, p.Z, p.T)};
}

EdwardsPoint to_edwards(const P4& p) {
  EdwardsPoint r;
  scatter(p.v, r.X, r.Y, r.Z, r.T);
  return r;
}

// (Y-X, Y+X, Z, T).
QM_IFMA_INLINE F4 diff_sum(const P4& p) {
  const F4 u = permute<pick(1, 1, 2, 3)>(p.v);
  const F4 v = permute_zero<pick(0, 0, 0, 0), lanes(false, false, true, true)>(p.v);
  return add_sub<lanes(true, false, false, false)>(u, v);
}

QM_IFMA_INLINE C4 cache(const P4& p) {
  static const F4 factors = gather(kFeOne, kFeOne, Fe{{2, 0, 0, 0, 0}}, kD2);
  return C4{mul(diff_sum(p), factors)};
}

// -Q: Y+X and Y-X trade places and T changes sign.
QM_IFMA_INLINE C4 negate(const C4& c) {
  const F4 u = permute_zero<pick(1, 0, 2, 3), lanes(false, false, false, true)>(c.v);
  const F4 v = zero_lanes<lanes(true, true, true, false)>(c.v);
  return C4{add_sub<lanes(false, false, false, true)>(u, v)};
}

// With (A, B, D, C) = (Y1-X1)(Y2-X2), (Y1+X1)(Y2+X2), 2·Z1·Z2, 2d·T1·T2 and
// E = B - A, F = D - C, G = D + C, H = B + A, the sum is (EF, GH, FG, EH).
QM_IFMA_INLINE P4 add(const P4& p, const C4& q) {
  const F4 m = mul(diff_sum(p), q.v);
  const F4 lhs = add_sub<lanes(true, false, true, true)>(permute<pick(1, 2, 2, 1)>(m),
                                                         permute<pick(0, 3, 3, 0)>(m));  // E G F E
  const F4 rhs = add_sub<lanes(true, false, false, false)>(permute<pick(2, 1, 2, 1)>(m),
                                                           permute<pick(3, 0, 3, 0)>(m));  // F H G H
  return P4{mul(lhs, rhs)};
}

// With S = (X², Y², Z², (X+Y)²): Xc = S3 - S0 - S1, Yc = S0 + S1, Zc = S1 - S0,
// Tc = 2·S2 - Zc, and 2P = (Xc·Tc, Yc·Zc, Zc·Tc, Xc·Yc).
QM_IFMA_INLINE P4 dbl(const P4& p) {
  const F4 s = add_sub<0>(permute<pick(0, 1, 2, 0)>(p.v),
                          permute_zero<pick(1, 1, 1, 1), lanes(true, true, true, false)>(p.v));
  const F4 sq = square(s);
  // (Yc, Zc, 2·S2, S3)
  const F4 t = add_sub<lanes(false, true, false, false)>(
      sq, permute_zero<pick(1, 0, 2, 3), lanes(false, false, false, true)>(sq));
  const F4 lhs = add_sub<lanes(true, false, false, true)>(
      permute<pick(3, 0, 1, 3)>(t),
      permute_zero<pick(0, 0, 0, 0), lanes(false, true, true, false)>(t));  // Xc Yc Zc Xc
  const F4 rhs = add_sub<lanes(true, false, true, false)>(
      permute<pick(2, 1, 2, 0)>(t),
      permute_zero<pick(1, 1, 1, 1), lanes(false, true, false, true)>(t));  // Tc Zc Tc Yc
  return P4{mul(lhs, rhs)};
}

P4 dbl_n(P4 p, int k) {
  for (int i = 0; i < k; ++i) p = dbl(p);
  return p;
}

C4 from_affine(const AffineNiels& a) {
  return C4{gather(a.YmX, a.YpX, Fe{{2, 0, 0, 0, 0}}, a.XY2d)};
}

C4 from_projective(const ProjectiveNiels& a) {
  return C4{gather(a.YmX, a.YpX, fe_add(a.Z, a.Z), a.T2d)};
}

std::uint64_t u64_eq(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t d = a ^ b;
  return 1 ^ ((d | (0 - d)) >> 63);
}

__m256i all_lanes(std::uint64_t bit) {
  return _mm256_set1_epi64x(static_cast<long long>(0 - bit));
}

// x·P from the table P, 2P, ..., 8P; x in [-8, 8]. Every entry is read.
C4 select(const Lanes table[8], std::int8_t x) {
  const auto wide = static_cast<std::uint64_t>(static_cast<std::int64_t>(x));
  const std::uint64_t sign_mask = 0 - (wide >> 63);
  const std::uint64_t abs = (wide + sign_mask) ^ sign_mask;
  C4 r = identity_cached();
  for (std::uint64_t j = 1; j <= 8; ++j) r.v = select(r.v, load(table[j - 1]), all_lanes(u64_eq(abs, j)));
  return C4{select(r.v, negate(r).v, all_lanes(sign_mask & 1))};
}

// P, 2P, ..., 8P.
void multiples(const P4& p, Lanes out[8]) {
  const C4 c = cache(p);
  out[0] = store(c.v);
  P4 acc = p;
  for (int j = 1; j < 8; ++j) {
    acc = add(acc, c);
    out[j] = store(cache(acc).v);
  }
}

}  // namespace

EdwardsPoint scalar_mul(const EdwardsPoint& p, const std::int8_t digits[64]) {
  Lanes table[8];
  multiples(from_edwards(p), table);
  P4 acc = add(identity(), select(table, digits[63]));
  for (int i = 62; i >= 0; --i) acc = add(dbl_n(acc, 4), select(table, digits[i]));
  return to_edwards(acc);
}

EdwardsPoint multiscalar_mul(const EdwardsPoint* points, const std::array<std::int8_t, 64>* digits,
                             std::size_t n) {
  std::vector<Lanes> tables(8 * n);
  for (std::size_t i = 0; i < n; ++i) multiples(from_edwards(points[i]), &tables[8 * i]);
  P4 acc = identity();
  for (int k = 63; k >= 0; --k) {
    if (k != 63) acc = dbl_n(acc, 4);
    for (std::size_t i = 0; i < n; ++i)
      acc = add(acc, select(&tables[8 * i], digits[i][static_cast<std::size_t>(k)]));
  }
  return to_edwards(acc);
}

EdwardsPoint precomputed_mul(const AffineNiels* tables, const std::array<std::int8_t, 64>* digits,
                             std::size_t n) {
  // The serial selection reads the whole row in constant time; only the chosen
  // entry is moved into the lanes.
  P4 acc = identity();
  for (int k = 63; k >= 0; --k) {
    if (k != 63) acc = dbl_n(acc, 4);
    for (std::size_t i = 0; i < n; ++i)
      acc = add(acc, from_affine(select_affine(&tables[8 * i], digits[i][static_cast<std::size_t>(k)])));
  }
  return to_edwards(acc);
}

EdwardsPoint fixed_base_mul(const AffineNiels* table, const std::int8_t digits[64]) {
  P4 acc = identity();
  for (int i = 1; i < 64; i += 2)
    acc = add(acc, from_affine(select_affine(&table[static_cast<std::size_t>(8 * (i / 2))], digits[i])));
  acc = dbl_n(acc, 4);
  for (int i = 0; i < 64; i += 2)
    acc = add(acc, from_affine(select_affine(&table[static_cast<std::size_t>(8 * (i / 2))], digits[i])));
  return to_edwards(acc);
}

EdwardsPoint straus_vartime(const EdwardsPoint* points, const std::array<std::int8_t, 256>* nafs,
                            std::size_t n) {
  // Odd multiples P, 3P, ..., 15P for width-5 digits, and their negatives.
  std::vector<Lanes> plus(8 * n), minus(8 * n);
  int top = -1;
  for (std::size_t i = 0; i < n; ++i) {
    const P4 p = from_edwards(points[i]);
    const C4 twice = cache(dbl(p));
    P4 acc = p;
    for (std::size_t j = 0; j < 8; ++j) {
      if (j != 0) acc = add(acc, twice);
      const C4 c = cache(acc);
      plus[8 * i + j] = store(c.v);
      minus[8 * i + j] = store(negate(c).v);
    }
    for (int k = 255; k > top; --k) {
      if (nafs[i][static_cast<std::size_t>(k)] != 0) {
        top = k;
        break;
      }
    }
  }
  P4 acc = identity();
  for (int k = top; k >= 0; --k) {
    acc = dbl(acc);
    for (std::size_t i = 0; i < n; ++i) {
      const std::int8_t d = nafs[i][static_cast<std::size_t>(k)];
      if (d > 0) acc = add(acc, C4{load(plus[8 * i + static_cast<std::size_t>(d / 2)])});
      else if (d < 0) acc = add(acc, C4{load(minus[8 * i + static_cast<std::size_t>(-d / 2)])});
    }
  }
  return to_edwards(acc);
}

EdwardsPoint pippenger_vartime(const EdwardsPoint* points, const std::int8_t* digits, std::size_t n, int w,
                               int windows) {
  std::vector<Lanes> plus(n), minus(n);
  for (std::size_t i = 0; i < n; ++i) {
    const C4 c = cache(from_edwards(points[i]));
    plus[i] = store(c.v);
    minus[i] = store(negate(c).v);
  }
  const std::size_t buckets_per_window = std::size_t{1} << (w - 1);
  std::vector<Lanes> buckets(buckets_per_window);
  const Lanes empty = store(identity().v);
  P4 total = identity();
  for (int j = windows - 1; j >= 0; --j) {
    if (j != windows - 1) total = dbl_n(total, w);
    std::fill(buckets.begin(), buckets.end(), empty);
    for (std::size_t i = 0; i < n; ++i) {
      const std::int8_t d = digits[i * static_cast<std::size_t>(windows) + static_cast<std::size_t>(j)];
      if (d > 0) {
        Lanes& b = buckets[static_cast<std::size_t>(d - 1)];
        b = store(add(P4{load(b)}, C4{load(plus[i])}).v);
      } else if (d < 0) {
        Lanes& b = buckets[static_cast<std::size_t>(-d - 1)];
        b = store(add(P4{load(b)}, C4{load(minus[i])}).v);
      }
    }
    // Σ (b+1)·bucket[b] as a sum of suffix sums.
    P4 running{load(buckets.back())};
    P4 sum = running;
    for (std::size_t b = buckets_per_window - 1; b-- > 0;) {
      running = add(running, cache(P4{load(buckets[b])}));
      sum = add(sum, cache(running));
    }
    total = add(total, cache(sum));
  }
  return to_edwards(total);
}

EdwardsPoint run_schedule(const Step* steps, const std::size_t* offsets, int top) {
  P4 acc = identity();
  for (int k = top; k >= 0; --k) {
    acc = dbl(acc);
    const auto at = static_cast<std::size_t>(k);
    for (std::size_t s = offsets[at]; s < offsets[at + 1]; ++s) {
      const Step& step = steps[s];
      C4 c = step.affine ? from_affine(*static_cast<const AffineNiels*>(step.entry))
                         : from_projective(*static_cast<const ProjectiveNiels*>(step.entry));
      if (step.negative) c = negate(c);
      acc = add(acc, c);
    }
  }
  return to_edwards(acc);
}

}  // namespace quillmere::crypto::detail::ifma

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // QM_HAVE_IFMA_BACKEND
