#pragma once

#include <array>
#include <optional>
#include <span>

#include "quillmere-crypto/group.hpp"
#include "quillmere-crypto/merlin.hpp"
#include "quillmere-crypto/rangeproof_generators.hpp"

// The inner-product argument of the range proof, for vectors of length 64.
namespace quillmere::crypto::rangeproof::ipp {

inline constexpr std::size_t ROUNDS = 6;  // log2(BITS)

struct Proof {
  std::array<Bytes32, ROUNDS> L;
  std::array<Bytes32, ROUNDS> R;
  Scalar a;
  Scalar b;
};

// Shows <a, b> against the bases G, H[i]·h_factors[i] and Q = w·B. Nothing when
// a round produces the identity, which a verifier refuses. Folds a and b in place.
std::optional<Proof> prove(merlin::Transcript& transcript, const Scalar& w,
                           std::span<const Scalar, BITS> h_factors, std::array<Scalar, BITS>& a,
                           std::array<Scalar, BITS>& b);

// The verifier's side: challenges u replayed from the transcript, their squares
// and inverse squares, and s[i], the product of u_j^{±1} that folds generator i.
struct VerificationScalars {
  std::array<Scalar, ROUNDS> u_sq;
  std::array<Scalar, ROUNDS> u_inv_sq;
  std::array<Scalar, BITS> s;
};
std::optional<VerificationScalars> verification_scalars(merlin::Transcript& transcript, const Proof& proof);

}  // namespace quillmere::crypto::rangeproof::ipp
