#include "quillmere-crypto/group_batch.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "quillmere-crypto/backend/backend.hpp"
#include "quillmere-crypto/backend/batch_lanes.hpp"

namespace quillmere::crypto {

namespace detail {
namespace {

// Points handled per round: small enough for the stack, large enough that the
// one shared inversion is paid for by many encodings.
constexpr std::size_t kChunk = 64;

std::uint64_t eq_mask(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t d = a ^ b;
  return mask_of(1 ^ ((d | (0 - d)) >> 63));
}

DigitMask digit_mask(std::int8_t digit) {
  const auto wide = static_cast<std::uint64_t>(static_cast<std::int64_t>(digit));
  const std::uint64_t sign = 0 - (wide >> 63);
  const std::uint64_t abs = (wide + sign) ^ sign;
  DigitMask m;
  for (std::uint64_t j = 0; j <= 8; ++j) m.pick[j] = eq_mask(abs, j);
  m.negative = sign & 1;
  return m;
}

void or_masked(Fe& acc, const Fe& x, std::uint64_t mask) {
  for (int k = 0; k < 5; ++k) acc.v[k] |= x.v[k] & mask;
}

// digit·P from the table P..8P; reads every entry, whatever the digit.
ProjectiveNiels select(const ProjectiveNiels table[8], const DigitMask& m) {
  const ProjectiveNiels identity;
  ProjectiveNiels r{kFeZero, kFeZero, kFeZero, kFeZero};
  or_masked(r.YpX, identity.YpX, m.pick[0]);
  or_masked(r.YmX, identity.YmX, m.pick[0]);
  or_masked(r.Z, identity.Z, m.pick[0]);
  for (int j = 0; j < 8; ++j) {
    or_masked(r.YpX, table[j].YpX, m.pick[j + 1]);
    or_masked(r.YmX, table[j].YmX, m.pick[j + 1]);
    or_masked(r.Z, table[j].Z, m.pick[j + 1]);
    or_masked(r.T2d, table[j].T2d, m.pick[j + 1]);
  }
  // -(x, y) = (-x, y): Y+X and Y-X trade places and T changes sign.
  fe_cswap(r.YpX, r.YmX, m.negative);
  r.T2d = fe_cneg(r.T2d, m.negative);
  return r;
}

// The signed radix-16 fixed window of the single multiplication, with the
// digits' masks made once for every point. (Kept out of line: inlined into the
// batch loop, or run on two or four points side by side, it measured slower.)
[[gnu::noinline]] EdwardsPoint mul(const std::array<DigitMask, 64>& masks, const EdwardsPoint& p) {
  ProjectiveNiels table[8];
  multiples_table(p, table);
  CompletedPoint sum = add(EdwardsPoint{}, select(table, masks[63]));
  for (int i = 62; i >= 0; --i) {
    ProjectivePoint r = to_projective(sum);
    for (int k = 0; k < 3; ++k) r = to_projective(dbl(r));
    sum = add(to_extended(dbl(r)), select(table, masks[static_cast<std::size_t>(i)]));
  }
  return to_extended(sum);
}

// What the encoding of 2P needs from P = (X:Y:Z:T). With e = 2XY, f = Z² + dT²,
// g = Y² + X² and h = Z² − dT², 2P = (eh : fg : fh : eg).
struct DoubledState {
  Fe e, f, g, h, eg, fh;
};

DoubledState doubled_state(const EdwardsPoint& p) {
  const Fe xx = fe_square(p.X);
  const Fe yy = fe_square(p.Y);
  const Fe zz = fe_square(p.Z);
  const Fe dtt = fe_mul(fe_square(p.T), kD);
  DoubledState s;
  s.e = fe_mul(p.X, fe_add(p.Y, p.Y));
  s.f = fe_weak_reduce(fe_add(zz, dtt));
  s.g = fe_weak_reduce(fe_add(yy, xx));
  s.h = fe_sub(zz, dtt);
  s.eg = fe_mul(s.e, s.g);
  s.fh = fe_mul(s.f, s.h);
  return s;
}

// The encoding of 2P from its state and inv = 1/(eg·fh). For P of order
// dividing 4, 2P is the identity, eg·fh is zero, and inv = 0 gives the zero
// encoding.
void encode_doubled(std::uint8_t out[32], const DoubledState& st, const Fe& inv) {
  const Fe z_inv = fe_mul(st.eg, inv);  // 1/(fh), 1/Z of 2P
  const Fe t_inv = fe_mul(st.fh, inv);  // 1/(eg), 1/T of 2P
  // The encoding's rotation, decided by the sign of x·y = T/Z of 2P.
  const std::uint64_t rotate = fe_is_negative(fe_mul(st.eg, z_inv));
  const Fe e = fe_select(st.e, st.g, rotate);
  Fe g = fe_select(st.g, fe_neg(st.e), rotate);
  const Fe h = fe_select(st.h, fe_mul(st.f, kSqrtM1), rotate);
  const Fe magic = fe_select(kInvSqrtAMinusD, kSqrtM1, rotate);
  g = fe_cneg(g, fe_is_negative(fe_mul(fe_mul(h, e), z_inv)));
  const Fe s = fe_abs(fe_mul(fe_sub(h, g), fe_mul(magic, fe_mul(g, t_inv))));
  fe_to_bytes(out, s);
}

void double_and_encode_chunk(const EdwardsPoint* points, Bytes32* out, std::size_t n) {
  std::array<DoubledState, kChunk> states;
  std::array<Fe, kChunk> inv;
  for (std::size_t i = 0; i < n; ++i) {
    states[i] = doubled_state(points[i]);
    inv[i] = fe_mul(states[i].eg, states[i].fh);
  }
  fe_batch_invert(inv.data(), n);
  for (std::size_t i = 0; i < n; ++i) encode_doubled(out[i].data(), states[i], inv[i]);
}

Backend backend_of(BatchPath path) {
  switch (path) {
    case BatchPath::avx2:
      return Backend::avx2;
    case BatchPath::ifma:
      return Backend::ifma;
    case BatchPath::serial:
      break;
  }
  return Backend::serial;
}

}  // namespace

void double_and_encode_batch(const EdwardsPoint* points, Bytes32* out, std::size_t n) {
  for (std::size_t at = 0; at < n; at += kChunk)
    double_and_encode_chunk(points + at, out + at, std::min(kChunk, n - at));
}

bool batch_path_supported(BatchPath path) {
  return backend_supported(backend_of(path));
}

// The active backend's path: the batch follows the one choice every group
// operation follows (backend/backend.cpp).
BatchPath batch_path_selected() {
  for (BatchPath path : {BatchPath::ifma, BatchPath::avx2})
    if (backend_of(path) == active_backend()) return path;
  return BatchPath::serial;
}

void mul_compress_batch_on(BatchPath path, const Scalar& s, std::span<const Bytes32> encodings,
                           std::span<std::optional<Bytes32>> out) {
  if (!batch_path_supported(path)) std::abort();
  const BatchLanes* lanes = batch_lanes(backend_of(path));
  // s·P is encoded as the double of (s/2)·P, which the batch encodes cheaply.
  // (s/2 is taken modulo the group order; a point's 4-torsion part, the only
  // thing that could then differ, is what the encoding forgets.)
  static const Scalar half_factor = Scalar::from_u64(2).invert();
  Scalar half = s * half_factor;
  std::int8_t digits[64];
  radix16_digits(half.to_bytes().data(), digits);
  std::array<DigitMask, 64> masks;
  for (std::size_t i = 0; i < 64; ++i) masks[i] = digit_mask(digits[i]);

  std::array<EdwardsPoint, kChunk> halves;
  std::array<Bytes32, kChunk> encoded;
  std::array<bool, kChunk> valid;
  const std::size_t n = std::min(encodings.size(), out.size());
  for (std::size_t at = 0; at < n; at += kChunk) {
    const std::size_t m = std::min(kChunk, n - at);
    if (lanes != nullptr) {
      for (std::size_t i = 0; i < m; i += lanes->lanes)
        lanes->mul(masks.data(), &encodings[at + i], std::min(lanes->lanes, m - i), &halves[i], &valid[i]);
    } else {
      for (std::size_t i = 0; i < m; ++i) {
        EdwardsPoint p;
        valid[i] = ristretto_decode(encodings[at + i].data(), p);
        // Whether an encoding is valid is public; an invalid one is encoded as the
        // identity and its result dropped.
        halves[i] = valid[i] ? mul(masks, p) : EdwardsPoint{};
      }
    }
    double_and_encode_batch(halves.data(), encoded.data(), m);
    for (std::size_t i = 0; i < m; ++i) {
      if (valid[i]) {
        out[at + i] = encoded[i];
      } else {
        out[at + i].reset();
      }
    }
  }

  half.wipe();
  sodium_memzero(digits, sizeof digits);
  sodium_memzero(masks.data(), sizeof masks);
}

}  // namespace detail

void mul_compress_batch(const Scalar& s, std::span<const Bytes32> encodings,
                        std::span<std::optional<Bytes32>> out) {
  detail::mul_compress_batch_on(detail::batch_path_selected(), s, encodings, out);
}

}  // namespace quillmere::crypto
