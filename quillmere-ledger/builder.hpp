#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quillmere-ledger/tx.hpp"
#include "types/result.hpp"

namespace quillmere::ledger {

// The builder's error kind.
class BuildError {
 public:
  struct NoInputs {};
  struct InsufficientFunds {
    std::uint64_t have = 0;
    std::uint64_t need = 0;
  };
  struct AmountOverflow {};
  struct OutputFailed {};
  struct Tx {
    TxError error;
  };
  using Kind = std::variant<NoInputs, InsufficientFunds, AmountOverflow, OutputFailed, Tx>;

  BuildError(Kind k) : k_(k) {}
  template <typename V>
  BuildError(V v) : k_(Kind(v)) {}

  std::string to_string() const;   // the display text
  std::string debug_string() const;  // e.g. InsufficientFunds { have: 5, need: 7 }
  const Kind& kind() const { return k_; }
  std::size_t index() const { return k_.index(); }

 private:
  Kind k_;
};

namespace builder {
types::Result<Transaction, BuildError> build_transfer(const std::vector<Spendable>& inputs,
                                                      const std::vector<OutputSpec>& outputs,
                                                      std::uint64_t fee, const crypto::Address& change,
                                                      std::uint64_t lock_height, std::string_view chain_id);
}  // namespace builder

}  // namespace quillmere::ledger
