#pragma once

#include <cstddef>
#include <unordered_set>

#include "types/bytes.hpp"

namespace quillmere::wallet {

// Hashes 32-byte commitments with a per-process random key, so texts chosen
// by a node cannot pile up in one bucket.
struct CommitHash {
  std::size_t operator()(const types::Bytes32& commit) const;
};

using CommitSet = std::unordered_set<types::Bytes32, CommitHash>;

}  // namespace quillmere::wallet
