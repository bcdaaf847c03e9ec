#pragma once

// The records the wallet library's operations return. Amounts are the library's decimal texts,
// heights and counters plain integers; the fields are in the order they cross the boundary.
// Records are equal when every field is, texts by canonical equivalence (canonical_text.hpp).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quillmere::app {

// Returned by MobileWallet::balance.
struct BalanceView {
  std::string available;      // spendable
  std::string immature;       // in coinbase outputs not yet mature
  std::string pendingOut;     // amount plus fee of sends not yet confirmed
  std::string total;          // available plus immature
  std::uint64_t tipHeight{};  // the node's tip the balance was made at; 0 when the node was not reached
  std::uint64_t scannedTo{};

  friend bool operator==(const BalanceView&, const BalanceView&);
};

// One entry of MobileWallet::history.
struct HistoryView {
  std::string direction;  // "Received", "Sent" or "Mined"
  std::string amount;
  std::string fee;                      // zero for received and mined entries
  std::string memo;                     // empty when none
  std::optional<std::uint64_t> height;  // absent while the entry is pending
  bool pending{};                       // exactly when height is absent
  std::uint64_t timestamp{};            // seconds since the Unix epoch
  std::string txid;  // a send's transaction id; the output's commitment for received and mined entries

  friend bool operator==(const HistoryView&, const HistoryView&);
};

// Returned by MobileWallet::info.
struct WalletInfo {
  std::string address;
  std::uint64_t birthHeight{};
  std::uint64_t scannedTo{};
  std::uint32_t outputs{};  // unspent outputs the wallet owns

  friend bool operator==(const WalletInfo&, const WalletInfo&);
};

}  // namespace quillmere::app

template <>
struct std::hash<quillmere::app::BalanceView> {
  std::size_t operator()(const quillmere::app::BalanceView& value) const noexcept;
};
template <>
struct std::hash<quillmere::app::HistoryView> {
  std::size_t operator()(const quillmere::app::HistoryView& value) const noexcept;
};
template <>
struct std::hash<quillmere::app::WalletInfo> {
  std::size_t operator()(const quillmere::app::WalletInfo& value) const noexcept;
};
