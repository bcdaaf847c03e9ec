#include "quillmere-crypto/field25519.hpp"

#include <cstddef>
#include <vector>

namespace quillmere::crypto::detail {

namespace {

std::uint64_t load_u64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Fully reduced limbs: the unique representative below p.
Fe fe_reduce_full(const Fe& a) {
  Fe r = fe_weak_reduce(a);
  // q = 1 exactly when r >= p: adding 19 then carries out of bit 255.
  std::uint64_t q = (r.v[0] + 19) >> 51;
  q = (r.v[1] + q) >> 51;
  q = (r.v[2] + q) >> 51;
  q = (r.v[3] + q) >> 51;
  q = (r.v[4] + q) >> 51;
  r.v[0] += 19 * q;
  r.v[1] += r.v[0] >> 51;
  r.v[0] &= kLow51;
  r.v[2] += r.v[1] >> 51;
  r.v[1] &= kLow51;
  r.v[3] += r.v[2] >> 51;
  r.v[2] &= kLow51;
  r.v[4] += r.v[3] >> 51;
  r.v[3] &= kLow51;
  r.v[4] &= kLow51;
  return r;
}

// z^(2^250 - 1) and z^11, the shared prefix of the inversion and square-root chains.
void pow22501(const Fe& z, Fe& t250, Fe& z11) {
  const Fe z2 = fe_square(z);
  const Fe z9 = fe_mul(fe_square_n(z2, 2), z);
  z11 = fe_mul(z2, z9);
  const Fe z5_0 = fe_mul(fe_square(z11), z9);           // 2^5 - 1
  const Fe z10_0 = fe_mul(fe_square_n(z5_0, 5), z5_0);  // 2^10 - 1
  const Fe z20_0 = fe_mul(fe_square_n(z10_0, 10), z10_0);
  const Fe z40_0 = fe_mul(fe_square_n(z20_0, 20), z20_0);
  const Fe z50_0 = fe_mul(fe_square_n(z40_0, 10), z10_0);
  const Fe z100_0 = fe_mul(fe_square_n(z50_0, 50), z50_0);
  const Fe z200_0 = fe_mul(fe_square_n(z100_0, 100), z100_0);
  t250 = fe_mul(fe_square_n(z200_0, 50), z50_0);
}

}  // namespace

void fe_to_bytes(std::uint8_t out[32], const Fe& a) {
  const Fe r = fe_reduce_full(a);
  const std::uint64_t w[4] = {r.v[0] | (r.v[1] << 51), (r.v[1] >> 13) | (r.v[2] << 38),
                              (r.v[2] >> 26) | (r.v[3] << 25), (r.v[3] >> 39) | (r.v[4] << 12)};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 8; ++j) out[8 * i + j] = static_cast<std::uint8_t>(w[i] >> (8 * j));
}

Fe fe_from_bytes(const std::uint8_t in[32]) {
  const std::uint64_t w0 = load_u64(in), w1 = load_u64(in + 8), w2 = load_u64(in + 16),
                      w3 = load_u64(in + 24);
  return Fe{{w0 & kLow51, ((w0 >> 51) | (w1 << 13)) & kLow51, ((w1 >> 38) | (w2 << 26)) & kLow51,
             ((w2 >> 25) | (w3 << 39)) & kLow51, (w3 >> 12) & kLow51}};
}

std::uint64_t fe_eq(const Fe& a, const Fe& b) {
  std::uint8_t x[32], y[32];
  fe_to_bytes(x, a);
  fe_to_bytes(y, b);
  std::uint64_t d = 0;
  for (int i = 0; i < 32; ++i) d |= static_cast<std::uint64_t>(x[i] ^ y[i]);
  return ((d - 1) >> 63) & 1;  // d < 2^8, so d - 1 wraps only for d == 0
}

std::uint64_t fe_is_zero(const Fe& a) {
  return fe_eq(a, kFeZero);
}

std::uint64_t fe_is_negative(const Fe& a) {
  return fe_reduce_full(a).v[0] & 1;
}

Fe fe_invert(const Fe& a) {
  Fe t250, z11;
  pow22501(a, t250, z11);
  return fe_mul(fe_square_n(t250, 5), z11);  // 2^255 - 21 = p - 2
}

Fe fe_pow_p58(const Fe& a) {
  Fe t250, z11;
  pow22501(a, t250, z11);
  return fe_mul(fe_square_n(t250, 2), a);  // 2^252 - 3 = (p - 5)/8
}

SqrtRatio fe_sqrt_ratio_m1(const Fe& u, const Fe& v) {
  const Fe v3 = fe_mul(fe_square(v), v);
  const Fe v7 = fe_mul(fe_square(v3), v);
  Fe r = fe_mul(fe_mul(u, v3), fe_pow_p58(fe_mul(u, v7)));
  const Fe check = fe_mul(v, fe_square(r));
  const Fe u_neg = fe_neg(u);
  const std::uint64_t correct = fe_eq(check, u);
  const std::uint64_t flipped = fe_eq(check, u_neg);
  const std::uint64_t flipped_i = fe_eq(check, fe_mul(u_neg, kSqrtM1));
  r = fe_select(r, fe_mul(kSqrtM1, r), flipped | flipped_i);
  return SqrtRatio{correct | flipped, fe_abs(r)};
}

void fe_batch_invert(Fe* elems, std::size_t n) {
  if (n == 0) return;
  std::vector<Fe> prefix(n);
  // A zero is inverted as one and put back afterwards, so it spoils no other
  // result; which elements are zero decides no branch.
  std::vector<std::uint64_t> zero(n);
  Fe acc = kFeOne;
  for (std::size_t i = 0; i < n; ++i) {
    zero[i] = fe_is_zero(elems[i]);
    elems[i] = fe_select(elems[i], kFeOne, zero[i]);
    prefix[i] = acc;
    acc = fe_mul(acc, elems[i]);
  }
  acc = fe_invert(acc);
  for (std::size_t i = n; i-- > 0;) {
    const Fe inv = fe_mul(acc, prefix[i]);
    acc = fe_mul(acc, elems[i]);
    elems[i] = fe_select(inv, kFeZero, zero[i]);
  }
}

}  // namespace quillmere::crypto::detail
