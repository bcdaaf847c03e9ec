#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "quillmere-crypto/stealth.hpp"
#include "quillmere-wallet/wallet.hpp"

namespace quillmere::wallet {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two digits per byte, either case, no trimming; `text` must fill `out` exactly.
bool decode_hex_into(std::string_view text, std::span<std::uint8_t> out) {
  if (text.size() != 2 * out.size()) return false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int hi = hex_digit(text[2 * i]);
    const int lo = hex_digit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<std::uint8_t>((hi << 4) | lo);
  }
  return true;
}

// Fills the candidate from an entry, reusing its payload buffer (this runs
// for every output on the chain). False when a field does not decode.
bool decode_entry(const ScanEntry& e, crypto::ScanCandidate& c) {
  if (!decode_hex_into(e.commit, c.commit) || !decode_hex_into(e.ephemeral_pk, c.ephemeral_pk) ||
      !decode_hex_into(e.output_pk, c.output_pk) || e.payload.size() % 2 != 0) {
    return false;
  }
  c.payload.resize(e.payload.size() / 2);
  if (!decode_hex_into(e.payload, c.payload)) return false;
  c.view_tag = e.view_tag;
  return true;
}

bool intersects(const CommitSet& a, const CommitSet& b) {
  const CommitSet& small = a.size() <= b.size() ? a : b;
  const CommitSet& large = a.size() <= b.size() ? b : a;
  return std::any_of(small.begin(), small.end(), [&](const Bytes32& c) { return large.count(c) != 0; });
}

struct DirectedTxid {
  std::string txid;
  Direction direction;
  friend bool operator==(const DirectedTxid&, const DirectedTxid&) = default;
};

struct DirectedTxidHash {
  std::size_t operator()(const DirectedTxid& k) const {
    return std::hash<std::string>()(k.txid) ^ static_cast<std::size_t>(k.direction);
  }
};

}  // namespace

std::vector<PendingSend> Wallet::pending_sends() const {
  std::vector<PendingSend> out;
  for (const auto& h : history) {
    if (!h.is_pending_send()) continue;
    PendingSend p;
    p.txid = h.txid;
    p.spent_commits.insert(h.spent_commits.begin(), h.spent_commits.end());
    out.push_back(std::move(p));
  }
  return out;
}

PageScan::PageScan(const Wallet& wallet) : view_(wallet.keys.view_key()) {
  owned_before_.reserve(wallet.outputs.size());
  for (const auto& o : wallet.outputs) owned_before_.insert(o.commit);
}

void PageScan::add_entry(const ScanEntry& entry) {
  // Confirmations take the page's latest entry, skipped ones too.
  page_.entries += 1;
  page_.latest_height = std::max(page_.latest_height, entry.height);
  page_.latest_timestamp = std::max(page_.latest_timestamp, entry.timestamp);

  crypto::ScanCandidate& candidate = batch_[count_];
  if (!decode_entry(entry, candidate)) return;
  if (owned_before_.count(candidate.commit) != 0 || found_.count(candidate.commit) != 0) return;
  queued_[count_] = Queued{entry.height, entry.timestamp, entry.coinbase};
  if (++count_ == kBatch) scan_queued();
}

void PageScan::add_spent(std::string_view text) {
  if (auto c = types::from_hex_fixed<32>(text)) page_.spent.push_back(*c);
}

void PageScan::clear_entries() {
  count_ = 0;
  found_.clear();
  page_.hits.clear();
  page_.entries = 0;
  page_.latest_height = 0;
  page_.latest_timestamp = 0;
}

void PageScan::clear_spent() {
  std::vector<Bytes32>().swap(page_.spent);
}

ScannedPage PageScan::finish() {
  scan_queued();
  return std::move(page_);
}

// Candidates are scanned a batch at a time, which shares the costly part of
// scanning among them; the hits are kept in page order, so the result is the
// same as scanning one candidate after the other.
void PageScan::scan_queued() {
  crypto::stealth::scan_candidates(view_, std::span(batch_.data(), count_),
                                   std::span(results_.data(), count_));
  for (std::size_t i = 0; i < count_; ++i) {
    auto& hit = results_[i];
    // A repeat of a candidate found earlier in the same batch.
    if (!hit || !found_.insert(batch_[i].commit).second) continue;
    const Queued& q = queued_[i];
    page_.hits.push_back(PageHit{std::move(*hit), q.height, q.timestamp, q.coinbase});
  }
  count_ = 0;
}

