#include "quillmere-crypto/edwards.hpp"

#include <vector>

namespace quillmere::crypto::detail {

namespace {

// 1 when a == b; no branch on either value.
std::uint64_t u64_eq(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t d = a ^ b;
  return 1 ^ ((d | (0 - d)) >> 63);
}

// |x| and the sign bit of a digit, computed without branching.
void digit_abs(std::int8_t x, std::uint64_t& abs, std::uint64_t& negative) {
  const auto wide = static_cast<std::uint64_t>(static_cast<std::int64_t>(x));
  const std::uint64_t sign_mask = 0 - (wide >> 63);
  abs = (wide + sign_mask) ^ sign_mask;
  negative = sign_mask & 1;
}

std::uint64_t load_u64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

EdwardsPoint mul_by_pow2(const EdwardsPoint& p, int k) {
  ProjectivePoint r = to_projective(p);
  for (int i = 0; i < k - 1; ++i) r = to_projective(dbl(r));
  return to_extended(dbl(r));
}

ProjectiveNiels select_niels(const ProjectiveNiels table[8], std::int8_t x) {
  std::uint64_t abs, negative;
  digit_abs(x, abs, negative);
  ProjectiveNiels t;
  for (std::uint64_t j = 1; j <= 8; ++j) {
    const std::uint64_t c = u64_eq(abs, j);
    fe_cmov(t.YpX, table[j - 1].YpX, c);
    fe_cmov(t.YmX, table[j - 1].YmX, c);
    fe_cmov(t.Z, table[j - 1].Z, c);
    fe_cmov(t.T2d, table[j - 1].T2d, c);
  }
  // -(x, y) = (-x, y): Y+X and Y-X trade places and T changes sign.
  fe_cswap(t.YpX, t.YmX, negative);
  t.T2d = fe_cneg(t.T2d, negative);
  return t;
}

AffineNiels select_affine(const AffineNiels table[8], std::int8_t x) {
  std::uint64_t abs, negative;
  digit_abs(x, abs, negative);
  AffineNiels t;
  for (std::uint64_t j = 1; j <= 8; ++j) {
    const std::uint64_t c = u64_eq(abs, j);
    fe_cmov(t.YpX, table[j - 1].YpX, c);
    fe_cmov(t.YmX, table[j - 1].YmX, c);
    fe_cmov(t.XY2d, table[j - 1].XY2d, c);
  }
  fe_cswap(t.YpX, t.YmX, negative);
  t.XY2d = fe_cneg(t.XY2d, negative);
  return t;
}

void multiples_table(const EdwardsPoint& p, ProjectiveNiels out[8]) {
  out[0] = to_niels(p);
  EdwardsPoint acc = p;
  for (int i = 1; i < 8; ++i) {
    acc = to_extended(add(acc, out[0]));
    out[i] = to_niels(acc);
  }
}

void radix16_digits(const std::uint8_t s[32], std::int8_t out[64]) {
  for (int i = 0; i < 32; ++i) {
    out[2 * i] = static_cast<std::int8_t>(s[i] & 15);
    out[2 * i + 1] = static_cast<std::int8_t>((s[i] >> 4) & 15);
  }
  // Recentre each digit into [-8, 8) and push the excess up.
  for (int i = 0; i < 63; ++i) {
    const int carry = (out[i] + 8) >> 4;
    out[i] = static_cast<std::int8_t>(out[i] - (carry << 4));
    out[i + 1] = static_cast<std::int8_t>(out[i + 1] + carry);
  }
}

void naf_digits(const std::uint8_t s[32], int w, std::int8_t out[256]) {
  std::uint64_t x[5] = {load_u64(s), load_u64(s + 8), load_u64(s + 16), load_u64(s + 24), 0};
  for (int i = 0; i < 256; ++i) out[i] = 0;
  const std::uint64_t width = std::uint64_t{1} << w;
  const std::uint64_t window_mask = width - 1;
  std::uint64_t carry = 0;
  int pos = 0;
  while (pos < 256) {
    const int idx = pos / 64, bit = pos % 64;
    const std::uint64_t bits = bit < 64 - w ? x[idx] >> bit : (x[idx] >> bit) | (x[idx + 1] << (64 - bit));
    const std::uint64_t window = carry + (bits & window_mask);
    if ((window & 1) == 0) {
      ++pos;
      continue;
    }
    if (window < width / 2) {
      carry = 0;
      out[pos] = static_cast<std::int8_t>(window);
    } else {
      carry = 1;
      out[pos] =
          static_cast<std::int8_t>(static_cast<std::int64_t>(window) - static_cast<std::int64_t>(width));
    }
    pos += w;
  }
}

std::uint64_t ristretto_eq(const EdwardsPoint& a, const EdwardsPoint& b) {
  const std::uint64_t xy = fe_eq(fe_mul(a.X, b.Y), fe_mul(a.Y, b.X));
  const std::uint64_t yy = fe_eq(fe_mul(a.Y, b.Y), fe_mul(a.X, b.X));
  return xy | yy;
}

std::uint64_t ristretto_is_identity(const EdwardsPoint& a) {
  return fe_is_zero(a.X) | fe_is_zero(a.Y);
}

void ristretto_encode(std::uint8_t out[32], const EdwardsPoint& p) {
  const Fe u1 = fe_mul(fe_add(p.Z, p.Y), fe_sub(p.Z, p.Y));
  const Fe u2 = fe_mul(p.X, p.Y);
  const Fe invsqrt = fe_sqrt_ratio_m1(kFeOne, fe_mul(u1, fe_square(u2))).root;
  const Fe den1 = fe_mul(invsqrt, u1);
  const Fe den2 = fe_mul(invsqrt, u2);
  const Fe z_inv = fe_mul(fe_mul(den1, den2), p.T);
  const Fe ix0 = fe_mul(p.X, kSqrtM1);
  const Fe iy0 = fe_mul(p.Y, kSqrtM1);
  const Fe enchanted_denominator = fe_mul(den1, kInvSqrtAMinusD);
  const std::uint64_t rotate = fe_is_negative(fe_mul(p.T, z_inv));
  const Fe x = fe_select(p.X, iy0, rotate);
  Fe y = fe_select(p.Y, ix0, rotate);
  const Fe den_inv = fe_select(den2, enchanted_denominator, rotate);
  y = fe_cneg(y, fe_is_negative(fe_mul(x, z_inv)));
  const Fe s = fe_abs(fe_mul(den_inv, fe_sub(p.Z, y)));
  fe_to_bytes(out, s);
}

bool ristretto_decode(const std::uint8_t in[32], EdwardsPoint& out) {
  const Fe s = fe_from_bytes(in);
  std::uint8_t canonical[32];
  fe_to_bytes(canonical, s);
  // Re-encoding catches values >= p and a set bit 255 alike.
  std::uint8_t diff = 0;
  for (int i = 0; i < 32; ++i) diff = static_cast<std::uint8_t>(diff | (canonical[i] ^ in[i]));
  const bool canonical_ok = diff == 0;
  const bool s_negative = fe_is_negative(s) != 0;

  const Fe ss = fe_square(s);
  const Fe u1 = fe_sub(kFeOne, ss);
  const Fe u2 = fe_add(kFeOne, ss);
  const Fe u2_sqr = fe_square(u2);
  const Fe v = fe_sub(fe_neg(fe_mul(kD, fe_square(u1))), u2_sqr);
  const SqrtRatio inv = fe_sqrt_ratio_m1(kFeOne, fe_mul(v, u2_sqr));
  const Fe den_x = fe_mul(inv.root, u2);
  const Fe den_y = fe_mul(fe_mul(inv.root, den_x), v);
  const Fe x = fe_abs(fe_mul(fe_add(s, s), den_x));
  const Fe y = fe_mul(u1, den_y);
  const Fe t = fe_mul(x, y);
  out = EdwardsPoint{x, y, kFeOne, t};
  return canonical_ok && !s_negative && inv.was_square != 0 && fe_is_negative(t) == 0 && fe_is_zero(y) == 0;
}

EdwardsPoint ristretto_elligator(const std::uint8_t in[32]) {
  const Fe t = fe_from_bytes(in);
  const Fe r = fe_mul(kSqrtM1, fe_square(t));
  const Fe u = fe_mul(fe_add(r, kFeOne), kOneMinusDSq);
  const Fe minus_one = fe_neg(kFeOne);
  const Fe v = fe_mul(fe_sub(minus_one, fe_mul(r, kD)), fe_add(r, kD));
  const SqrtRatio sr = fe_sqrt_ratio_m1(u, v);
  const Fe s_prime = fe_neg(fe_abs(fe_mul(sr.root, t)));
  const Fe s = fe_select(s_prime, sr.root, sr.was_square);
  const Fe c = fe_select(r, minus_one, sr.was_square);
  const Fe n = fe_sub(fe_mul(fe_mul(c, fe_sub(r, kFeOne)), kDMinusOneSq), v);
  const Fe s_sq = fe_square(s);
  const Fe w0 = fe_mul(fe_add(s, s), v);
  const Fe w1 = fe_mul(n, kSqrtAdMinusOne);
  const Fe w2 = fe_sub(kFeOne, s_sq);
  const Fe w3 = fe_add(kFeOne, s_sq);
  return EdwardsPoint{fe_mul(w0, w3), fe_mul(w2, w1), fe_mul(w1, w3), fe_mul(w0, w2)};
}

const EdwardsPoint& edwards_basepoint() {
  static const EdwardsPoint b{
      Fe{{0x62d608f25d51a, 0x412a4b4f6592a, 0x75b7171a4b31d, 0x1ff60527118fe, 0x216936d3cd6e5}},
      Fe{{0x6666666666658, 0x4cccccccccccc, 0x1999999999999, 0x3333333333333, 0x6666666666666}}, kFeOne,
      Fe{{0x68ab3a5b7dda3, 0x00eea2a5eadbb, 0x2af8df483c27e, 0x332b375274732, 0x67875f0fd78b7}}};
  return b;
}

void batch_to_affine_niels(const EdwardsPoint* in, AffineNiels* out, std::size_t n) {
  std::vector<Fe> z_inv(n);
  for (std::size_t i = 0; i < n; ++i) z_inv[i] = in[i].Z;
  fe_batch_invert(z_inv.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    const Fe x = fe_mul(in[i].X, z_inv[i]);
    const Fe y = fe_mul(in[i].Y, z_inv[i]);
    out[i] = AffineNiels{fe_add(y, x), fe_sub(y, x), fe_mul(fe_mul(x, y), kD2)};
  }
}

}  // namespace quillmere::crypto::detail
