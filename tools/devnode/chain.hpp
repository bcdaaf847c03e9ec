#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "quillmere-crypto/keys.hpp"
#include "quillmere-crypto/stealth.hpp"
#include "quillmere-ledger/tx.hpp"
#include "quillmere-mobile/mobile_wallet.hpp"
#include "types/bytes.hpp"
#include "types/hash256.hpp"
#include "types/result.hpp"

namespace quillmere::devnode {

using types::Bytes32;

// Blocks a coinbase output must wait before it may be spent.
// The node enforces the same maturity the wallet counts with.
inline constexpr std::uint64_t COINBASE_MATURITY = mobile::COINBASE_MATURITY;
inline constexpr std::size_t MAX_TX_INPUTS = 256;
inline constexpr std::size_t MAX_TX_OUTPUTS = 256;

struct BytesHash {
  std::size_t operator()(const Bytes32& b) const noexcept {
    std::size_t h = 0;
    for (std::size_t i = 0; i < sizeof h; ++i) h = (h << 8) | b[i];
    return h;
  }
};

struct Block {
  std::uint64_t height = 0;
  std::uint64_t timestamp = 0;
  std::vector<crypto::Output> outputs;
  std::vector<Bytes32> spent;  // commitments of the outputs this block spends
};

// Why the node refused a transaction: a transaction rule, or a rule of the chain
// that no transaction rule names.
enum class ChainRule : std::uint8_t { UnknownInput, ImmatureCoinbase };
struct Rejection {
  std::variant<ledger::TxError, ChainRule> reason;

  std::string text() const;
  friend bool operator==(const Rejection&, const Rejection&) = default;
};

// What the chain knows about an unspent output when it is spent.
struct Unspent {
  Bytes32 output_pk{};
  std::uint64_t height = 0;
  bool coinbase = false;
};

// The node's chain: blocks from height 0, the unspent set and every output commitment ever made.
class Chain {
 public:
  explicit Chain(std::string chain_id);

  const std::string& chain_id() const { return chain_id_; }
  std::uint64_t tip() const { return blocks_.size() - 1; }
  const std::vector<Block>& blocks() const { return blocks_; }
  const Unspent* find_unspent(const Bytes32& commit) const;
  bool output_exists(const Bytes32& commit) const { return all_outputs_.contains(commit); }

  // The blocks of one scan page: at most `limit` from `from`, none past the tip.
  std::span<const Block> page(std::uint64_t from, std::uint64_t limit) const;

  // Verifies the transaction against the chain; an accepted one forms the next block.
  types::Result<types::Hash256, Rejection> submit(const ledger::Transaction& tx, std::uint64_t timestamp);
  // `blocks` blocks, each with one coinbase output of `amount` to `to`, or empty without `to`.
  types::Result<types::Unit, crypto::CryptoError> mine(const std::optional<crypto::Address>& to,
                                                       std::uint64_t blocks, std::uint64_t amount,
                                                       std::uint64_t timestamp);
  // `count` outputs of random valid points, `per_block` to a block: scan load for no wallet.
  void load_synthetic(std::uint64_t count, std::uint64_t per_block, std::uint64_t timestamp);

  // Appends a block at the next height, as read back from a data file. False when the block
  // does not fit: wrong height, an output already made, or a spent output unknown.
  bool append(Block block);

 private:
  std::string chain_id_;
  std::vector<Block> blocks_;
  std::unordered_map<Bytes32, Unspent, BytesHash> unspent_;
  std::unordered_set<Bytes32, BytesHash> all_outputs_;
};

// Every rule a transaction must pass before it may enter the next block.
types::Result<types::Unit, Rejection> verify_transaction(const Chain& chain, const ledger::Transaction& tx);

}  // namespace quillmere::devnode
