#pragma once

#include <cstdint>

// Arithmetic modulo p = 2^255 - 19 for the group layer: five 51-bit limbs with
// 128-bit products. Everything here is constant time; choices are masks, never
// branches. Internal to quillmere-crypto.
namespace quillmere::crypto::detail {

// GCC and Clang extension; __extension__ keeps -Wpedantic quiet about it.
__extension__ typedef unsigned __int128 u128;

// value = v[0] + v[1]·2^51 + ... + v[4]·2^204. Between reductions a limb may run
// a few bits past 51: sums of two reduced values are fine as multiplication inputs,
// sums of sums are not.
struct Fe {
  std::uint64_t v[5];
};

inline constexpr std::uint64_t kLow51 = (std::uint64_t{1} << 51) - 1;

inline constexpr Fe kFeZero{{0, 0, 0, 0, 0}};
inline constexpr Fe kFeOne{{1, 0, 0, 0, 0}};

// Curve constants (d = -121665/121666) and the constants of the ristretto255 maps.
inline constexpr Fe kD{{0x34dca135978a3, 0x1a8283b156ebd, 0x5e7a26001c029, 0x739c663a03cbb, 0x52036cee2b6ff}};
inline constexpr Fe kD2{
    {0x69b9426b2f159, 0x35050762add7a, 0x3cf44c0038052, 0x6738cc7407977, 0x2406d9dc56dff}};
inline constexpr Fe kSqrtM1{
    {0x61b274a0ea0b0, 0x0d5a5fc8f189d, 0x7ef5e9cbd0c60, 0x78595a6804c9e, 0x2b8324804fc1d}};
inline constexpr Fe kSqrtAdMinusOne{
    {0x7f6a0497b2e1b, 0x1836f0a97afd2, 0x7d747f6be7638, 0x456079e7e6498, 0x376931bf2b834}};
inline constexpr Fe kInvSqrtAMinusD{
    {0x0fdaa805d40ea, 0x2eb482e57d339, 0x007610274bc58, 0x6510b613dc8ff, 0x786c8905cfaff}};
inline constexpr Fe kOneMinusDSq{
    {0x409c1945fc176, 0x719abc6a1fc4f, 0x1c37f90b20684, 0x06bccca55eedf, 0x029072a8b2b3e}};
inline constexpr Fe kDMinusOneSq{
    {0x55aaa44ed4d20, 0x59603c3332635, 0x26d3baf4a7928, 0x120a66e6997a9, 0x5968b37af66c2}};

// All-ones when bit is 1, zero when 0. `bit` must be 0 or 1.
inline std::uint64_t mask_of(std::uint64_t bit) {
  return 0 - bit;
}

// Carries every limb down to 51 bits (the value is unchanged, not fully reduced).
inline Fe fe_weak_reduce(const Fe& a) {
  Fe r = a;
  const std::uint64_t c0 = r.v[0] >> 51, c1 = r.v[1] >> 51, c2 = r.v[2] >> 51, c3 = r.v[3] >> 51,
                      c4 = r.v[4] >> 51;
  r.v[0] = (r.v[0] & kLow51) + c4 * 19;
  r.v[1] = (r.v[1] & kLow51) + c0;
  r.v[2] = (r.v[2] & kLow51) + c1;
  r.v[3] = (r.v[3] & kLow51) + c2;
  r.v[4] = (r.v[4] & kLow51) + c3;
  return r;
}

inline Fe fe_add(const Fe& a, const Fe& b) {
  return Fe{{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3], a.v[4] + b.v[4]}};
}

// a - b computed as (a + 16p) - b, which stays non-negative for any b a multiplication
// accepts, then carried.
inline Fe fe_sub(const Fe& a, const Fe& b) {
  constexpr std::uint64_t k16p0 = 0x7ffffffffffed0, k16pi = 0x7ffffffffffff0;
  return fe_weak_reduce(Fe{{(a.v[0] + k16p0) - b.v[0], (a.v[1] + k16pi) - b.v[1], (a.v[2] + k16pi) - b.v[2],
                            (a.v[3] + k16pi) - b.v[3], (a.v[4] + k16pi) - b.v[4]}});
}

inline Fe fe_neg(const Fe& a) {
  return fe_sub(kFeZero, a);
}

inline u128 m64(std::uint64_t x, std::uint64_t y) {
  return static_cast<u128>(x) * y;
}

// Carries five 128-bit column sums into a weakly reduced element.
inline Fe fe_carry_columns(u128 c0, u128 c1, u128 c2, u128 c3, u128 c4) {
  Fe r;
  c1 += static_cast<std::uint64_t>(c0 >> 51);
  r.v[0] = static_cast<std::uint64_t>(c0) & kLow51;
  c2 += static_cast<std::uint64_t>(c1 >> 51);
  r.v[1] = static_cast<std::uint64_t>(c1) & kLow51;
  c3 += static_cast<std::uint64_t>(c2 >> 51);
  r.v[2] = static_cast<std::uint64_t>(c2) & kLow51;
  c4 += static_cast<std::uint64_t>(c3 >> 51);
  r.v[3] = static_cast<std::uint64_t>(c3) & kLow51;
  const std::uint64_t carry = static_cast<std::uint64_t>(c4 >> 51);
  r.v[4] = static_cast<std::uint64_t>(c4) & kLow51;
  r.v[0] += carry * 19;
  r.v[1] += r.v[0] >> 51;
  r.v[0] &= kLow51;
  return r;
}

