#pragma once

#include <cstdint>

#include "quillmere-crypto/group.hpp"

namespace quillmere::crypto {

// The kind of an output or kernel, hashed as one byte.
enum class Features : std::uint8_t { Plain = 0, Coinbase = 1 };

namespace commit {
// G: the value generator and the base of public keys.
const Point& generator_g();
// H: the blinding generator, from-uniform-bytes of SHA3-512(compress(G)).
const Point& generator_h();
// H with its multiples precomputed, for constant-time products with H.
const FixedBase& generator_h_table();
}  // namespace commit

// compress(value·G + blind·H).
struct Commitment {
  static Bytes32 new_(std::uint64_t value, const Scalar& blind);
};

}  // namespace quillmere::crypto
