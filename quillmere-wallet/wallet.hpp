#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quillmere-crypto/keys.hpp"
#include "quillmere-ledger/tx.hpp"
#include "quillmere-wallet/balances.hpp"
#include "quillmere-wallet/network.hpp"
#include "quillmere-wallet/records.hpp"
#include "quillmere-wallet/scan.hpp"
#include "storage/key_store.hpp"

namespace quillmere::wallet {

// One wallet: its keys, the outputs it owns, its history and its scan
// progress, living in a seed file and a state file. Every change is saved
// before the changing call returns. Not for use from two threads at once.
struct Wallet {
  std::filesystem::path seed_path;    // the data directory joined with the seed-file name
  std::filesystem::path state_path;   // the same with ".outputs.json" appended
  std::vector<OwnedOutput> outputs;   // in the order found, spent ones included
  std::vector<HistoryEntry> history;  // pending sends first, then by descending height
  std::uint64_t scanned_to = 0;
  std::uint64_t birth_height = 0;
  crypto::WalletKeys keys;  // wiped when the wallet is dropped
  Network network = Network::Mainnet;
  // The outputs that pages showed spent, since opening (not saved). A send
  // submitted while a sync ran may have its confirming page ingested before
  // it is recorded; recording confirms it from here.
  std::unordered_map<Bytes32, SeenSpend, CommitHash> seen_spends;
  // The state file could not be read when the wallet was opened; the first
  // save moves it aside before replacing it.
  mutable bool unreadable_state_on_disk = false;

  // ---- opening (the key store protects seed files at rest) ----

  // Opens the wallet of the seed file, making a new random one (state at
  // height 0) when there is none.
  static Result<Wallet, WalletError> open(const std::filesystem::path& datadir, Network network,
                                          std::string_view seed_name,
                                          storage::KeyStore& store = storage::default_key_store());
  // As open; a new state starts at birth_height.
  static Result<Wallet, WalletError> create_at_height(
      const std::filesystem::path& datadir, Network network, std::string_view seed_name,
      std::uint64_t birth_height, storage::KeyStore& store = storage::default_key_store());
  // Writes the phrase's seed as a new seed file; refuses when one exists.
  static Result<Wallet, WalletError> restore_from_phrase(
      const std::filesystem::path& datadir, Network network, std::string_view seed_name,
      std::string_view phrase, std::uint64_t birth_height,
      storage::KeyStore& store = storage::default_key_store());
  // The procedure behind the three: keys given only by a restore, a birth
  // height by create and restore.
  static Result<Wallet, WalletError> open_or_create(const std::filesystem::path& datadir, Network network,
                                                    std::string_view seed_name,
                                                    std::optional<crypto::WalletKeys> keys,
                                                    std::optional<std::uint64_t> birth_height,
                                                    storage::KeyStore& store = storage::default_key_store());

  // ---- accessors ----

  crypto::Address address() const;
  std::string address_string() const;
  std::string view_key_string() const;
  std::string recovery_phrase() const;
  // Outputs not yet spent, mature or not.
  std::size_t spendable_count() const;
  // Where the next scan starts: max(scanned_to, birth_height).
  std::uint64_t scan_from() const;

  // Replaces the state file through "<state file>.tmp" and a rename (an
  // unreadable one is first moved to "<state file>.unreadable").
  Result<Unit, WalletError> save() const;

  // ---- scanning ----

  // Ingests one page of the node's scan feed and saves; gives the number of
  // outputs found. Its only error is a failed save.
  Result<std::uint32_t, WalletError> ingest_scan_page(std::span<const ScanEntry> entries,
                                                      std::span<const std::string> spent,
                                                      std::uint64_t page_height);
  // The same for a page already scanned for this wallet (PageScan), with
  // nothing changed in between.
  Result<std::uint32_t, WalletError> ingest_scanned_page(const ScannedPage& page, std::uint64_t page_height);
  // Forgets outputs and history and rewinds to the birth height.
  Result<Unit, WalletError> reset_scan();
  // The sends of history without a height, in history order.
  std::vector<PendingSend> pending_sends() const;

  // ---- spending ----

  Balances balances(std::uint64_t tip, std::uint64_t maturity) const;
  // Largest outputs first until the target is reached.
  Result<std::vector<ledger::Spendable>, WalletError> select_coins_at(std::uint64_t target, std::uint64_t tip,
                                                                      std::uint64_t maturity) const;
  // A signed payment with change back to the wallet. Changes nothing.
  Result<ledger::Transaction, WalletError> create_payment_at(const crypto::Address& to, std::uint64_t amount,
                                                             std::uint64_t fee, std::string_view memo,
                                                             std::uint64_t tip, std::uint64_t maturity) const;
  // Marks the inputs spent, adds the send (once per transaction) and saves. The
  // send is pending, unless pages already showed all its inputs spent: then it
  // is confirmed where they were seen.
  Result<Unit, WalletError> record_send_at(const ledger::Transaction& tx, std::uint64_t amount,
                                           std::string_view memo, std::uint64_t timestamp);
  // record_send_at with the wall clock.
  Result<Unit, WalletError> record_send(const ledger::Transaction& tx, std::uint64_t amount,
                                        std::string_view memo);
};

// Whether `name`, an entry of the data directory, is one of the files that
// the wallet of the seed file `seed_name` leaves there besides its seed and
// state files: a temporary of a save, one of a seed file being written that a
// crash left, or a file moved out of the way (never deleted by the wallet
// itself). Removing a wallet removes these too.
bool is_wallet_side_file(std::string_view seed_name, std::string_view name);

}  // namespace quillmere::wallet
