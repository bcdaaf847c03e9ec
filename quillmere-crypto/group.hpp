#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "quillmere-crypto/backend/vector.hpp"
#include "quillmere-crypto/edwards.hpp"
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
  // Inverts every element in place with one inversion; zeros stay zero. Constant time.
  static void batch_invert(std::span<Scalar> scalars);

  bool is_zero() const;
  // Constant-time equality.
  bool operator==(const Scalar& o) const;

  // Zeroes the scalar with a write the optimiser may not remove.
  void wipe();

 private:
  Bytes32 b_{};
};

class FixedBase;

// A group element, kept in extended Edwards coordinates so that arithmetic never
// re-encodes; == agrees with comparing compressed forms.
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

  // a when choice is 0, b when it is 1; constant time in choice.
  static Point conditional_select(const Point& a, const Point& b, std::uint8_t choice);

 private:
  friend class FixedBase;
  friend class VartimePrecomputedMsm;
  friend class PrecomputedMsm;
  explicit Point(const detail::EdwardsPoint& p) : p_(p) {}

  // One representative of the element; equal elements may differ here.
  detail::EdwardsPoint p_{};
};

// A fixed point with its multiples precomputed (about 30 KiB, and 40-80 KiB more in
// a vector backend's form), for a point that is multiplied many times. Copies
// share nothing and are as costly as the table.
class FixedBase {
 public:
  explicit FixedBase(const Point& base);

  const Point& point() const { return base_; }
  // Constant time in the scalar; equal to s * point().
  Point mul(const Scalar& s) const;

 private:
  Point base_;
  // (j+1)·16^(2i)·base at [8i + j], i < 32, j < 8.
  std::vector<detail::AffineNiels> table_;
  detail::LaneTable lanes_;  // the same, for the vector backend
};

// Fixed points with wide tables of their odd multiples (about 7.5 KiB each), for
// variable-time multiscalar products that use the same points many times.
// Public data only. Read-only after construction, so it may be shared by threads.
class VartimePrecomputedMsm {
 public:
  explicit VartimePrecomputedMsm(std::span<const Point> static_points);

  std::size_t size() const { return count_; }
  // Σ static_scalars[i]·static_points[i] + Σ dynamic_scalars[j]·dynamic_points[j];
  // static_scalars has size() entries, and zero ones cost nothing.
  Point mul(std::span<const Scalar> static_scalars, std::span<const Scalar> dynamic_scalars,
            std::span<const Point> dynamic_points) const;

 private:
  std::size_t count_ = 0;
  std::vector<detail::AffineNiels> tables_;  // (2j+1)·P_i at [64i + j]
};

// Fixed points with their multiples 1..8 precomputed (about 1 KiB each, and
// 1.3-2.6 KiB more in a vector backend's form), for multiscalar products in
// constant time in the scalars (secret scalars allowed).
class PrecomputedMsm {
 public:
  explicit PrecomputedMsm(std::span<const Point> points);

  std::size_t size() const { return count_; }
  // Σ scalars[i]·points[i]; scalars has size() entries.
  Point mul(std::span<const Scalar> scalars) const;

 private:
  std::size_t count_ = 0;
  std::vector<detail::AffineNiels> tables_;  // (j+1)·P_i at [8i + j]
  detail::LaneTable lanes_;                  // the same, for the vector backend
};

}  // namespace quillmere::crypto
