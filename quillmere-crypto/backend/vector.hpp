#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "quillmere-crypto/edwards.hpp"

// The group operations a vector backend takes over. Points cross this boundary
// in the serial representation; inside, a point is one vector per limb with X, Y,
// Z, T in its four lanes. Constant time unless named vartime.
namespace quillmere::crypto::detail {

// A block of a backend's own form of table entries (see prepare_affine).
struct alignas(32) LaneBlock {
  std::uint64_t v[4];
};

// A prepared addend of a variable-time product: an entry of an affine or a
// projective table, added or subtracted.
struct MsmStep {
  const void* entry;
  bool affine;
  bool negative;
};

struct VectorOps {
  // Σ digits[i]·16^i·p with radix-16 digits in [-8, 8].
  EdwardsPoint (*scalar_mul)(const EdwardsPoint& p, const std::int8_t digits[64]);
  // Σ digits[i][k]·16^k·points[i], digits as above.
  EdwardsPoint (*multiscalar_mul)(const EdwardsPoint* points, const std::array<std::int8_t, 64>* digits,
                                  std::size_t n);
  // Σ digits[i][k]·16^k·P_i where entry 8i + j of tables is (j+1)·P_i, prepared.
  EdwardsPoint (*precomputed_mul)(const LaneBlock* tables, const std::array<std::int8_t, 64>* digits,
                                  std::size_t n);
  // s·B from the digits of s and the prepared fixed-base table, entry 8i + j
  // being (j+1)·256^i·B.
  EdwardsPoint (*fixed_base_mul)(const LaneBlock* table, const std::int8_t digits[64]);
  // Straus over width-5 NAF digits: Σ nafs[i]·points[i]. Variable time.
  EdwardsPoint (*straus_vartime)(const EdwardsPoint* points, const std::array<std::int8_t, 256>* nafs,
                                 std::size_t n);
  // Pippenger over signed radix-2^w digits, `windows` of them per point at
  // digits[i·windows + j]. Variable time.
  EdwardsPoint (*pippenger_vartime)(const EdwardsPoint* points, const std::int8_t* digits, std::size_t n,
                                    int w, int windows);
  // The double-and-add loop of a schedule: from bit `top` down to 0, one doubling,
  // then the steps offsets[k]..offsets[k+1] of bit k. Variable time.
  EdwardsPoint (*run_schedule)(const MsmStep* steps, const std::size_t* offsets, int top);
  // Tables read in constant time are kept in the backend's own form too, so an
  // entry is selected with vector loads: lane_blocks blocks per entry.
  std::size_t lane_blocks;
  void (*prepare_affine)(const AffineNiels* in, std::size_t n, LaneBlock* out);
};

// The active vector backend's form of affine table entries; empty and nullptr
// on the serial backend. A table prepared by one backend serves only that one.
struct LaneTable {
  std::vector<LaneBlock> blocks;
  const VectorOps* ops = nullptr;

  void prepare(const AffineNiels* in, std::size_t n);
  // The blocks when `active` prepared them, else nullptr.
  const LaneBlock* for_ops(const VectorOps* active) const {
    return active != nullptr && active == ops ? blocks.data() : nullptr;
  }
};

// The active backend's operations; nullptr when it is the serial one.
const VectorOps* vector_ops();

namespace ifma {
extern const VectorOps ops;
}
namespace avx2 {
extern const VectorOps ops;
}

}  // namespace quillmere::crypto::detail
