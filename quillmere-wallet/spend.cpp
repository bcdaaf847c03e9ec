#include "quillmere-wallet/spend.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <unordered_map>

#include "quillmere-ledger/builder.hpp"
#include "quillmere-wallet/wallet.hpp"
#include "types/amount.hpp"

namespace quillmere::wallet {

namespace {

constexpr std::uint64_t U64_MAX = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > U64_MAX - b ? U64_MAX : a + b;
}

bool immature(const OwnedOutput& o, std::uint64_t tip, std::uint64_t maturity) {
  return o.is_coinbase && tip < saturating_add(o.height, maturity);
}

// The confirmation of a send whose inputs pages have all shown spent already:
// the latest height and time among their sightings. None for a send without
// inputs, which no page confirms either.
std::optional<SeenSpend> seen_confirmation(const std::unordered_map<Bytes32, SeenSpend, CommitHash>& seen,
                                           const ledger::Transaction& tx) {
  if (tx.inputs.empty()) return std::nullopt;
  SeenSpend latest;
  for (const auto& in : tx.inputs) {
    auto it = seen.find(in.commit);
    if (it == seen.end()) return std::nullopt;
    latest.height = std::max(latest.height, it->second.height);
    latest.timestamp = std::max(latest.timestamp, it->second.timestamp);
  }
  return latest;
}

}  // namespace

std::uint64_t Balances::total() const {
  return saturating_add(available, immature);
}

Result<crypto::Scalar, WalletError> scalar_from_hex(std::string_view text) {
  auto bytes = types::from_hex(text);
  if (!bytes) {
    return Err{WalletError::context(
        "bad scalar hex", text.size() % 2 != 0 ? "odd number of digits" : "invalid hexadecimal character")};
  }
  if (bytes->size() != 32) return Err{WalletError::plain("scalar must be 32 bytes")};
  auto scalar = crypto::Scalar::from_canonical_bytes(types::ByteView(*bytes));
  if (!scalar) return Err{WalletError::plain("non-canonical scalar in wallet file")};
  return *scalar;
}

Result<ledger::Spendable, WalletError> OwnedOutput::to_spendable(const crypto::WalletKeys& keys) const {
  auto blind = scalar_from_hex(blind_hex);
  if (!blind) return Err{blind.error()};
  auto key_offset = scalar_from_hex(key_offset_hex);
  if (!key_offset) return Err{key_offset.error()};
  ledger::Spendable s;
  s.commit = commit;
  s.blind = *blind;
  s.one_time_secret = keys.spend_secret + *key_offset;
  s.value = value;
  return s;
}

Balances Wallet::balances(std::uint64_t tip, std::uint64_t maturity) const {
  Balances b;
  for (const auto& o : outputs) {
    if (o.spent) continue;
    if (immature(o, tip, maturity)) {
      b.immature = saturating_add(b.immature, o.value);
    } else {
      b.available = saturating_add(b.available, o.value);
    }
  }
  for (const auto& h : history) {
    if (h.is_pending_send()) b.pending_out = saturating_add(b.pending_out, saturating_add(h.amount, h.fee));
  }
  return b;
}

Result<std::vector<ledger::Spendable>, WalletError> Wallet::select_coins_at(std::uint64_t target,
                                                                            std::uint64_t tip,
                                                                            std::uint64_t maturity) const {
  std::vector<const OwnedOutput*> eligible;
  for (const auto& o : outputs) {
    if (o.spent) continue;
    // With maturity 0 every unspent output is eligible, whatever its height.
    if (maturity != 0 && immature(o, tip, maturity)) continue;
    eligible.push_back(&o);
  }
  std::stable_sort(eligible.begin(), eligible.end(),
                   [](const OwnedOutput* a, const OwnedOutput* b) { return a->value > b->value; });

  std::vector<ledger::Spendable> chosen;
  std::uint64_t sum = 0;
  for (const OwnedOutput* o : eligible) {
    if (sum >= target) break;
    auto s = o->to_spendable(keys);
    if (!s) return Err{s.error()};
    chosen.push_back(std::move(*s));
    sum = saturating_add(sum, o->value);
  }
  if (sum < target) {
    return Err{WalletError::plain("insufficient funds: have " + types::Amount(sum).display_string() +
                                  ", need " + types::Amount(target).display_string())};
  }
  return chosen;
}

Result<ledger::Transaction, WalletError> Wallet::create_payment_at(const crypto::Address& to,
                                                                   std::uint64_t amount, std::uint64_t fee,
                                                                   std::string_view memo, std::uint64_t tip,
                                                                   std::uint64_t maturity) const {
  if (amount > U64_MAX - fee) return Err{WalletError::plain("amount overflow")};
  auto inputs = select_coins_at(amount + fee, tip, maturity);
  if (!inputs) return Err{inputs.error()};
  ledger::OutputSpec request;
  request.memo.assign(memo.begin(), memo.end());
  request.address = to;
  request.amount = amount;
  auto tx = ledger::builder::build_transfer(*inputs, {request}, fee, address(), 0, chain_id(network));
  if (!tx) return Err{WalletError::lower(tx.error().to_string())};
  return std::move(*tx);
}

Result<Unit, WalletError> Wallet::record_send_at(const ledger::Transaction& tx, std::uint64_t amount,
                                                 std::string_view memo, std::uint64_t timestamp) {
  CommitSet inputs;
  for (const auto& in : tx.inputs) inputs.insert(in.commit);
  for (auto& o : outputs) {
    if (inputs.count(o.commit) != 0) o.spent = true;
  }
  const std::string txid = tx.txid().to_hex();
  const bool known =
      std::any_of(history.begin(), history.end(), [&](const HistoryEntry& h) { return h.txid == txid; });
  if (!known) {
    HistoryEntry h;
    h.direction = Direction::Sent;
    h.amount = amount;
    h.fee = tx.total_fee();
    h.memo = std::string(memo);
    h.height.reset();
    h.txid = txid;
    h.timestamp = timestamp;
    for (const auto& in : tx.inputs) h.spent_commits.push_back(in.commit);
    auto at = history.begin();
    // Its confirming page came while the send was out at the node: no later page
    // shows its inputs spent, so it is confirmed now, and placed as that page
    // would have placed it (after the pending entries, first among its height).
    if (auto seen = seen_confirmation(seen_spends, tx)) {
      h.height = seen->height;
      h.timestamp = seen->timestamp;
      at = std::find_if(history.begin(), history.end(), [&](const HistoryEntry& e) {
        return e.height.has_value() && *e.height <= seen->height;
      });
    }
    history.insert(at, std::move(h));
  }
  return save();
}

Result<Unit, WalletError> Wallet::record_send(const ledger::Transaction& tx, std::uint64_t amount,
                                              std::string_view memo) {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  return record_send_at(tx, amount, memo, seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0);
}

}  // namespace quillmere::wallet
