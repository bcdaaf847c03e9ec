#pragma once

#include <array>
#include <cstddef>

#include "quillmere-crypto/group.hpp"

namespace quillmere::crypto::rangeproof {

// Bits per proof; every proof in the system is a single-party 64-bit proof.
inline constexpr std::size_t BITS = 64;

// The vector generators of the one party of a 64-bit proof, with the tables
// that the prover and verifier compute with.
struct GeneratorTable {
  GeneratorTable();

  std::array<Point, BITS> G;
  std::array<Point, BITS> H;
  std::array<Point, BITS> G_plus_H;  // G[i] + H[i]
  Point H_sum;                       // Σ H[i]

  // Every fixed point of the proof, in this order: G[0..64), H[0..64), then the
  // Pedersen pair B (value) and B_blinding.
  static constexpr std::size_t MSM_G = 0;
  static constexpr std::size_t MSM_H = BITS;
  static constexpr std::size_t MSM_B = 2 * BITS;
  static constexpr std::size_t MSM_B_BLINDING = 2 * BITS + 1;
  static constexpr std::size_t MSM_SIZE = 2 * BITS + 2;
  VartimePrecomputedMsm msm;

  // For the prover's secret products: B_blinding, then G[0..64), H[0..64).
  PrecomputedMsm blinded_msm;
};

// Built on first use under a one-time initialisation; read-only and never freed.
const GeneratorTable& generator_table();

}  // namespace quillmere::crypto::rangeproof
