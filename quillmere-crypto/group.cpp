#include "quillmere-crypto/group.hpp"

#include <sodium.h>

#include <cstring>
#include <vector>

#include "quillmere-crypto/backend/vector.hpp"
#include "quillmere-crypto/random.hpp"
#include "quillmere-crypto/scalar52.hpp"

namespace quillmere::crypto {

using detail::Scalar52;

namespace {

// The group order, little-endian.
constexpr Bytes32 kOrder = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                            0xa2, 0xde, 0xf9, 0xde, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};

// Constant-time test of bytes < order, scanning from the most significant byte.
bool is_canonical_scalar(const std::uint8_t* b) {
  unsigned lt = 0, gt = 0;
  for (int i = 31; i >= 0; --i) {
    const unsigned x = b[i], l = kOrder[static_cast<std::size_t>(i)];
    const unsigned undecided = 1u ^ (lt | gt);
    lt |= undecided & ((x - l) >> 8 & 1u);
    gt |= undecided & ((l - x) >> 8 & 1u);
  }
  return lt == 1;
}

Scalar52 limbs(const Scalar& s) {
  return detail::sc_from_bytes(s.to_bytes().data());
}

}  // namespace

// ---- Scalar ----
// Scalars are kept as their canonical bytes (callers borrow them); arithmetic goes
// through the limb form and back.

Scalar Scalar::from_u64(std::uint64_t v) {
  Scalar s;
  const auto le = types::u64_le(v);
  std::memcpy(s.b_.data(), le.data(), le.size());
  return s;  // every u64 is below the order
}

Scalar Scalar::from_bytes_wide(std::span<const std::uint8_t, 64> wide) {
  Scalar s;
  detail::sc_to_bytes(s.b_.data(), detail::sc_from_bytes_wide(wide.data()));
  return s;
}

std::optional<Scalar> Scalar::from_canonical_bytes(std::span<const std::uint8_t, 32> bytes) {
  if (!is_canonical_scalar(bytes.data())) return std::nullopt;
  Scalar s;
  std::memcpy(s.b_.data(), bytes.data(), 32);
  return s;
}

std::optional<Scalar> Scalar::from_canonical_bytes(types::ByteView bytes) {
  if (bytes.size() != 32) return std::nullopt;
  return from_canonical_bytes(std::span<const std::uint8_t, 32>(bytes.data(), 32));
}

Scalar Scalar::random() {
  std::array<std::uint8_t, 64> wide;
  fill_random(wide);
  Scalar s = from_bytes_wide(wide);
  sodium_memzero(wide.data(), wide.size());
  return s;
}

Scalar Scalar::operator+(const Scalar& o) const {
  Scalar r;
  detail::sc_to_bytes(r.b_.data(), detail::sc_add(limbs(*this), limbs(o)));
  return r;
}

Scalar Scalar::operator-(const Scalar& o) const {
  Scalar r;
  detail::sc_to_bytes(r.b_.data(), detail::sc_sub(limbs(*this), limbs(o)));
  return r;
}

Scalar Scalar::operator*(const Scalar& o) const {
  Scalar r;
  detail::sc_to_bytes(r.b_.data(), detail::sc_mul(limbs(*this), limbs(o)));
  return r;
}

Scalar Scalar::operator-() const {
  return Scalar{} - *this;
}

Scalar Scalar::invert() const {
  Scalar r;
  detail::sc_to_bytes(r.b_.data(), detail::sc_invert(limbs(*this)));
  return r;
}

void Scalar::batch_invert(std::span<Scalar> scalars) {
  const std::size_t n = scalars.size();
  if (n == 0) return;
  // Montgomery's trick. A zero would poison the running product, so it is
  // replaced by one there and restored at the end, without branching on it.
  const Scalar52 one{{1, 0, 0, 0, 0}};
  std::vector<Scalar52> prefix(n), factor(n);
  std::vector<std::uint8_t> zero(n);
  Scalar52 acc = one;
  for (std::size_t i = 0; i < n; ++i) {
    zero[i] = static_cast<std::uint8_t>(scalars[i].is_zero());
    const std::uint64_t m = 0 - static_cast<std::uint64_t>(zero[i]);
    const Scalar52 s = limbs(scalars[i]);
    for (int k = 0; k < 5; ++k) factor[i].v[k] = s.v[k] ^ (m & (s.v[k] ^ one.v[k]));
    prefix[i] = acc;
    acc = detail::sc_mul(acc, factor[i]);
  }
  acc = detail::sc_invert(acc);
  for (std::size_t i = n; i-- > 0;) {
    Scalar52 inv = detail::sc_mul(acc, prefix[i]);
    acc = detail::sc_mul(acc, factor[i]);
    const std::uint64_t keep = static_cast<std::uint64_t>(zero[i]) - 1;  // zero: 0, else all ones
    for (int k = 0; k < 5; ++k) inv.v[k] &= keep;
    detail::sc_to_bytes(scalars[i].b_.data(), inv);
  }
}

bool Scalar::is_zero() const {
  return sodium_is_zero(b_.data(), b_.size()) == 1;
}

