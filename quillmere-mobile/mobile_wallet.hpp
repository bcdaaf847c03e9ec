#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillmere-mobile/amount_parse.hpp"
#include "quillmere-mobile/mobile_error.hpp"
#include "types/result.hpp"

namespace quillmere::wallet {
struct Wallet;
}
namespace quillmere::mobile::http {
struct Options;
}

namespace quillmere::mobile {

template <typename T>
using MobileResult = types::Result<T, MobileError>;

inline constexpr std::uint64_t FIXED_FEE_MOTES = 100'000;
inline constexpr std::uint64_t COINBASE_MATURITY = 1440;
inline constexpr std::size_t HISTORY_VIEW_LIMIT = 80;
inline constexpr std::string_view SEED_FILE_NAME = "mobile.seed";
inline constexpr std::uint16_t DEFAULT_NODE_PORT = 17888;

// Records handed to the user interface: amounts as decimal text, heights and counters as integers.
struct WalletInfo {
  std::string address;
  std::uint64_t birthHeight = 0;
  std::uint64_t scannedTo = 0;
  std::uint32_t outputs = 0;

  friend bool operator==(const WalletInfo&, const WalletInfo&) = default;
};

struct BalanceView {
  std::string available;
  std::string immature;
  std::string pendingOut;
  std::string total;
  std::uint64_t tipHeight = 0;
  std::uint64_t scannedTo = 0;

  friend bool operator==(const BalanceView&, const BalanceView&) = default;
};

struct HistoryView {
  std::string direction;  // "Received", "Sent" or "Mined"
  std::string amount;
  std::string fee;
  std::string memo;
  std::optional<std::uint64_t> height;  // absent while pending
  bool pending = false;
  std::uint64_t timestamp = 0;
  std::string txid;

  friend bool operator==(const HistoryView&, const HistoryView&) = default;
};

// One lock around one wallet. Every operation runs on its caller's thread; sync holds the lock
// for its whole loop, send takes it twice and never across a network call, fetch_tip never.
class MobileWallet {
 public:
  static MobileResult<std::shared_ptr<MobileWallet>> open(std::string_view datadir, std::string_view network);
  static MobileResult<std::shared_ptr<MobileWallet>> create(std::string_view datadir,
                                                            std::string_view network,
                                                            std::uint64_t birth_height);
  static MobileResult<std::shared_ptr<MobileWallet>> restore(std::string_view datadir,
                                                             std::string_view network,
                                                             std::string_view phrase,
                                                             std::uint64_t birth_height);

  ~MobileWallet();
  MobileWallet(const MobileWallet&) = delete;
  MobileWallet& operator=(const MobileWallet&) = delete;

  // These cannot fail.
  std::string address();
  std::string recovery_phrase();
  std::string view_key();
  WalletInfo info();
  BalanceView balance(std::string_view node);
  std::vector<HistoryView> history();

  MobileResult<types::Unit> reset_scan();
  MobileResult<std::uint64_t> fetch_tip(std::string_view node);
  MobileResult<std::uint32_t> sync(std::string_view node);
  // As sync, with what each "scan_feed" request may cost (its reply's cap, the time it may wait
  // on the node) set by `page_options` rather than the defaults; tests make both small.
  MobileResult<std::uint32_t> sync(std::string_view node, const http::Options& page_options);
  MobileResult<std::string> send(std::string_view node, std::string_view to, std::string_view amount,
                                 std::string_view memo);

 private:
  explicit MobileWallet(std::unique_ptr<wallet::Wallet> w);

  // Blocks until the wallet is free; the wallet stays this caller's until the lock is dropped.
  std::unique_lock<std::mutex> lock_wallet();

  std::mutex mutex_;
  std::unique_ptr<wallet::Wallet> wallet_;  // reached only under mutex_
  // The blocks the next sync's first "scan_feed" page asks for (under mutex_). Kept in memory
  // only: a reopened wallet starts at the full page again.
  std::uint64_t next_page_blocks_;
};

bool wallet_exists(std::string_view datadir);
MobileResult<types::Unit> wipe_wallet(std::string_view datadir);
MobileResult<std::uint64_t> node_tip(std::string_view node);
std::string default_node();
std::string default_fee();
std::string privacy_warning();

}  // namespace quillmere::mobile
