#include "quillmere-crypto/scalar52.hpp"

#include "quillmere-crypto/field25519.hpp"

namespace quillmere::crypto::detail {

namespace {

constexpr std::uint64_t kLow52 = (std::uint64_t{1} << 52) - 1;

constexpr Scalar52 kL{{0x2631a5cf5d3ed, 0xdea2f79cd6581, 0x000000014def9, 0x0000000000000, 0x0100000000000}};
// -ℓ^-1 mod 2^52.
constexpr std::uint64_t kLFactor = 0x51da312547e1b;
// R mod ℓ and R^2 mod ℓ.
constexpr Scalar52 kR{{0xf48bd6721e6ed, 0x3bab5ac67e45a, 0xfffffeb35e51b, 0xfffffffffffff, 0x00fffffffffff}};
constexpr Scalar52 kRR{{0x9d265e952d13b, 0xd63c715bea69f, 0x5be65cb687604, 0x3dceec73d217f, 0x009411b7c309a}};

u128 m(std::uint64_t x, std::uint64_t y) {
  return static_cast<u128>(x) * y;
}

std::uint64_t load_u64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// a - b, plus ℓ when that went below zero. Needs a, b < 2^260 with a - b > -ℓ.
Scalar52 sub_raw(const Scalar52& a, const Scalar52& b) {
  Scalar52 d;
  std::uint64_t borrow = 0;
  for (int i = 0; i < 5; ++i) {
    d.v[i] = a.v[i] - (b.v[i] + (borrow >> 63));
    borrow = d.v[i];
    d.v[i] &= kLow52;
  }
  const std::uint64_t underflow = 0 - (borrow >> 63);
  std::uint64_t carry = 0;
  for (int i = 0; i < 5; ++i) {
    carry = (carry >> 52) + d.v[i] + (kL.v[i] & underflow);
    d.v[i] = carry & kLow52;
  }
  return d;
}

struct Wide {
  u128 z[9];
};

Wide mul_internal(const Scalar52& a, const Scalar52& b) {
  const std::uint64_t* x = a.v;
  const std::uint64_t* y = b.v;
  return Wide{{m(x[0], y[0]), m(x[0], y[1]) + m(x[1], y[0]), m(x[0], y[2]) + m(x[1], y[1]) + m(x[2], y[0]),
               m(x[0], y[3]) + m(x[1], y[2]) + m(x[2], y[1]) + m(x[3], y[0]),
               m(x[0], y[4]) + m(x[1], y[3]) + m(x[2], y[2]) + m(x[3], y[1]) + m(x[4], y[0]),
               m(x[1], y[4]) + m(x[2], y[3]) + m(x[3], y[2]) + m(x[4], y[1]),
               m(x[2], y[4]) + m(x[3], y[3]) + m(x[4], y[2]), m(x[3], y[4]) + m(x[4], y[3]), m(x[4], y[4])}};
}

Wide square_internal(const Scalar52& a) {
  const std::uint64_t* x = a.v;
  const std::uint64_t x0_2 = x[0] * 2, x1_2 = x[1] * 2, x2_2 = x[2] * 2, x3_2 = x[3] * 2;
  return Wide{{m(x[0], x[0]), m(x0_2, x[1]), m(x0_2, x[2]) + m(x[1], x[1]), m(x0_2, x[3]) + m(x1_2, x[2]),
               m(x0_2, x[4]) + m(x1_2, x[3]) + m(x[2], x[2]), m(x1_2, x[4]) + m(x2_2, x[3]),
               m(x2_2, x[4]) + m(x[3], x[3]), m(x3_2, x[4]), m(x[4], x[4])}};
}

// One step of the reduction: the multiple of ℓ that clears the low 52 bits.
std::uint64_t reduce_step(u128 sum, u128& carry) {
  const std::uint64_t p = (static_cast<std::uint64_t>(sum) * kLFactor) & kLow52;
  carry = (sum + m(p, kL.v[0])) >> 52;
  return p;
}

std::uint64_t carry_step(u128 sum, u128& carry) {
  carry = sum >> 52;
  return static_cast<std::uint64_t>(sum) & kLow52;
}

// z / R mod ℓ for z < R·ℓ.
Scalar52 montgomery_reduce(const Wide& w) {
  const u128* z = w.z;
  const std::uint64_t* l = kL.v;  // l[3] is zero
  u128 c;
  const std::uint64_t n0 = reduce_step(z[0], c);
  const std::uint64_t n1 = reduce_step(c + z[1] + m(n0, l[1]), c);
  const std::uint64_t n2 = reduce_step(c + z[2] + m(n0, l[2]) + m(n1, l[1]), c);
  const std::uint64_t n3 = reduce_step(c + z[3] + m(n1, l[2]) + m(n2, l[1]), c);
  const std::uint64_t n4 = reduce_step(c + z[4] + m(n0, l[4]) + m(n2, l[2]) + m(n3, l[1]), c);
  Scalar52 r;
  r.v[0] = carry_step(c + z[5] + m(n1, l[4]) + m(n3, l[2]) + m(n4, l[1]), c);
  r.v[1] = carry_step(c + z[6] + m(n2, l[4]) + m(n4, l[2]), c);
  r.v[2] = carry_step(c + z[7] + m(n3, l[4]), c);
  r.v[3] = carry_step(c + z[8] + m(n4, l[4]), c);
  r.v[4] = static_cast<std::uint64_t>(c);
  return sub_raw(r, kL);  // the reduction leaves a value below 2ℓ
}

Scalar52 mont_mul(const Scalar52& a, const Scalar52& b) {
  return montgomery_reduce(mul_internal(a, b));
}

Scalar52 mont_square(const Scalar52& a) {
  return montgomery_reduce(square_internal(a));
}

}  // namespace

Scalar52 sc_from_bytes(const std::uint8_t in[32]) {
  const std::uint64_t w0 = load_u64(in), w1 = load_u64(in + 8), w2 = load_u64(in + 16),
                      w3 = load_u64(in + 24);
  return Scalar52{{w0 & kLow52, ((w0 >> 52) | (w1 << 12)) & kLow52, ((w1 >> 40) | (w2 << 24)) & kLow52,
                   ((w2 >> 28) | (w3 << 36)) & kLow52, w3 >> 16}};
}

void sc_to_bytes(std::uint8_t out[32], const Scalar52& a) {
  const std::uint64_t w[4] = {a.v[0] | (a.v[1] << 52), (a.v[1] >> 12) | (a.v[2] << 40),
                              (a.v[2] >> 24) | (a.v[3] << 28), (a.v[3] >> 36) | (a.v[4] << 16)};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 8; ++j) out[8 * i + j] = static_cast<std::uint8_t>(w[i] >> (8 * j));
}

