#include "quillmere-mobile/mobile_wallet.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>

#include "quillmere-crypto/keys.hpp"
#include "quillmere-mobile/network.hpp"
#include "quillmere-mobile/node_client.hpp"
#include "quillmere-wallet/wallet.hpp"
#include "types/amount.hpp"

namespace quillmere::mobile {
namespace {

using types::Err;
using wallet::Wallet;

std::string decimal(std::uint64_t motes) {
  return types::Amount(motes).decimal_string();
}

const char* direction_text(wallet::Direction d) {
  switch (d) {
    case wallet::Direction::Received:
      return "Received";
    case wallet::Direction::Sent:
      return "Sent";
    case wallet::Direction::Mined:
      return "Mined";
  }
  std::abort();
}

HistoryView history_view(const wallet::HistoryEntry& e) {
  return HistoryView{direction_text(e.direction), decimal(e.amount), decimal(e.fee), e.memo, e.height,
                     !e.height.has_value(),       e.timestamp,       e.txid};
}

// How many blocks the next "scan_feed" page asks for. Every sync starts at SCAN_FEED_LIMIT. A page
// that could not come whole within what a page may cost is asked for again with half as many
// blocks, down to one; a page that came within half of both its cap and its time limit lets the
// next ask for twice as many, up to SCAN_FEED_LIMIT again. Growing only with that headroom keeps
// a uniformly dense stretch from failing every other page.
class PageLimit {
 public:
  explicit PageLimit(const http::Options& options)
      : max_body_bytes_(options.max_body_bytes.value_or(SCAN_FEED_MAX_BODY_BYTES)),
        time_limit_(options.time_limit) {}

  std::uint64_t blocks() const { return blocks_; }

  // False when the page was already a single block.
  bool halve() {
    if (blocks_ == 1) return false;
    blocks_ /= 2;
    return true;
  }

  void came_whole(const ScannedFeedPage& page) {
    if (page.body_bytes <= max_body_bytes_ / 2 && page.time_waited <= time_limit_ / 2)
      blocks_ = std::min(blocks_ * 2, SCAN_FEED_LIMIT);
  }

