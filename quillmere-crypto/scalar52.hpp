#pragma once

#include <cstdint>

// Arithmetic modulo the group order ℓ = 2^252 + 27742317777372353535851937790883648493
// in five 52-bit limbs with Montgomery multiplication (R = 2^260). Constant time.
// Internal to quillmere-crypto; `Scalar` is the public face.
namespace quillmere::crypto::detail {

struct Scalar52 {
  std::uint64_t v[5];
};

// 32 little-endian bytes; the value may be anything below 2^256 (not reduced).
Scalar52 sc_from_bytes(const std::uint8_t in[32]);
void sc_to_bytes(std::uint8_t out[32], const Scalar52& a);
// 64 little-endian bytes reduced modulo ℓ.
Scalar52 sc_from_bytes_wide(const std::uint8_t in[64]);

// Operands below ℓ; results below ℓ.
Scalar52 sc_add(const Scalar52& a, const Scalar52& b);
Scalar52 sc_sub(const Scalar52& a, const Scalar52& b);
Scalar52 sc_mul(const Scalar52& a, const Scalar52& b);
Scalar52 sc_square(const Scalar52& a);
// a^(ℓ-2); zero for zero.
Scalar52 sc_invert(const Scalar52& a);

}  // namespace quillmere::crypto::detail
