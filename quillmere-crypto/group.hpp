#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "types/bytes.hpp"

// The Ristretto255 group and its scalars. Every caller in the project goes
// through this layer; nothing else touches the group's backing implementation.
namespace quillmere::crypto {

using types::Bytes32;

// An integer modulo the group order, always held in canonical form.
// A plain value: owners of secret scalars wipe them (see wipe()).
class Scalar {
 public:
  Scalar() = default;  // zero

  static Scalar from_u64(std::uint64_t v);
  // 64 bytes as one little-endian integer, reduced modulo the order. Never fails.
  static Scalar from_bytes_wide(std::span<const std::uint8_t, 64> wide);
  // Only the canonical encoding of a value below the order.
  static std::optional<Scalar> from_canonical_bytes(std::span<const std::uint8_t, 32> bytes);
  static std::optional<Scalar> from_canonical_bytes(types::ByteView bytes);
  // Uniform, from the operating system's random source; a source failure aborts.
  static Scalar random();

  const Bytes32& to_bytes() const { return b_; }

  Scalar operator+(const Scalar& o) const;
  Scalar operator-(const Scalar& o) const;
  Scalar operator*(const Scalar& o) const;
  Scalar operator-() const;
  Scalar& operator+=(const Scalar& o) { return *this = *this + o; }
  Scalar& operator-=(const Scalar& o) { return *this = *this - o; }
  Scalar& operator*=(const Scalar& o) { return *this = *this * o; }
  // Multiplicative inverse; the inverse of zero is zero.
  Scalar invert() const;

  bool is_zero() const;
  // Constant-time equality.
  bool operator==(const Scalar& o) const;

  // Zeroes the scalar with a write the optimiser may not remove.
  void wipe();

 private:
  Bytes32 b_{};
};

// A group element. Compare points through their compressed forms.
class Point {
 public:
  Point() = default;  // the identity

  static Point identity();
  static Point base();  // G
  // Canonical encodings only.
  static std::optional<Point> decompress(std::span<const std::uint8_t, 32> bytes);
  static std::optional<Point> decompress(types::ByteView bytes);
  // The derivation of an element from 64 uniform bytes.
  static Point from_uniform_bytes(std::span<const std::uint8_t, 64> bytes);

  Bytes32 compress() const;

  Point operator+(const Point& o) const;
  Point operator-(const Point& o) const;
  Point operator-() const;
  Point& operator+=(const Point& o) { return *this = *this + o; }
  Point& operator-=(const Point& o) { return *this = *this - o; }

  // Constant time in the scalar.
  friend Point operator*(const Scalar& s, const Point& p);
  static Point mul_base(const Scalar& s);

  // Sum of scalars[i]·points[i], constant time in the scalars (secret scalars allowed).
  static Point multiscalar_mul(std::span<const Scalar> scalars, std::span<const Point> points);
  // Sum of scalars[i]·points[i]; variable time, for public data only.
  static Point vartime_multiscalar_mul(std::span<const Scalar> scalars, std::span<const Point> points);

  bool is_identity() const;
  bool operator==(const Point& o) const;

 private:
  Bytes32 enc_{};  // canonical encoding
};

}  // namespace quillmere::crypto
