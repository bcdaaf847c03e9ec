#include "quillmere-crypto/kernel.hpp"

#include "quillmere-crypto/hash.hpp"
#include "quillmere-crypto/labels.hpp"

namespace quillmere::crypto {

Bytes32 TxKernel::signing_message() const {
  const std::uint8_t feature_byte = static_cast<std::uint8_t>(feature);
  const auto fee = types::u64_le(fee_motes);
  const auto reward = types::u64_le(reward_motes);
  const auto lock = types::u64_le(lock_height);
  return hash_multi(labels::KERNEL, {types::ByteView(&feature_byte, 1), fee, reward, lock, excess});
}

namespace kernel {

TxKernel build_kernel(Features feature, std::uint64_t fee, std::uint64_t reward, std::uint64_t lock_height,
                      const Scalar& excess_blind) {
  const Point& H = commit::generator_h();
  TxKernel k;
  k.feature = feature;
  k.fee_motes = fee;
  k.reward_motes = reward;
  k.lock_height = lock_height;
  k.excess = commit::generator_h_table().mul(excess_blind).compress();
  const Bytes32 message = k.signing_message();
  k.excess_sig = schnorr::sign(excess_blind, H, message);
  return k;
}

}  // namespace kernel
}  // namespace quillmere::crypto
