#pragma once

#include <string_view>

#include "quillmere-crypto/rangeproof.hpp"

// Entry points on a bare transcript, for checking the proofs against the
// construction's own published vectors, whose transcripts carry no chain context.
namespace quillmere::crypto::rangeproof::detail {

std::optional<ProofWithCommitment> prove_with_transcript(std::uint64_t value, const Scalar& blind,
                                                         std::string_view transcript_label);
bool verify_with_transcript(types::ByteView proof, const Bytes32& commitment,
                            std::string_view transcript_label);

}  // namespace quillmere::crypto::rangeproof::detail