// Inputs with limbs below 2^54.
inline Fe fe_mul(const Fe& a, const Fe& b) {
  const std::uint64_t b1 = b.v[1] * 19, b2 = b.v[2] * 19, b3 = b.v[3] * 19, b4 = b.v[4] * 19;
  const u128 c0 = m64(a.v[0], b.v[0]) + m64(a.v[4], b1) + m64(a.v[3], b2) + m64(a.v[2], b3) + m64(a.v[1], b4);
  const u128 c1 =
      m64(a.v[1], b.v[0]) + m64(a.v[0], b.v[1]) + m64(a.v[4], b2) + m64(a.v[3], b3) + m64(a.v[2], b4);
  const u128 c2 =
      m64(a.v[2], b.v[0]) + m64(a.v[1], b.v[1]) + m64(a.v[0], b.v[2]) + m64(a.v[4], b3) + m64(a.v[3], b4);
  const u128 c3 =
      m64(a.v[3], b.v[0]) + m64(a.v[2], b.v[1]) + m64(a.v[1], b.v[2]) + m64(a.v[0], b.v[3]) + m64(a.v[4], b4);
  const u128 c4 = m64(a.v[4], b.v[0]) + m64(a.v[3], b.v[1]) + m64(a.v[2], b.v[2]) + m64(a.v[1], b.v[3]) +
                  m64(a.v[0], b.v[4]);
  return fe_carry_columns(c0, c1, c2, c3, c4);
}

inline Fe fe_square(const Fe& a) {
  const std::uint64_t a0_2 = a.v[0] * 2, a1_2 = a.v[1] * 2, a3_19 = a.v[3] * 19, a4_19 = a.v[4] * 19;
  const u128 c0 = m64(a.v[0], a.v[0]) + m64(a1_2, a4_19) + m64(a.v[2] * 2, a3_19);
  const u128 c1 = m64(a0_2, a.v[1]) + m64(a.v[2] * 2, a4_19) + m64(a.v[3], a3_19);
  const u128 c2 = m64(a0_2, a.v[2]) + m64(a.v[1], a.v[1]) + m64(a.v[3] * 2, a4_19);
  const u128 c3 = m64(a0_2, a.v[3]) + m64(a1_2, a.v[2]) + m64(a.v[4], a4_19);
  const u128 c4 = m64(a0_2, a.v[4]) + m64(a1_2, a.v[3]) + m64(a.v[2], a.v[2]);
  return fe_carry_columns(c0, c1, c2, c3, c4);
}

// a^(2^k), k >= 1.
inline Fe fe_square_n(Fe a, int k) {
  for (int i = 0; i < k; ++i) a = fe_square(a);
  return a;
}

// r = b when choice is 1, a when 0.
inline Fe fe_select(const Fe& a, const Fe& b, std::uint64_t choice) {
  const std::uint64_t m = mask_of(choice);
  Fe r;
  for (int i = 0; i < 5; ++i) r.v[i] = a.v[i] ^ (m & (a.v[i] ^ b.v[i]));
  return r;
}

inline void fe_cmov(Fe& a, const Fe& b, std::uint64_t choice) {
  a = fe_select(a, b, choice);
}

inline void fe_cswap(Fe& a, Fe& b, std::uint64_t choice) {
  const std::uint64_t m = mask_of(choice);
  for (int i = 0; i < 5; ++i) {
    const std::uint64_t t = m & (a.v[i] ^ b.v[i]);
    a.v[i] ^= t;
    b.v[i] ^= t;
  }
}

// The canonical little-endian encoding (fully reduced, bit 255 clear).
void fe_to_bytes(std::uint8_t out[32], const Fe& a);
// Reads 32 bytes ignoring bit 255; the value may be p..2^255-1 (not rejected here).
Fe fe_from_bytes(const std::uint8_t in[32]);

// 1 when equal modulo p.
std::uint64_t fe_eq(const Fe& a, const Fe& b);
std::uint64_t fe_is_zero(const Fe& a);
// The low bit of the canonical encoding: the sign convention of ristretto255.
std::uint64_t fe_is_negative(const Fe& a);

inline Fe fe_cneg(const Fe& a, std::uint64_t choice) {
  return fe_select(a, fe_neg(a), choice);
}
inline Fe fe_abs(const Fe& a) {
  return fe_cneg(a, fe_is_negative(a));
}

// a^(p-2) by a fixed addition chain; the inverse of zero is zero.
Fe fe_invert(const Fe& a);
// a^((p-5)/8).
Fe fe_pow_p58(const Fe& a);

struct SqrtRatio {
  std::uint64_t was_square;
  Fe root;  // non-negative
};
// sqrt(u/v) when it exists; otherwise sqrt(i·u/v). u = 0 gives (1, 0); v = 0, u != 0 gives (0, 0).
SqrtRatio fe_sqrt_ratio_m1(const Fe& u, const Fe& v);

// Inverts every element with one field inversion; a zero stays zero (as
// fe_invert gives), in constant time.
void fe_batch_invert(Fe* elems, std::size_t n);

}  // namespace quillmere::crypto::detail
