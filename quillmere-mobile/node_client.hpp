#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillmere-crypto/stealth.hpp"
#include "quillmere-mobile/http.hpp"
#include "quillmere-mobile/json.hpp"
#include "quillmere-mobile/mobile_error.hpp"
#include "quillmere-wallet/scan.hpp"
#include "types/result.hpp"

namespace quillmere::ledger {
struct Transaction;
}

// The node's JSON-RPC: one envelope, up to two POSTs ("/rpc" the second time), reply rules.
namespace quillmere::mobile {

template <typename T>
using NodeResult = types::Result<T, MobileError>;

// The blocks a "scan_feed" page asks for, unless a page of as many could not come whole.
inline constexpr std::uint64_t SCAN_FEED_LIMIT = 256;
// The longest "scan_feed" reply read: a page of about 1,850 outputs a block. A page is scanned
// as it arrives, so its length costs time, not memory.
inline constexpr std::uint64_t SCAN_FEED_MAX_BODY_BYTES = std::uint64_t{256} << 20;

// The node address without any trailing "/".
std::string rpc_base(std::string_view node);

// One HTTP POST of body, compact. A failure already reads "node: " and the client's text.
NodeResult<http::Reply> post_json(std::string_view address, const json::Value& body,
                                  const http::Options& options = {});

// One node call: the result member, the whole reply, or the node's own error text. The reply
// is held as a tree; the three methods below read theirs without one.
NodeResult<json::Value> rpc_call(std::string_view node, std::string_view method, json::Value params,
                                 const http::Options& options = {});

// One element of a scan page's "outputs"; nothing when the element is skipped. Texts longer
// than any of use are cut as KEY_TEXT_LENGTH tells.
std::optional<wallet::ScanEntry> read_scan_entry(const json::Value& element);

// The transaction as "submit_tx" carries it under "tx".
json::Value transaction_json(const ledger::Transaction& tx);

// The node's own "error" text as callers get it: whole up to this many characters; a longer one
// cut there and ended with "…".
inline constexpr std::size_t NODE_ERROR_MAX_CHARACTERS = 4096;
std::string node_error_text(std::string_view text);

// The longest text of an entry that can be of use: 64 hexadecimal digits for a 32-byte key or
// commitment, and those of the payload. Of a longer text an entry holds one character more than
// that, so that it stays too long to decode, and the entry is never the wallet's.
inline constexpr std::size_t KEY_TEXT_LENGTH = 64;
inline constexpr std::size_t PAYLOAD_TEXT_LENGTH = 2 * crypto::stealth::PAYLOAD_BYTES;

// One "scan_feed" page with every entry it holds.
struct ScanPage {
  std::uint64_t scanned_to = 0;  // the "from" that was asked when the node gives none
  bool last = true;              // "blocks" missing, not an unsigned integer, or 0
  std::vector<wallet::ScanEntry> entries;
  // Only texts that can name a commitment (64 characters): the wallet ignores every other,
  // and a page of short texts would otherwise cost ten times its size.
  std::vector<std::string> spent;
};
inline constexpr std::size_t SPENT_TEXT_LENGTH = 64;

// One "scan_feed" page as the sync loop takes it: scanned for the wallet while it arrived, of
// which only what it yields for the wallet is kept.
struct ScannedFeedPage {
  std::uint64_t scanned_to = 0;  // as in ScanPage
  bool last = true;
  wallet::ScannedPage scanned;
  // What the page cost: the length of its reply, and the time spent waiting on the node for it.
  std::uint64_t body_bytes = 0;
  std::chrono::nanoseconds time_waited{0};
};

// A "scan_feed" page that did not come, and whether one of fewer blocks might: the node
// answered, but the page's body passed its cap or ran out of time.
struct ScanFeedError {
  enum class Kind : std::uint8_t { Other, BodyTooLarge, BodyTimedOut };
  MobileError error;  // what the caller reports
  Kind kind = Kind::Other;
  // The time the call's attempts spent waiting on the node before it failed.
  std::chrono::nanoseconds time_waited{0};

