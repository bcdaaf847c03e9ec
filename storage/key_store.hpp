#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "storage/wallet_error.hpp"
#include "types/result.hpp"

namespace quillmere::storage {

inline constexpr std::size_t DEVICE_KEY_SIZE = 32;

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
  // The device key, made and kept on first use.
  virtual types::Result<DeviceKey, WalletError> device_key() = 0;
  // The device key if one was ever made; nothing otherwise. Never makes one.
  virtual types::Result<std::optional<DeviceKey>, WalletError> find_device_key() = 0;
};

// A key store that keeps the key as 32 raw bytes in `<dir>/device.key` (0600,
// in a directory made 0700).
class FileKeyStore final : public KeyStore {
 public:
  explicit FileKeyStore(std::filesystem::path dir);

  const std::filesystem::path& key_path() const { return key_path_; }

  types::Result<DeviceKey, WalletError> device_key() override;
  types::Result<std::optional<DeviceKey>, WalletError> find_device_key() override;

 private:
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
