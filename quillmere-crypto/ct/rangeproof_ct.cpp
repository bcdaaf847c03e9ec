// The range prover with the value, the blind and its own random blinding values
// secret.

#include <optional>

#include "quillmere-crypto/commit.hpp"
#include "quillmere-crypto/ct/ct_check.hpp"
#include "quillmere-crypto/labels.hpp"
#include "quillmere-crypto/rangeproof.hpp"

using namespace quillmere::crypto;

QM_CT_CASE(rangeproof_prove) {
  rangeproof::init_generators();
  const auto chain = quillmere::types::as_bytes(labels::CHAIN_TESTNET);
  std::uint64_t value = 0xa5c3'0f0f'1234'8001ULL;
  Scalar blind = Scalar::random();
  const std::uint64_t kept_value = value;
  const Scalar kept_blind = blind;
  ct::secret(value);
  ct::secret(blind);
  std::optional<rangeproof::ProofWithCommitment> made;
  {
    const ct::SecretRandomness secret_randomness;
    made = rangeproof::prove(value, blind, chain);
  }
  ct::declassify(made);
  QM_CT_EXPECT(made.has_value());
  if (!made) return;
  QM_CT_EXPECT(made->commitment == Commitment::new_(kept_value, kept_blind));
  QM_CT_EXPECT(rangeproof::verify(made->proof, made->commitment, chain));
}
