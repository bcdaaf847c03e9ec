#pragma once

#include <cstdint>
#include <string>

#include "quillmere-wallet/commit_set.hpp"

namespace quillmere::wallet {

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

}  // namespace quillmere::wallet
