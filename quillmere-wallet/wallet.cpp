#include "quillmere-wallet/wallet.hpp"

#include <cerrno>

#include "quillmere-wallet/seed_file.hpp"
#include "quillmere-wallet/state_document.hpp"
#include "storage/files.hpp"
#include "storage/secret_file.hpp"

namespace quillmere::wallet {

namespace fs = std::filesystem;

namespace {

// Files moved out of the way are kept under their own name with one of these
// appended (and a number if that name is taken); nothing is ever deleted.
constexpr std::string_view UNREADABLE = "unreadable";  // could not be read or opened
constexpr std::string_view ORPHANED = "orphaned";      // a state file whose seed file was gone

constexpr std::string_view STATE_SUFFIX = ".outputs.json";
constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";  // of the state file, while a save is under way

std::string state_file_name(std::string_view seed_name) {
  return std::string(seed_name) + std::string(STATE_SUFFIX);
}

// The state of the state file, or a fresh one when there is no such file.
struct LoadedState {
  WalletFile file;
  bool is_new = false;
  bool unreadable = false;
};

Result<LoadedState, WalletError> load_state(const fs::path& state_path, std::optional<std::uint64_t> birth) {
  LoadedState s;
  if (!storage::has_status(state_path)) {
    s.file.scanned_to = birth.value_or(0);
    s.file.birth_height = birth.value_or(0);
    s.is_new = true;
    return s;
  }
  auto bytes = storage::read_file(state_path);
  if (!bytes) return Err{bytes.error()};
  // An unreadable document, bytes that are not UTF-8 included, opens as an
  // empty state at height 0; the file is left alone until the first save,
  // which moves it aside. Failing the opening instead would lock the user out
  // of a seed that is intact.
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  std::optional<WalletFile> doc;
  if (storage::is_utf8(text)) doc = read_state_document(text);
  if (doc) {
    s.file = std::move(*doc);
  } else {
    s.unreadable = true;
  }
  return s;
}

Result<Unit, WalletError> set_aside_if_present(const fs::path& path, std::string_view label) {
  if (!storage::has_status(path)) return Unit{};
  auto moved = storage::set_aside(path, label);
  if (!moved && moved.error().os_error() != ENOENT) return Err{moved.error()};
  return Unit{};
}

// Whether a seed file is there that yields no keys: its content, or the device
// key it needs, is unusable. A file that cannot even be read counts as one
// that might open.
bool seed_file_cannot_be_opened(const fs::path& seed_path, storage::KeyStore& store) {
  auto content = storage::read_secret_buffer(seed_path);
  return content && !seed_file_keys(*content, store);
}

// Writes a new seed file for `seed`. A state file already there was saved for
// another seed (say, by a sync that outlived the wiping of its wallet) and is
// moved aside, so the new wallet starts from its own birth height; with
// `replace_unopenable`, so is the seed file that could not be opened. The
// protected content is made first: a key store that cannot protect the seed
// leaves every file where it was.
Result<Unit, WalletError> write_new_seed(const fs::path& seed_path, const fs::path& state_path,
                                         const types::Bytes32& seed, bool replace_unopenable,
                                         storage::KeyStore& store) {
  auto content = new_seed_file_content(seed, store);
  if (!content) return Err{content.error()};
  if (replace_unopenable) {
    if (auto moved = storage::set_aside(seed_path, UNREADABLE); !moved) return Err{moved.error()};
  }
  if (auto moved = set_aside_if_present(state_path, ORPHANED); !moved) return moved;
  return storage::create_secret_file(seed_path, *content);
}

WalletError refuse_to_overwrite(const fs::path& seed_path) {
  return WalletError::plain(seed_path.string() +
                            " already exists \u2014 refusing to overwrite a seed. Move it aside "
                            "first if you really mean to replace it.");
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
  const fs::path state_path = datadir / fs::path(state_file_name(seed_name));
  // The system would stop reading a name at its NUL and so reach another file.
  if (storage::has_nul(seed_path)) return Err{WalletError::io(EINVAL)};

  if (keys) {
    // A seed file that opens is never replaced, not even by its own phrase;
    // one that cannot be opened is a dead end that restoring must get past.
    bool replace_unopenable = false;
    if (storage::has_status(seed_path)) {
      if (!seed_file_cannot_be_opened(seed_path, store)) return Err{refuse_to_overwrite(seed_path)};
      replace_unopenable = true;
    }
    auto written = write_new_seed(seed_path, state_path, keys->seed, replace_unopenable, store);
    keys.reset();
    if (!written) return Err{written.error()};
  }

  std::optional<crypto::WalletKeys> wallet_keys;
  if (!storage::has_status(seed_path)) {
    wallet_keys = crypto::WalletKeys::generate();
    // Open keeps a state file it finds beside a missing seed, as it always
    // has; create names a new wallet and so moves such a file aside.
    auto written = birth_height ? write_new_seed(seed_path, state_path, wallet_keys->seed, false, store)
                                : write_seed_file(seed_path, wallet_keys->seed, store);
    if (!written) return Err{written.error()};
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
  w.unreadable_state_on_disk = state->unreadable;
  if (state->is_new) {
    if (auto saved = w.save(); !saved) return Err{saved.error()};
  }
  return w;
}

bool is_wallet_side_file(std::string_view seed_name, std::string_view name) {
  const std::string state_name = state_file_name(seed_name);
  return name == state_name + std::string(TEMPORARY_SUFFIX) ||
         storage::is_secret_file_temporary(seed_name, name) ||
         storage::is_set_aside_name(seed_name, UNREADABLE, name) ||
         storage::is_set_aside_name(state_name, UNREADABLE, name) ||
         storage::is_set_aside_name(state_name, ORPHANED, name);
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
  const fs::path tmp = state_path.native() + std::string(TEMPORARY_SUFFIX);
  // The temporary file reaches the device before it replaces the state file,
  // and the rename before the call returns, so a crash right after a save
  // (say, of a just-recorded send) cannot leave an empty or an older file.
  // Created 0600 so the outputs and history are never readable by others, not even
  // between the write and the hardening after the rename.
  if (auto written = storage::write_file_synced(tmp, types::as_bytes(doc), 0600); !written) return written;
  // A state file that could not be read holds what this wallet could not make
  // sense of (a send's amount, fee and memo, the birth height): it is kept
  // under another name rather than replaced.
  if (unreadable_state_on_disk) {
    if (auto moved = set_aside_if_present(state_path, UNREADABLE); !moved) return moved;
    unreadable_state_on_disk = false;
  }
  if (auto renamed = storage::rename_file(tmp, state_path); !renamed) return renamed;
  storage::sync_directory(state_path.parent_path());
  (void)storage::harden_permissions(state_path);
  return Unit{};
}

}  // namespace quillmere::wallet
