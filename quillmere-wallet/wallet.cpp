#include "quillmere-wallet/wallet.hpp"

#include "quillmere-wallet/seed_file.hpp"
#include "quillmere-wallet/state_document.hpp"
#include "storage/files.hpp"
#include "storage/secret_file.hpp"

namespace quillmere::wallet {

namespace fs = std::filesystem;

namespace {

// The state of the state file, or a fresh one when there is no such file.
struct LoadedState {
  WalletFile file;
  bool is_new = false;
};

Result<LoadedState, WalletError> load_state(const fs::path& state_path, std::optional<std::uint64_t> birth) {
  LoadedState s;
  if (!storage::has_status(state_path)) {
    s.file.scanned_to = birth.value_or(0);
    s.file.birth_height = birth.value_or(0);
    s.is_new = true;
    return s;
  }
  auto text = storage::read_utf8_file(state_path);
  if (!text) return Err{text.error()};
  // An unreadable document opens as an empty state at height 0; the file is
  // left alone until the next save replaces it.
  if (auto doc = read_state_document(*text)) s.file = std::move(*doc);
  return s;
}

}  // namespace

Result<Wallet, WalletError> Wallet::open(const fs::path& datadir, Network network, std::string_view seed_name,
                                         storage::KeyStore& store) {
  return open_or_create(datadir, network, seed_name, std::nullopt, std::nullopt, store);
}

Result<Wallet, WalletError> Wallet::create_at_height(const fs::path& datadir, Network network,
                                                     std::string_view seed_name, std::uint64_t birth_height,
                                                     storage::KeyStore& store) {
  return open_or_create(datadir, network, seed_name, std::nullopt, birth_height, store);
}

Result<Wallet, WalletError> Wallet::restore_from_phrase(const fs::path& datadir, Network network,
                                                        std::string_view seed_name, std::string_view phrase,
                                                        std::uint64_t birth_height,
                                                        storage::KeyStore& store) {
  auto keys = crypto::WalletKeys::from_mnemonic(phrase);
  if (!keys) return Err{WalletError::lower(keys.error().to_string())};
  return open_or_create(datadir, network, seed_name, std::move(*keys), birth_height, store);
}

Result<Wallet, WalletError> Wallet::open_or_create(const fs::path& datadir, Network network,
                                                   std::string_view seed_name,
                                                   std::optional<crypto::WalletKeys> keys,
                                                   std::optional<std::uint64_t> birth_height,
                                                   storage::KeyStore& store) {
  if (auto made = storage::create_dir_all(datadir, 0777); !made) return Err{made.error()};
  const fs::path seed_path = datadir / fs::path(seed_name);
  const fs::path state_path = datadir / fs::path(std::string(seed_name) + ".outputs.json");

  if (keys) {
    if (storage::has_status(seed_path)) {
      return Err{WalletError::plain(seed_path.string() +
                                    " already exists \u2014 refusing to overwrite a seed. Move it aside "
                                    "first if you really mean to replace it.")};
    }
    auto written = write_seed_file(seed_path, keys->seed, store);
    keys.reset();
    if (!written) return Err{written.error()};
  }

  std::optional<crypto::WalletKeys> wallet_keys;
  if (!storage::has_status(seed_path)) {
    wallet_keys = crypto::WalletKeys::generate();
    if (auto written = write_seed_file(seed_path, wallet_keys->seed, store); !written) {
      return Err{written.error()};
    }
  } else {
    auto read = read_seed_file(seed_path, store);
    if (!read) return Err{read.error()};
    wallet_keys = std::move(*read);
  }

  auto state = load_state(state_path, birth_height);
  if (!state) return Err{state.error()};

  Wallet w;
  w.seed_path = seed_path;
  w.state_path = state_path;
  w.outputs = std::move(state->file.outputs);
  w.history = std::move(state->file.history);
  w.scanned_to = state->file.scanned_to;
  w.birth_height = state->file.birth_height;
  w.keys = *wallet_keys;
  w.network = network;
  if (state->is_new) {
    if (auto saved = w.save(); !saved) return Err{saved.error()};
  }
  return w;
}

crypto::Address Wallet::address() const {
  return keys.address();
}

std::string Wallet::address_string() const {
  return address().encode();
}

std::string Wallet::view_key_string() const {
  const crypto::ViewKey view = keys.view_key();  // wiped on return
  return view.encode();
}

std::string Wallet::recovery_phrase() const {
  return keys.to_mnemonic();
}

std::size_t Wallet::spendable_count() const {
  std::size_t n = 0;
  for (const auto& o : outputs) n += o.spent ? 0 : 1;
  return n;
}

std::uint64_t Wallet::scan_from() const {
  return scanned_to > birth_height ? scanned_to : birth_height;
}

Result<Unit, WalletError> Wallet::save() const {
  const std::string doc = write_state_document(outputs, scanned_to, history, birth_height);
  fs::path tmp = state_path;
  tmp.replace_extension("json.tmp");
  // The temporary file reaches the device before it replaces the state file,
  // and the rename before the call returns, so a crash right after a save
  // (say, of a just-recorded send) cannot leave an empty or an older file.
  // Created 0600 so the outputs and history are never readable by others, not even
  // between the write and the hardening after the rename.
  if (auto written = storage::write_file_synced(tmp, types::as_bytes(doc), 0600); !written) return written;
  if (auto renamed = storage::rename_file(tmp, state_path); !renamed) return renamed;
  storage::sync_directory(state_path.parent_path());
  (void)storage::harden_permissions(state_path);
  return Unit{};
}

}  // namespace quillmere::wallet