Result<std::uint32_t, WalletError> Wallet::ingest_scan_page(std::span<const ScanEntry> entries,
                                                            std::span<const std::string> spent,
                                                            std::uint64_t page_height) {
  PageScan scan(*this);
  for (const auto& entry : entries) scan.add_entry(entry);
  for (const auto& text : spent) scan.add_spent(text);
  return ingest_scanned_page(scan.finish(), page_height);
}

Result<std::uint32_t, WalletError> Wallet::ingest_scanned_page(const ScannedPage& page,
                                                               std::uint64_t page_height) {
  CommitSet owned_before;
  owned_before.reserve(outputs.size());
  for (const auto& o : outputs) owned_before.insert(o.commit);
  const std::vector<PendingSend> pending = pending_sends();
  // Of the page's spent commitments only those that can be ours are asked about: our outputs,
  // the page's hits and the inputs of our pending sends.
  CommitSet hit_commits, pending_commits;
  for (const auto& h : page.hits) hit_commits.insert(h.output.commit);
  for (const auto& p : pending) pending_commits.insert(p.spent_commits.begin(), p.spent_commits.end());
  CommitSet page_spent;
  for (const Bytes32& c : page.spent) {
    if (owned_before.count(c) != 0 || hit_commits.count(c) != 0 || pending_commits.count(c) != 0)
      page_spent.insert(c);
  }
  // Our own spend in this page means its plain hits are change, not income.
  const bool spends_own = intersects(page_spent, owned_before);

  std::vector<HistoryEntry> fresh;
  std::uint32_t found = 0;
  for (const PageHit& entry : page.hits) {
    const crypto::ScannedOutput& hit = entry.output;
    // Found by a scan made before an earlier page was ingested.
    if (owned_before.count(hit.commit) != 0) continue;
    OwnedOutput out;
    out.commit = hit.commit;
    out.value = hit.value;
    out.blind_hex = types::to_hex(hit.blind.to_bytes());
    out.key_offset_hex = types::to_hex(hit.key_offset.to_bytes());
    out.memo = hit.memo;
    out.height = entry.height;
    out.spent = false;
    out.is_coinbase = entry.coinbase;
    outputs.push_back(std::move(out));
    found += 1;  // unsigned: wraps at 2^32

    if (!entry.coinbase && spends_own) continue;
    HistoryEntry h;
    h.direction = entry.coinbase ? Direction::Mined : Direction::Received;
    h.amount = hit.value;
    h.fee = 0;
    h.memo = hit.memo;
    h.height = entry.height;
    h.txid = types::to_hex(hit.commit);
    h.timestamp = entry.timestamp;
    fresh.push_back(std::move(h));
  }

  // Confirmation height and time: the page's latest entry, skipped ones too.
  const std::uint64_t confirm_height = page.entries != 0 ? page.latest_height : page_height;
  const std::uint64_t confirm_time = page.entries != 0 ? page.latest_timestamp : 0;
  std::vector<const PendingSend*> confirmed;
  for (const auto& p : pending) {
    if (p.spent_commits.empty()) continue;
    const bool all_spent = std::all_of(p.spent_commits.begin(), p.spent_commits.end(),
                                       [&](const Bytes32& c) { return page_spent.count(c) != 0; });
    if (all_spent) confirmed.push_back(&p);
  }

  if (!page_spent.empty()) {
    for (auto& o : outputs) {
      if (page_spent.count(o.commit) == 0) continue;
      o.spent = true;
      // The first sighting is the block that spent it; a page asked again later sees it too.
      seen_spends.try_emplace(o.commit, SeenSpend{confirm_height, confirm_time});
    }
  }

  for (const PendingSend* p : confirmed) {
    for (auto& h : history) {
      if (!h.height && h.txid == p->txid) {
        h.height = confirm_height;
        h.timestamp = confirm_time;
        break;
      }
    }
  }

  if (!fresh.empty()) {
    std::unordered_set<DirectedTxid, DirectedTxidHash> present;
    for (const auto& h : history) present.insert({h.txid, h.direction});
    for (auto& h : fresh) {
      if (!present.insert({h.txid, h.direction}).second) continue;
      history.push_back(std::move(h));
    }
  }

  static constexpr auto pending_key = std::numeric_limits<std::uint64_t>::max();
  std::stable_sort(history.begin(), history.end(), [](const HistoryEntry& a, const HistoryEntry& b) {
    return a.height.value_or(pending_key) > b.height.value_or(pending_key);
  });

  if (page_height > scanned_to) scanned_to = page_height;

  if (auto saved = save(); !saved) return Err{saved.error()};
  return found;
}

Result<Unit, WalletError> Wallet::reset_scan() {
  outputs.clear();
  history.clear();
  seen_spends.clear();
  scanned_to = birth_height;
  return save();
}

}  // namespace quillmere::wallet
