#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quillmere-crypto/commit.hpp"
#include "quillmere-crypto/keys.hpp"
#include "quillmere-crypto/schnorr.hpp"
#include "types/bytes.hpp"
#include "types/result.hpp"

namespace quillmere::crypto {

struct Output {
  Features features = Features::Plain;
  Bytes32 commit{};
  types::Bytes range_proof;
  Bytes32 ephemeral_pk{};
  Bytes32 output_pk{};
  std::uint8_t view_tag = 0;
  types::Bytes payload;
  Signature sender_sig;

  // features ‖ commit ‖ ephemeral_pk ‖ output_pk ‖ view_tag ‖ range_proof ‖ payload.
  types::Bytes commitment_bytes() const;
  Bytes32 signing_message() const;
  friend bool operator==(const Output&, const Output&) = default;
};

// One output as seen on the chain.
struct ScanCandidate {
  Bytes32 commit{};
  Bytes32 ephemeral_pk{};
  Bytes32 output_pk{};
  std::uint8_t view_tag = 0;
  types::Bytes payload;
};

// An output found to be the wallet's.
struct ScannedOutput {
  std::string memo;
  std::uint64_t value = 0;
  Scalar blind;
  Scalar key_offset;
  Bytes32 commit{};
  Bytes32 output_pk{};
};

namespace stealth {

// The payload of every output: the sealed value, blind and memo, then the 16-byte tag. A payload
// of any other length is never a wallet's.
inline constexpr std::size_t PAYLOAD_BYTES = 120;

struct CreatedOutput {
  Output output;
  Scalar blind;
  std::uint64_t value = 0;
};

types::Result<CreatedOutput, CryptoError> create_output_with_features(const Address& to, std::uint64_t value,
                                                                      types::ByteView memo,
                                                                      types::ByteView chain_id,
                                                                      Features features);
types::Result<CreatedOutput, CryptoError> create_output(const Address& to, std::uint64_t value,
                                                        types::ByteView memo, types::ByteView chain_id);

std::optional<ScannedOutput> scan_candidate(const ViewKey& view_key, const ScanCandidate& candidate);
// out[i] = scan_candidate(view_key, candidates[i]) for every candidate, for less
// per candidate: the shared points are computed together. `out` has
// candidates.size() entries.
void scan_candidates(const ViewKey& view_key, std::span<const ScanCandidate> candidates,
                     std::span<std::optional<ScannedOutput>> out);

// Drops trailing U+0000 characters only.
std::string trim_memo(std::string_view text);

}  // namespace stealth
}  // namespace quillmere::crypto