Scalar52 sc_from_bytes_wide(const std::uint8_t in[64]) {
  std::uint64_t w[8];
  for (int i = 0; i < 8; ++i) w[i] = load_u64(in + 8 * i);
  const Scalar52 lo{{w[0] & kLow52, ((w[0] >> 52) | (w[1] << 12)) & kLow52,
                     ((w[1] >> 40) | (w[2] << 24)) & kLow52, ((w[2] >> 28) | (w[3] << 36)) & kLow52,
                     ((w[3] >> 16) | (w[4] << 48)) & kLow52}};
  const Scalar52 hi{{(w[4] >> 4) & kLow52, ((w[4] >> 56) | (w[5] << 8)) & kLow52,
                     ((w[5] >> 44) | (w[6] << 20)) & kLow52, ((w[6] >> 32) | (w[7] << 32)) & kLow52,
                     w[7] >> 20}};
  // lo + hi·2^260: lo·R/R and hi·R²/R, each already below ℓ.
  return sc_add(mont_mul(lo, kR), mont_mul(hi, kRR));
}

Scalar52 sc_add(const Scalar52& a, const Scalar52& b) {
  Scalar52 s;
  std::uint64_t carry = 0;
  for (int i = 0; i < 5; ++i) {
    carry = a.v[i] + b.v[i] + (carry >> 52);
    s.v[i] = carry & kLow52;
  }
  return sub_raw(s, kL);
}

Scalar52 sc_sub(const Scalar52& a, const Scalar52& b) {
  return sub_raw(a, b);
}

Scalar52 sc_mul(const Scalar52& a, const Scalar52& b) {
  return mont_mul(mont_mul(a, b), kRR);
}

Scalar52 sc_square(const Scalar52& a) {
  return mont_mul(mont_square(a), kRR);
}

Scalar52 sc_invert(const Scalar52& a) {
  // ℓ - 2, most significant nibble first. The exponent is public, so the window
  // walk may skip zero nibbles.
  static constexpr std::uint8_t kExp[32] = {0xeb, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                            0xa2, 0xde, 0xf9, 0xde, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};
  Scalar52 powers[16];
  powers[0] = kR;                // 1 in Montgomery form
  powers[1] = mont_mul(a, kRR);  // a·R
  for (int i = 2; i < 16; ++i) powers[i] = mont_mul(powers[i - 1], powers[1]);
  Scalar52 acc = kR;
  bool started = false;
  for (int i = 63; i >= 0; --i) {
    const int nibble = (kExp[i / 2] >> (4 * (i % 2))) & 15;
    if (started) acc = mont_square(mont_square(mont_square(mont_square(acc))));
    if (nibble != 0) {
      acc = mont_mul(acc, powers[nibble]);
      started = true;
    }
  }
  // Leave Montgomery form: multiply by 1.
  return mont_mul(acc, Scalar52{{1, 0, 0, 0, 0}});
}

}  // namespace quillmere::crypto::detail
