#pragma once

#include <cstdint>

namespace quillmere::wallet {

// What the wallet holds at a chain height, in motes.
struct Balances {
  std::uint64_t available = 0;    // unspent, not immature
  std::uint64_t immature = 0;     // unspent coinbase not yet matured
  std::uint64_t pending_out = 0;  // amount plus fee of the pending sends

  // available + immature, saturating; pending_out is not subtracted.
  std::uint64_t total() const;

  friend bool operator==(const Balances&, const Balances&) = default;
};

}  // namespace quillmere::wallet
