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

// How many blocks the next "scan_feed" page asks for. A page that could not come whole within what
// a page may cost is asked for again with half as many blocks, down to one. A page that held every
// block it asked for, within half of both its cap and its time limit, lets the next ask for twice
// as many, up to SCAN_FEED_LIMIT: growing only with that headroom keeps a uniformly dense stretch
// from failing every other page, and a short page (the chain's last blocks) says nothing of what a
// full one would cost. After a page of n blocks ran out of time, the rest of the sync asks for at
// most n/2: a link that slow stays that slow, and asking for more would pay a time-out each time.
class PageLimit {
 public:
  PageLimit(const http::Options& options, std::uint64_t start)
      : max_body_bytes_(options.max_body_bytes.value_or(SCAN_FEED_MAX_BODY_BYTES)),
        time_limit_(options.time_limit),
        blocks_(std::clamp<std::uint64_t>(start, 1, SCAN_FEED_LIMIT)) {}

  std::uint64_t blocks() const { return blocks_; }

  // After a page that did not come whole: false when no page of fewer blocks can help, because
  // the failure is of another kind or the page was already a single block.
  bool fewer_after(const ScanFeedError& failure) {
    if (!failure.fewer_blocks_may_help() || blocks_ == 1) return false;
    blocks_ /= 2;
    if (failure.kind == ScanFeedError::Kind::BodyTimedOut) ceiling_ = blocks_;
    return true;
  }

  void came_whole(const ScannedFeedPage& page, std::uint64_t from) {
    const bool full = page.scanned_to >= from && page.scanned_to - from >= blocks_ - 1;
    if (full && page.body_bytes <= max_body_bytes_ / 2 && page.time_waited <= time_limit_ / 2)
      blocks_ = std::min(blocks_ * 2, ceiling_);
  }

 private:
  std::uint64_t max_body_bytes_;
  std::chrono::nanoseconds time_limit_;
  std::uint64_t blocks_;
  std::uint64_t ceiling_ = SCAN_FEED_LIMIT;
};

// The time the requests for one page (one "from": both attempts of each, and its retries with
// fewer blocks) may wait on the node together: two request time limits, what one node call may
// take. The wallet's lock is held all the while, so this is also how long one page can keep every
// other operation of the wallet waiting.
class PageWait {
 public:
  explicit PageWait(const http::Options& options) : per_page_(2 * options.time_limit), left_(per_page_) {}

  std::chrono::nanoseconds left() const { return left_; }
  bool any_left() const { return left_ >= std::chrono::milliseconds(1); }
  void spend(std::chrono::nanoseconds waited) { left_ -= waited; }
  void next_page() { left_ = per_page_; }

 private:
  std::chrono::nanoseconds per_page_;
  std::chrono::nanoseconds left_;
};

// Pages from the wallet's scan height on, each ingested as it comes, until the node has no more.
MobileResult<std::uint32_t> scan_pages(Wallet& wallet, std::string_view node, const http::Options& options,
                                       PageLimit& limit) {
  std::uint64_t from = wallet.scan_from();
  std::uint32_t found = 0;
  PageWait wait(options);
  std::optional<PendingScanFeed> pending(std::in_place, node, from, options, limit.blocks(), wait.left());
  for (;;) {
    // Scanned while it arrives; the wallet changes only once the whole reply has been read.
    auto page = [&] {
      wallet::PageScan scan(wallet);
      return std::move(*pending).finish(scan);
    }();
    pending.reset();
    if (!page) {
      wait.spend(page.error().time_waited);
      // Too long or too slow to come whole: the same height again, fewer blocks at a time, for as
      // long as the page may still wait.
      if (limit.fewer_after(page.error()) && wait.any_left()) {
        pending.emplace(node, from, options, limit.blocks(), wait.left());
        continue;
      }
      return Err{page.error().error};
    }
    limit.came_whole(*page, from);
    if (!page->last) {
      const std::uint64_t next = page->scanned_to == UINT64_MAX ? UINT64_MAX : page->scanned_to + 1;
      // Asked before this page is ingested, so that the node builds the next one meanwhile.
      // Unless the node did not move forward: then this page is the last.
      if (from < next) {
        from = next;
        wait.next_page();
        pending.emplace(node, from, options, limit.blocks(), wait.left());
      }
    }
    // A failure here drops the request under way unread: it is reported before anything of it.
    auto n = wallet.ingest_scanned_page(page->scanned, page->scanned_to);
    if (!n) return Err{MobileError::from_wallet_error(n.error())};
    found += *n;  // wraps at 32 bits
    if (!pending) return found;
  }
}

MobileResult<std::unique_ptr<Wallet>> from_engine(types::Result<Wallet, storage::WalletError> opened) {
  if (!opened) return Err{MobileError::from_wallet_error(opened.error())};
  return std::make_unique<Wallet>(std::move(*opened));
}

}  // namespace

MobileWallet::MobileWallet(std::unique_ptr<Wallet> w)
    : wallet_(std::move(w)), next_page_blocks_(SCAN_FEED_LIMIT) {}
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
  // A sync starts with the page size the last one ended with, failed or not: a link too slow for
  // large pages costs a time-out once, not at the start of every sync.
  PageLimit limit(options, next_page_blocks_);
  auto found = scan_pages(*wallet_, node, options, limit);
  next_page_blocks_ = limit.blocks();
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
