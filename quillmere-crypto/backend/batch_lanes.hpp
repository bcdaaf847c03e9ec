#pragma once

#include <cstddef>
#include <cstdint>

#include "quillmere-crypto/backend/backend.hpp"
#include "quillmere-crypto/edwards.hpp"
#include "quillmere-crypto/group.hpp"

// The lane-sliced half of the batched multiplication: several candidates side by
// side, one per vector lane, all multiplied by the same scalar. Each vector
// backend has its own in its folder (avx2/avx2_batch.cpp, ifma/ifma_batch.cpp);
// batch_lanes() picks among them. Internal to quillmere-crypto.
namespace quillmere::crypto::detail {

// The choice one signed radix-16 digit makes from a table of P..8P, as masks:
// pick[j] is all ones when |digit| = j, and negative is 1 when digit < 0. Made
// once per scalar and shared by every point, serial or in lanes.
struct DigitMask {
  std::uint64_t pick[9];
  std::uint64_t negative;
};

struct BatchLanes {
  // Points per call of mul.
  std::size_t lanes;
  // For each of the n <= lanes encodings: valid[i] whether it is a canonical
  // encoding, and out[i] = s·P for its point P (the identity when invalid), where
  // `masks` are the digit masks of s. Constant time in the masks.
  void (*mul)(const DigitMask masks[64], const Bytes32* encodings, std::size_t n, EdwardsPoint* out,
              bool* valid);
};

// The lane code of backend `b`, or nullptr for the serial backend (and off
// x86-64). Call it only when backend_supported(b).
const BatchLanes* batch_lanes(Backend b);

namespace avx2 {
extern const BatchLanes batch_lanes;  // four candidates per AVX2 vector
}
namespace ifma {
extern const BatchLanes batch_lanes;  // eight candidates per AVX-512 IFMA vector
}

}  // namespace quillmere::crypto::detail
