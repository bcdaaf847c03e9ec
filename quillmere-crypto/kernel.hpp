#pragma once

#include <cstdint>

#include "quillmere-crypto/commit.hpp"
#include "quillmere-crypto/schnorr.hpp"

namespace quillmere::crypto {

struct TxKernel {
  Features feature = Features::Plain;
  std::uint64_t fee_motes = 0;
  std::uint64_t reward_motes = 0;
  std::uint64_t lock_height = 0;
  Bytes32 excess{};  // compress(excess_blind·H)
  Signature excess_sig;

  // hash_multi over feature, fee, reward, lock height and excess; not the signature.
  Bytes32 signing_message() const;
  friend bool operator==(const TxKernel&, const TxKernel&) = default;
};

namespace kernel {
TxKernel build_kernel(Features feature, std::uint64_t fee, std::uint64_t reward,
                      std::uint64_t lock_height, const Scalar& excess_blind);
}  // namespace kernel

}  // namespace quillmere::crypto
