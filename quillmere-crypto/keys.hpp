#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "quillmere-crypto/group.hpp"
#include "quillmere-crypto/mnemonic_error.hpp"
#include "types/bytes.hpp"
#include "types/result.hpp"

namespace quillmere::crypto {

using types::Result;

// The error kind of the cryptography library, held in one byte.
enum class CryptoError : std::uint8_t {
  EncryptionFailed = 0,
  DecryptionFailed = 1,
  MalformedAddress = 2,
  ChecksumMismatch = 3,
  MalformedViewKey = 4,
  CommitmentMismatch = 5,
};
// The display text; the whole message.
std::string_view to_string(CryptoError e);

// The public address: two compressed points.
struct Address {
  Bytes32 scan_pk{};
  Bytes32 spend_pk{};

  // "qm1", 128 hex digits of scan_pk ‖ spend_pk, 8 hex digits of checksum.
  std::string encode() const;
  static Result<Address, CryptoError> decode(std::string_view text);

  friend bool operator==(const Address&, const Address&) = default;
};

// Recognises the wallet's outputs without being able to spend them.
class ViewKey {
 public:
  Scalar scan_secret;
  Bytes32 spend_pk{};

  ViewKey() = default;
  ViewKey(const Scalar& scan, const Bytes32& spend) : scan_secret(scan), spend_pk(spend) {}
  ViewKey(const ViewKey&) = default;
  ViewKey& operator=(const ViewKey&) = default;
  ~ViewKey();

  // "qmview1", 64 hex digits of scan_secret, 64 hex digits of spend_pk.
  std::string encode() const;
};

// The wallet's secrets. Every copy wipes itself when dropped.
class WalletKeys {
 public:
  Bytes32 seed{};
  Scalar scan_secret;
  Scalar spend_secret;

  static WalletKeys generate();
  static WalletKeys from_seed(const Bytes32& seed);

  Address address() const;
  ViewKey view_key() const;

  // 24 lowercase BIP-39 English words separated by single spaces.
  std::string to_mnemonic() const;
  static Result<WalletKeys, MnemonicError> from_mnemonic(std::string_view phrase);

  WalletKeys() = default;
  WalletKeys(const WalletKeys&) = default;
  WalletKeys& operator=(const WalletKeys&) = default;
  ~WalletKeys();
};

}  // namespace quillmere::crypto