  bool fewer_blocks_may_help() const { return kind != Kind::Other; }
};

// Readers of the three methods' results (no network).
std::uint64_t read_status_tip(const json::Value& result);
ScanPage read_scan_page(const json::Value& result, std::uint64_t from);
std::string read_submit_txid(const json::Value& result);

// The same readers over a whole reply body as it arrives, result rules included, keeping only
// what they read: no tree of the reply is built, so a reply costs about its own size at most.
NodeResult<std::uint64_t> read_status_reply(json::Source& body);
NodeResult<ScanPage> read_scan_feed_reply(json::Source& body, std::uint64_t from);
NodeResult<std::string> read_submit_reply(json::Source& body);
// A page's entries and spent texts go to `scan` as they are read, so the reply costs one batch
// of entries however long it is; what the scan gives is returned only when the whole reply has
// been read and the result rules chose the page (the same page the tree of the reply gives).
NodeResult<ScannedFeedPage> read_scan_feed_reply(json::Source& body, std::uint64_t from,
                                                 wallet::PageScan& scan);

// A node call whose first request has gone out and whose reply has not been read yet; finish
// takes it from there exactly as rpc_call would (the "/rpc" attempt included). Dropping it closes
// the connection without waiting.
//
// A call given a wait budget has its attempts together wait on the node no longer than that: each
// attempt's time limit is the smaller of its own and what the attempts before it left, and when
// they left nothing, the first attempt's failure is the call's.
class PendingRpc {
 public:
  PendingRpc(std::string_view node, std::string_view method, json::Value params, const http::Options& options,
             std::optional<std::chrono::nanoseconds> wait_budget = std::nullopt);
  // The reply whose body is to be read, or the failure of the last attempt made.
  NodeResult<http::Reply> finish() &&;
  // Once finish has returned: the time its failed attempts spent waiting on the node, all of it
  // when the call failed. The reply's own waiting is the reply's to tell.
  std::chrono::nanoseconds time_waited_before_reply() const { return waited_; }

 private:
  std::string base_;
  json::Value request_;
  http::Options options_;
  std::optional<std::chrono::nanoseconds> wait_budget_;
  http::PendingPost first_;
  std::chrono::nanoseconds waited_{0};
};

// The options of a "scan_feed" request: those given, its reply capped at SCAN_FEED_MAX_BODY_BYTES
// unless they set a cap of their own.
http::Options scan_feed_options(http::Options options);

// "scan_feed" with "from" and "limit", started so that the node builds the page while the caller
// ingests the one before. Its reply may be as long as scan_feed_options allows.
class PendingScanFeed {
 public:
  // `wait_budget`, when given, bounds the waiting of both attempts together, body included.
  PendingScanFeed(std::string_view node, std::uint64_t from, const http::Options& options = {},
                  std::uint64_t limit = SCAN_FEED_LIMIT,
                  std::optional<std::chrono::nanoseconds> wait_budget = std::nullopt);
  // The page scanned into `scan` as it arrives (read_scan_feed_reply). Its time_waited, or the
  // failure's, counts every attempt.
  types::Result<ScannedFeedPage, ScanFeedError> finish(wallet::PageScan& scan) &&;

 private:
  std::uint64_t from_;
  PendingRpc call_;
};

// "status" with an empty object: the node's tip height.
NodeResult<std::uint64_t> rpc_status(std::string_view node, const http::Options& options = {});
// "scan_feed" with "from" and "limit" 256, its page scanned into `scan` as it arrives.
NodeResult<ScannedFeedPage> rpc_scan_feed(std::string_view node, std::uint64_t from, wallet::PageScan& scan,
                                          const http::Options& options = {});
// "submit_tx" with "tx": the node's "txid" when it is text, else the empty text.
NodeResult<std::string> rpc_submit_tx(std::string_view node, const ledger::Transaction& tx,
                                      const http::Options& options = {});

}  // namespace quillmere::mobile
