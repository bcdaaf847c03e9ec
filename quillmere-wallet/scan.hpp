#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillmere-crypto/keys.hpp"
#include "quillmere-crypto/stealth.hpp"
#include "quillmere-wallet/commit_set.hpp"

namespace quillmere::wallet {

struct Wallet;

// One candidate output of a scan page, as the node sent it: the byte fields
// are still hexadecimal texts, decoded (and skipped when malformed) on ingest.
struct ScanEntry {
  std::uint64_t height = 0;
  std::uint64_t timestamp = 0;  // seconds since the Unix epoch
  std::string commit;
  std::string ephemeral_pk;
  std::string output_pk;
  std::uint8_t view_tag = 0;
  std::string payload;
  bool coinbase = false;
};

// A recorded send that no page has confirmed yet.
struct PendingSend {
  std::string txid;
  CommitSet spent_commits;
};

// Where a page first showed one of the wallet's outputs spent: that page's
// confirmation height and time, as a pending send confirmed by it would get.
struct SeenSpend {
  std::uint64_t height = 0;
  std::uint64_t timestamp = 0;
};

// One of the wallet's outputs found on a page, with what its entry said of it.
struct PageHit {
  crypto::ScannedOutput output;
  std::uint64_t height = 0;
  std::uint64_t timestamp = 0;
  bool coinbase = false;
};

// What a page yields for the wallet once its candidates have been tried: all
// that ingesting it needs, and nothing of the candidates that are not ours.
struct ScannedPage {
  std::vector<PageHit> hits;          // in page order, an output repeated on the page once
  std::vector<types::Bytes32> spent;  // the spent texts that decode to 32 bytes, in page order
  std::uint64_t entries = 0;          // candidates handed in, skipped ones too
  // The largest height and time among those candidates.
  std::uint64_t latest_height = 0;
  std::uint64_t latest_timestamp = 0;
};

// A page tried against the wallet's view key while its entries arrive, a batch
// at a time, so that a page of any length costs one batch and the hits. The
// wallet must not change until the page is ingested.
class PageScan {
 public:
  explicit PageScan(const Wallet& wallet);
  PageScan(const PageScan&) = delete;
  PageScan& operator=(const PageScan&) = delete;

  void add_entry(const ScanEntry& entry);
  void add_spent(std::string_view text);
  // Forget what was added so far: a page names its entries, or its spent
  // texts, again.
  void clear_entries();
  void clear_spent();
  // The page as added; its last batch is scanned here.
  ScannedPage finish();

 private:
  static constexpr std::size_t kBatch = 64;
  struct Queued {
    std::uint64_t height = 0;
    std::uint64_t timestamp = 0;
    bool coinbase = false;
  };
  void scan_queued();

  const crypto::ViewKey view_;  // wiped when the scan is dropped
  CommitSet owned_before_;
  CommitSet found_;  // the hits' commitments, so that a repeated candidate is taken once
  std::vector<crypto::ScanCandidate> batch_ = std::vector<crypto::ScanCandidate>(kBatch);
  std::array<Queued, kBatch> queued_{};
  std::vector<std::optional<crypto::ScannedOutput>> results_ =
      std::vector<std::optional<crypto::ScannedOutput>>(kBatch);
  std::size_t count_ = 0;
  ScannedPage page_;
};

}  // namespace quillmere::wallet
