#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillmere-crypto/keys.hpp"
#include "quillmere-ledger/tx.hpp"
#include "storage/wallet_error.hpp"
#include "types/bytes.hpp"
#include "types/result.hpp"

// The records a wallet keeps and saves in its state file.
namespace quillmere::wallet {

using storage::WalletError;
using types::Bytes32;
using types::Err;
using types::Result;
using types::Unit;

// One output of the wallet.
struct OwnedOutput {
  Bytes32 commit{};
  std::uint64_t value = 0;
  std::string blind_hex;       // 64 lowercase hex digits of the blinding scalar
  std::string key_offset_hex;  // 64 lowercase hex digits of the key offset scalar
  std::string memo;
  std::uint64_t height = 0;
  bool spent = false;  // set once, never cleared
  bool is_coinbase = false;

  // The coin as the transfer builder spends it.
  Result<ledger::Spendable, WalletError> to_spendable(const crypto::WalletKeys& keys) const;

  friend bool operator==(const OwnedOutput&, const OwnedOutput&) = default;
};

enum class Direction : std::uint8_t { Received = 0, Sent = 1, Mined = 2 };

// "received", "sent" or "mined".
std::string_view to_string(Direction d);
std::optional<Direction> direction_from_string(std::string_view text);

// One movement of the wallet.
struct HistoryEntry {
  Direction direction = Direction::Received;
  std::uint64_t amount = 0;
  std::uint64_t fee = 0;
  std::string memo;
  std::optional<std::uint64_t> height;  // absent while a send is pending
  std::string txid;  // a send's transaction id, or a received or mined output's commitment, in hex
  std::uint64_t timestamp = 0;
  std::vector<Bytes32> spent_commits;  // a send's input commitments in transaction order

  bool is_pending_send() const { return !height && direction == Direction::Sent; }

  friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// The content of the state file.
struct WalletFile {
  std::vector<OwnedOutput> outputs;
  std::uint64_t scanned_to = 0;
  std::vector<HistoryEntry> history;
  std::uint64_t birth_height = 0;

  friend bool operator==(const WalletFile&, const WalletFile&) = default;
};

}  // namespace quillmere::wallet
