#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "storage/wallet_error.hpp"
#include "types/result.hpp"

namespace quillmere::storage {

inline constexpr std::size_t DEVICE_KEY_SIZE = 32;

// How every text about a seed that cannot be opened ends: restoring gets past
// it (the seed file is moved aside, and so is a damaged device key) and writes
// the phrase's seed anew.
inline constexpr std::string_view RESTORE_HINT = "; restore the wallet from its recovery phrase";

// The 32-byte key that protects secrets at rest on this device. Every copy
// wipes itself when dropped.
class DeviceKey {
 public:
  explicit DeviceKey(const std::array<std::uint8_t, DEVICE_KEY_SIZE>& bytes) : bytes_(bytes) {}
  DeviceKey(const DeviceKey&) = default;
  DeviceKey& operator=(const DeviceKey&) = default;
  ~DeviceKey();

  const std::array<std::uint8_t, DEVICE_KEY_SIZE>& bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, DEVICE_KEY_SIZE> bytes_;
};

// Where the device key lives. It never lives in a wallet's data directory: a
// copy of that directory alone does not open the seed. A phone build keeps it
// in the platform keychain.
class KeyStore {
 public:
  virtual ~KeyStore() = default;
  // The device key that protects anything new: made and kept on first use. A
  // kept key that is damaged (it can be no key at all) is moved aside, never
  // deleted, and a new one made: nothing it protected can be opened, and
  // without a new key nothing new could be protected either.
  virtual types::Result<DeviceKey, WalletError> device_key() = 0;
  // The device key if one was ever made; nothing otherwise. Never makes one,
  // and reports a damaged key as an error.
  virtual types::Result<std::optional<DeviceKey>, WalletError> find_device_key() = 0;
};

// A key store that keeps the key as 32 raw bytes in `<dir>/device.key` (0600,
// in a directory made 0700). A file there of any other size, or a symbolic
// link that leads to no file, is a damaged key, moved aside to
// `device.key.damaged` (numbered if taken; a link as the link itself) when a
// new key is needed. A key that cannot be read at all (no permission, a
// directory, an input/output error) is never taken for damaged: it may be
// whole. A key read through a link is used as it is.
class FileKeyStore final : public KeyStore {
 public:
  explicit FileKeyStore(std::filesystem::path dir);

  const std::filesystem::path& key_path() const { return key_path_; }

  types::Result<DeviceKey, WalletError> device_key() override;
  types::Result<std::optional<DeviceKey>, WalletError> find_device_key() override;

 private:
  // What the key file holds: a key, a damaged key of the given size, a link
  // to nothing (damaged too), or none of these when there is no file.
  struct KeyFile {
    std::optional<DeviceKey> key;
    std::optional<std::size_t> damaged_size;
    bool link_to_nothing = false;
    bool damaged() const { return damaged_size.has_value() || link_to_nothing; }
  };
  types::Result<KeyFile, WalletError> read_key_file() const;
  // The kept key, else a new one (replacing a damaged one).
  types::Result<DeviceKey, WalletError> kept_or_new_key();
  // A new key in place; with `replace_damaged`, the damaged one is moved aside
  // once the new one is written. Where another maker's key took the place
  // first, that key; nothing where what took it is no key.
  types::Result<std::optional<DeviceKey>, WalletError> make_key(bool replace_damaged);

  std::filesystem::path dir_;
  std::filesystem::path key_path_;
};

// The directory of the default key store: $QUILLMERE_KEYSTORE_DIR, else
// $XDG_CONFIG_HOME/quillmere, else ~/.config/quillmere.
types::Result<std::filesystem::path, WalletError> default_key_store_dir();

// The platform's key store. On Linux a FileKeyStore in default_key_store_dir(),
// which is looked up again at every call.
KeyStore& default_key_store();

}  // namespace quillmere::storage