bool Scalar::operator==(const Scalar& o) const {
  return sodium_memcmp(b_.data(), o.b_.data(), b_.size()) == 0;
}

void Scalar::wipe() {
  sodium_memzero(b_.data(), b_.size());
}

// ---- Point ----

Point Point::identity() {
  return Point{};
}

Point Point::base() {
  return Point(detail::edwards_basepoint());
}

std::optional<Point> Point::decompress(std::span<const std::uint8_t, 32> bytes) {
  detail::EdwardsPoint p;
  if (!detail::ristretto_decode(bytes.data(), p)) return std::nullopt;
  return Point(p);
}

std::optional<Point> Point::decompress(types::ByteView bytes) {
  if (bytes.size() != 32) return std::nullopt;
  return decompress(std::span<const std::uint8_t, 32>(bytes.data(), 32));
}

Point Point::from_uniform_bytes(std::span<const std::uint8_t, 64> bytes) {
  const detail::EdwardsPoint p1 = detail::ristretto_elligator(bytes.data());
  const detail::EdwardsPoint p2 = detail::ristretto_elligator(bytes.data() + 32);
  return Point(detail::add(p1, p2));
}

Bytes32 Point::compress() const {
  Bytes32 out;
  detail::ristretto_encode(out.data(), p_);
  return out;
}

Point Point::operator+(const Point& o) const {
  return Point(detail::add(p_, o.p_));
}

Point Point::operator-(const Point& o) const {
  return Point(detail::sub(p_, o.p_));
}

Point Point::operator-() const {
  return Point(detail::neg(p_));
}

Point operator*(const Scalar& s, const Point& p) {
  // Signed radix-16 fixed window: 64 rounds of four doublings and one addition of a
  // multiple picked from the table without a secret-dependent branch or address.
  std::int8_t digits[64];
  detail::radix16_digits(s.to_bytes().data(), digits);
  if (const auto* v = detail::vector_ops()) {
    const Point r(v->scalar_mul(p.p_, digits));
    sodium_memzero(digits, sizeof digits);
    return r;
  }
  detail::ProjectiveNiels table[8];
  detail::multiples_table(p.p_, table);
  detail::CompletedPoint sum = detail::add(detail::EdwardsPoint{}, detail::select_niels(table, digits[63]));
  for (int i = 62; i >= 0; --i) {
    // Doublings need no T, so each round leaves the sum projective.
    detail::ProjectivePoint r = detail::to_projective(sum);
    for (int k = 0; k < 3; ++k) r = detail::to_projective(detail::dbl(r));
    sum = detail::add(detail::to_extended(detail::dbl(r)), detail::select_niels(table, digits[i]));
  }
  sodium_memzero(digits, sizeof digits);
  return Point(detail::to_extended(sum));
}

Point Point::mul_base(const Scalar& s) {
  static const FixedBase table(base());
  return table.mul(s);
}

bool Point::is_identity() const {
  return detail::ristretto_is_identity(p_) != 0;
}

bool Point::operator==(const Point& o) const {
  return detail::ristretto_eq(p_, o.p_) != 0;
}

// ---- FixedBase ----

FixedBase::FixedBase(const Point& base) : base_(base), table_(256) {
  std::vector<detail::EdwardsPoint> points(256);
  detail::EdwardsPoint row = base.p_;  // 16^(2i)·base
  for (int i = 0; i < 32; ++i) {
    detail::EdwardsPoint multiple = row;
    for (int j = 0; j < 8; ++j) {
      points[static_cast<std::size_t>(8 * i + j)] = multiple;
      multiple = detail::add(multiple, row);
    }
    row = detail::mul_by_pow2(row, 8);
  }
  detail::batch_to_affine_niels(points.data(), table_.data(), points.size());
  lanes_.prepare(table_.data(), table_.size());
}

Point FixedBase::mul(const Scalar& s) const {
  // s·B = Σ e[i]·16^i·B. The odd digits are summed first and lifted by 16, so one
  // row of the table (the powers 256^i) serves both halves.
  std::int8_t digits[64];
  detail::radix16_digits(s.to_bytes().data(), digits);
  const detail::VectorOps* v = detail::vector_ops();
  if (const detail::LaneBlock* lanes = lanes_.for_ops(v)) {
    const Point r(v->fixed_base_mul(lanes, digits));
    sodium_memzero(digits, sizeof digits);
    return r;
  }
  detail::EdwardsPoint acc;
  for (int i = 1; i < 64; i += 2) {
    acc = detail::to_extended(
        detail::add(acc, detail::select_affine(&table_[static_cast<std::size_t>(8 * (i / 2))], digits[i])));
  }
  acc = detail::mul_by_pow2(acc, 4);
  for (int i = 0; i < 64; i += 2) {
    acc = detail::to_extended(
        detail::add(acc, detail::select_affine(&table_[static_cast<std::size_t>(8 * (i / 2))], digits[i])));
  }
  sodium_memzero(digits, sizeof digits);
  return Point(acc);
}

}  // namespace quillmere::crypto
