#pragma once

#include <cstddef>
#include <cstdint>

#include "quillmere-crypto/edwards.hpp"
#include "quillmere-crypto/group.hpp"

// The lane-sliced half of the batched multiplication: several candidates side by
// side, one per vector lane, all multiplied by the same scalar. Internal to
// quillmere-crypto; group_batch.cpp chooses between this and the serial loop.
namespace quillmere::crypto::detail {

// The choice one signed radix-16 digit makes from a table of P..8P, as masks:
// pick[j] is all ones when |digit| = j, and negative is 1 when digit < 0. Made
// once per scalar and shared by every point, serial or in lanes.
struct DigitMask {
  std::uint64_t pick[9];
  std::uint64_t negative;
};

// Points per call of the lane code.
inline constexpr std::size_t kIfmaLanes = 8;

// Whether this CPU runs the AVX-512 IFMA lanes (always false off x86-64).
bool ifma_lanes_supported();

// For each of the n <= kIfmaLanes encodings: valid[i] whether it is a canonical
// encoding, and out[i] = s·P for its point P (the identity when invalid), where
// `masks` are the digit masks of s. Constant time in the masks. Only call when
// ifma_lanes_supported().
void mul_lanes_ifma(const DigitMask masks[64], const Bytes32* encodings, std::size_t n, EdwardsPoint* out,
                    bool* valid);

// The same with four candidates per AVX2 vector, for CPUs without IFMA.
inline constexpr std::size_t kAvx2Lanes = 4;
bool avx2_lanes_supported();
void mul_lanes_avx2(const DigitMask masks[64], const Bytes32* encodings, std::size_t n, EdwardsPoint* out,
                    bool* valid);

}  // namespace quillmere::crypto::detail