 private:
  std::uint64_t max_body_bytes_;
  std::chrono::nanoseconds time_limit_;
  std::uint64_t blocks_ = SCAN_FEED_LIMIT;
};

MobileResult<std::unique_ptr<Wallet>> from_engine(types::Result<Wallet, storage::WalletError> opened) {
  if (!opened) return Err{MobileError::from_wallet_error(opened.error())};
  return std::make_unique<Wallet>(std::move(*opened));
}

}  // namespace

MobileWallet::MobileWallet(std::unique_ptr<Wallet> w) : wallet_(std::move(w)) {}
MobileWallet::~MobileWallet() = default;

std::unique_lock<std::mutex> MobileWallet::lock_wallet() {
  return std::unique_lock(mutex_);
}

MobileResult<std::shared_ptr<MobileWallet>> MobileWallet::open(std::string_view datadir,
                                                               std::string_view network) {
  auto net = parse_network(network);
  if (!net) return Err{net.error()};
  auto w = from_engine(Wallet::open(std::filesystem::path(datadir), *net, SEED_FILE_NAME));
  if (!w) return Err{w.error()};
  return std::shared_ptr<MobileWallet>(new MobileWallet(std::move(*w)));
}

MobileResult<std::shared_ptr<MobileWallet>> MobileWallet::create(std::string_view datadir,
                                                                 std::string_view network,
                                                                 std::uint64_t birth_height) {
  auto net = parse_network(network);
  if (!net) return Err{net.error()};
  auto w = from_engine(
      Wallet::create_at_height(std::filesystem::path(datadir), *net, SEED_FILE_NAME, birth_height));
  if (!w) return Err{w.error()};
  return std::shared_ptr<MobileWallet>(new MobileWallet(std::move(*w)));
}

MobileResult<std::shared_ptr<MobileWallet>> MobileWallet::restore(std::string_view datadir,
                                                                  std::string_view network,
                                                                  std::string_view phrase,
                                                                  std::uint64_t birth_height) {
  auto net = parse_network(network);
  if (!net) return Err{net.error()};
  auto w = from_engine(Wallet::restore_from_phrase(std::filesystem::path(datadir), *net, SEED_FILE_NAME,
                                                   phrase, birth_height));
  if (!w) return Err{w.error()};
  return std::shared_ptr<MobileWallet>(new MobileWallet(std::move(*w)));
}

std::string MobileWallet::address() {
  auto lock = lock_wallet();
  return wallet_->address_string();
}

std::string MobileWallet::recovery_phrase() {
  auto lock = lock_wallet();
  return wallet_->recovery_phrase();
}

std::string MobileWallet::view_key() {
  auto lock = lock_wallet();
  return wallet_->view_key_string();
}

WalletInfo MobileWallet::info() {
  auto lock = lock_wallet();
  const auto outputs = std::min<std::size_t>(wallet_->spendable_count(), UINT32_MAX);
  return WalletInfo{wallet_->address_string(), wallet_->birth_height, wallet_->scanned_to,
                    static_cast<std::uint32_t>(outputs)};
}

MobileResult<types::Unit> MobileWallet::reset_scan() {
  auto lock = lock_wallet();
  auto r = wallet_->reset_scan();
  if (!r) return Err{MobileError::from_wallet_error(r.error())};
  return types::Unit{};
}

MobileResult<std::uint64_t> MobileWallet::fetch_tip(std::string_view node) {
  return node_tip(node);
}

BalanceView MobileWallet::balance(std::string_view node) {
  // The node is asked before the lock is taken; an unreachable node counts as tip 0.
  auto queried = node_tip(node);
  const std::uint64_t tip = queried ? *queried : 0;
  auto lock = lock_wallet();
  const wallet::Balances b = wallet_->balances(tip, COINBASE_MATURITY);
  return BalanceView{
      decimal(b.available), decimal(b.immature), decimal(b.pending_out), decimal(b.total()), tip,
      wallet_->scanned_to};
}

std::vector<HistoryView> MobileWallet::history() {
  auto lock = lock_wallet();
  const auto& h = wallet_->history;
  std::vector<HistoryView> out;
  out.reserve(std::min(h.size(), HISTORY_VIEW_LIMIT));
  for (std::size_t i = 0; i < h.size() && i < HISTORY_VIEW_LIMIT; ++i) out.push_back(history_view(h[i]));
  return out;
}

MobileResult<std::uint32_t> MobileWallet::sync(std::string_view node) {
  return sync(node, http::Options{});
}

MobileResult<std::uint32_t> MobileWallet::sync(std::string_view node, const http::Options& page_options) {
  const http::Options options = scan_feed_options(page_options);
  // Held across every page: the wallet must not change between a page's request and its ingestion.
  auto lock = lock_wallet();
  std::uint64_t from = wallet_->scan_from();
  std::uint32_t found = 0;
  PageLimit limit(options);
  std::optional<PendingScanFeed> pending(std::in_place, node, from, options, limit.blocks());
  for (;;) {
    // Scanned while it arrives; the wallet changes only once the whole reply has been read.
    auto page = [&] {
      wallet::PageScan scan(*wallet_);
      return std::move(*pending).finish(scan);
    }();
    pending.reset();
    if (!page) {
      // Too long or too slow to come whole: the same height again, fewer blocks at a time.
      if (page.error().fewer_blocks_may_help() && limit.halve()) {
        pending.emplace(node, from, options, limit.blocks());
        continue;
      }
      return Err{page.error().error};
    }
    limit.came_whole(*page);
    if (!page->last) {
      const std::uint64_t next = page->scanned_to == UINT64_MAX ? UINT64_MAX : page->scanned_to + 1;
      // Asked before this page is ingested, so that the node builds the next one meanwhile.
      // Unless the node did not move forward: then this page is the last.
      if (from < next) {
        from = next;
        pending.emplace(node, from, options, limit.blocks());
      }
    }
    // A failure here drops the request under way unread: it is reported before anything of it.
    auto n = wallet_->ingest_scanned_page(page->scanned, page->scanned_to);
    if (!n) return Err{MobileError::from_wallet_error(n.error())};
    found += *n;  // wraps at 32 bits
    if (!pending) break;
  }
  return found;
}

MobileResult<std::string> MobileWallet::send(std::string_view node, std::string_view to,
                                             std::string_view amount, std::string_view memo) {
  auto destination = crypto::Address::decode(to);
  if (!destination)
    return Err{MobileError::failed("address: " + std::string(crypto::to_string(destination.error())))};
  auto motes = parse_amount(amount);
  if (!motes) return Err{motes.error()};
  auto tip = fetch_tip(node);
  if (!tip) return Err{tip.error()};

  std::optional<ledger::Transaction> tx;
  {
    auto lock = lock_wallet();
    if (*destination == wallet_->address()) return Err{MobileError::failed("that is your own address")};
    auto built =
        wallet_->create_payment_at(*destination, *motes, FIXED_FEE_MOTES, memo, *tip, COINBASE_MATURITY);
    if (!built) return Err{MobileError::from_wallet_error(built.error())};
    tx = std::move(*built);
  }

  // Submitted without the lock: a slow node must not hold up the rest of the wallet.
  auto txid = rpc_submit_tx(node, *tx);
  if (!txid) return Err{txid.error()};

  auto lock = lock_wallet();
  // The node has the payment: reporting a failure now would have the user pay again. A failed
  // save leaves the send recorded in memory, and the next save that succeeds writes it.
  (void)wallet_->record_send(*tx, *motes, memo);
  return std::move(*txid);
}

MobileResult<std::uint64_t> node_tip(std::string_view node) {
  return rpc_status(node);
}

}  // namespace quillmere::mobile
