#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "quillmere-crypto/group.hpp"
#include "types/bytes.hpp"

namespace quillmere::crypto::rangeproof {

inline constexpr std::size_t PROOF_SIZE = 672;
using Proof = std::array<std::uint8_t, PROOF_SIZE>;

struct ProofWithCommitment {
  Proof proof;
  Bytes32 commitment;
};

// A 64-bit single-party range proof for value with blinding blind, bound to
// chain_id. Nothing when the construction refuses.
std::optional<ProofWithCommitment> prove(std::uint64_t value, const Scalar& blind, types::ByteView chain_id);

// Whether proof shows that commitment holds a 64-bit value, for chain_id.
bool verify(types::ByteView proof, const Bytes32& commitment, types::ByteView chain_id);

// Builds the shared generator table; prove and verify run it once on first use.
void init_generators();

}  // namespace quillmere::crypto::rangeproof
