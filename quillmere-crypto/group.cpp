#include "quillmere-crypto/group.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "quillmere-crypto/random.hpp"

namespace quillmere::crypto {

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

}  // namespace

// ---- Scalar ----

Scalar Scalar::from_u64(std::uint64_t v) {
  Scalar s;
  const auto le = types::u64_le(v);
  std::memcpy(s.b_.data(), le.data(), le.size());
  return s;  // every u64 is below the order
}

Scalar Scalar::from_bytes_wide(std::span<const std::uint8_t, 64> wide) {
  ensure_sodium();
  Scalar s;
  crypto_core_ristretto255_scalar_reduce(s.b_.data(), wide.data());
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
  crypto_core_ristretto255_scalar_add(r.b_.data(), b_.data(), o.b_.data());
  return r;
}

Scalar Scalar::operator-(const Scalar& o) const {
  Scalar r;
  crypto_core_ristretto255_scalar_sub(r.b_.data(), b_.data(), o.b_.data());
  return r;
}

Scalar Scalar::operator*(const Scalar& o) const {
  Scalar r;
  crypto_core_ristretto255_scalar_mul(r.b_.data(), b_.data(), o.b_.data());
  return r;
}

Scalar Scalar::operator-() const {
  Scalar r;
  crypto_core_ristretto255_scalar_negate(r.b_.data(), b_.data());
  return r;
}

Scalar Scalar::invert() const {
  Scalar r;
  if (crypto_core_ristretto255_scalar_invert(r.b_.data(), b_.data()) != 0) return Scalar{};
  return r;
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
// libsodium keeps points encoded. Its scalar multiplications return -1 and write
// zeros both for a zero scalar and for an identity result; since every Point here
// holds a valid encoding, -1 from them can only mean the identity.

Point Point::identity() {
  return Point{};
}

Point Point::base() {
  ensure_sodium();
  static const Point g = [] {
    Point p = identity();
    Scalar one = Scalar::from_u64(1);
    crypto_scalarmult_ristretto255_base(p.enc_.data(), one.to_bytes().data());
    return p;
  }();
  return g;
}

std::optional<Point> Point::decompress(std::span<const std::uint8_t, 32> bytes) {
  ensure_sodium();
  // libsodium accepts a set bit 255 as a second encoding of the same element.
  if (bytes[31] & 0x80) return std::nullopt;
  if (crypto_core_ristretto255_is_valid_point(bytes.data()) != 1) return std::nullopt;
  Point p = identity();
  std::memcpy(p.enc_.data(), bytes.data(), 32);
  return p;
}

std::optional<Point> Point::decompress(types::ByteView bytes) {
  if (bytes.size() != 32) return std::nullopt;
  return decompress(std::span<const std::uint8_t, 32>(bytes.data(), 32));
}

Point Point::from_uniform_bytes(std::span<const std::uint8_t, 64> bytes) {
  ensure_sodium();
  Point p = identity();
  crypto_core_ristretto255_from_hash(p.enc_.data(), bytes.data());
  return p;
}

Bytes32 Point::compress() const {
  return enc_;
}

Point Point::operator+(const Point& o) const {
  Point r = identity();
  crypto_core_ristretto255_add(r.enc_.data(), enc_.data(), o.enc_.data());
  return r;
}

Point Point::operator-(const Point& o) const {
  Point r = identity();
  crypto_core_ristretto255_sub(r.enc_.data(), enc_.data(), o.enc_.data());
  return r;
}

Point Point::operator-() const {
  return identity() - *this;
}

Point operator*(const Scalar& s, const Point& p) {
  ensure_sodium();
  Point r = Point::identity();
  if (crypto_scalarmult_ristretto255(r.enc_.data(), s.to_bytes().data(), p.enc_.data()) != 0) {
    r.enc_.fill(0);
  }
  return r;
}

Point Point::mul_base(const Scalar& s) {
  ensure_sodium();
  Point r = identity();
  if (crypto_scalarmult_ristretto255_base(r.enc_.data(), s.to_bytes().data()) != 0) r.enc_.fill(0);
  return r;
}

Point Point::multiscalar_mul(std::span<const Scalar> scalars, std::span<const Point> points) {
  Point acc = identity();
  const std::size_t n = std::min(scalars.size(), points.size());
  for (std::size_t i = 0; i < n; ++i) acc += scalars[i] * points[i];
  return acc;
}

Point Point::vartime_multiscalar_mul(std::span<const Scalar> scalars, std::span<const Point> points) {
  Point acc = identity();
  const std::size_t n = std::min(scalars.size(), points.size());
  for (std::size_t i = 0; i < n; ++i) acc += scalars[i] * points[i];
  return acc;
}

bool Point::is_identity() const {
  return sodium_is_zero(enc_.data(), enc_.size()) == 1;
}

bool Point::operator==(const Point& o) const {
  return enc_ == o.enc_;
}

}  // namespace quillmere::crypto
