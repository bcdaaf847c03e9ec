#include "quillmere-crypto/keys.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "quillmere-crypto/hash.hpp"
#include "quillmere-crypto/labels.hpp"
#include "quillmere-crypto/random.hpp"
#include "quillmere-crypto/unicode.hpp"

namespace quillmere::crypto {

using types::Err;

namespace {

constexpr std::string_view kAddressPrefix = "qm1";
constexpr std::string_view kViewKeyPrefix = "qmview1";
constexpr std::size_t kChecksumLen = 4;
constexpr std::size_t kAddressBytes = 64 + kChecksumLen;

using KeyPair = std::array<std::uint8_t, 64>;

KeyPair concat(const Bytes32& a, const Bytes32& b) {
  KeyPair out;
  std::copy(a.begin(), a.end(), out.begin());
  std::copy(b.begin(), b.end(), out.begin() + 32);
  return out;
}

std::array<std::uint8_t, kChecksumLen> address_checksum(const KeyPair& keys) {
  const Bytes32 h = hash_multi(labels::ADDR_CHECKSUM, {ByteView(keys)});
  std::array<std::uint8_t, kChecksumLen> out;
  std::copy_n(h.begin(), kChecksumLen, out.begin());
  return out;
}

// Lowercase hex without a table lookup indexed by the (possibly secret) nibble.
char hex_digit(unsigned nibble) {
  // 0-9 -> '0'..'9'; 10-15 -> 'a'..'f': add 39 exactly when nibble > 9.
  const unsigned above_nine = (9u - nibble) >> 8 & 1u;
  return static_cast<char>('0' + nibble + (above_nine * 39u));
}

void append_hex(ByteView bytes, std::string& out) {
  for (const std::uint8_t b : bytes) {
    out.push_back(hex_digit(b >> 4));
    out.push_back(hex_digit(b & 0x0f));
  }
}

}  // namespace

std::string_view to_string(CryptoError e) {
  switch (e) {
    case CryptoError::EncryptionFailed:
      return "encryption failed";
    case CryptoError::DecryptionFailed:
      return "decryption failed";
    case CryptoError::MalformedAddress:
      return "malformed address";
    case CryptoError::ChecksumMismatch:
      return "address checksum mismatch \u2014 check for a typo";
    case CryptoError::MalformedViewKey:
      return "malformed view key";
    case CryptoError::CommitmentMismatch:
      return "commitment does not open to the stated value";
  }
  return "unknown crypto error";
}

// ---- Address ----

std::string Address::encode() const {
  const KeyPair keys = concat(scan_pk, spend_pk);
  const auto checksum = address_checksum(keys);
  std::string out;
  out.reserve(kAddressPrefix.size() + 2 * kAddressBytes);
  out.append(kAddressPrefix);
  append_hex(keys, out);
  append_hex(checksum, out);
  return out;
}

Result<Address, CryptoError> Address::decode(std::string_view text) {
  text = unicode::trim_white_space(text);
  if (text.size() < kAddressPrefix.size() || text.substr(0, kAddressPrefix.size()) != kAddressPrefix) {
    return Err{CryptoError::MalformedAddress};
  }
  // Any other length is either odd or the wrong byte count: malformed either way.
  const auto raw = types::from_hex_fixed<kAddressBytes>(text.substr(kAddressPrefix.size()));
  if (!raw) return Err{CryptoError::MalformedAddress};

  KeyPair keys;
  std::copy_n(raw->begin(), keys.size(), keys.begin());
  // The checksum goes first so that a typo is reported as one, even when it also
  // breaks a key's encoding.
  const auto checksum = address_checksum(keys);
  if (!std::equal(checksum.begin(), checksum.end(), raw->begin() + 64)) {
    return Err{CryptoError::ChecksumMismatch};
  }

  Address addr;
  std::copy_n(keys.begin(), 32, addr.scan_pk.begin());
  std::copy_n(keys.begin() + 32, 32, addr.spend_pk.begin());
  if (!Point::decompress(ByteView(addr.scan_pk)) || !Point::decompress(ByteView(addr.spend_pk))) {
    return Err{CryptoError::MalformedAddress};
  }
  return addr;
}

// ---- ViewKey ----

ViewKey::~ViewKey() {
  scan_secret.wipe();
}

std::string ViewKey::encode() const {
  std::string out;
  // Sized up front: a growing buffer would leave copies of the secret digits behind.
  out.reserve(kViewKeyPrefix.size() + 2 * 64);
  out.append(kViewKeyPrefix);
  append_hex(scan_secret.to_bytes(), out);
  append_hex(spend_pk, out);
  return out;
}

// ---- WalletKeys ----

WalletKeys::~WalletKeys() {
  sodium_memzero(seed.data(), seed.size());
  scan_secret.wipe();
  spend_secret.wipe();
}

WalletKeys WalletKeys::generate() {
  Bytes32 seed;
  fill_random(seed);
  WalletKeys keys = from_seed(seed);
  sodium_memzero(seed.data(), seed.size());
  return keys;
}

WalletKeys WalletKeys::from_seed(const Bytes32& seed) {
  WalletKeys keys;
  keys.seed = seed;
  keys.scan_secret = hash_to_scalar(labels::DERIVE_SCAN, {ByteView(seed)});
  keys.spend_secret = hash_to_scalar(labels::DERIVE_SPEND, {ByteView(seed)});
  return keys;
}

Address WalletKeys::address() const {
  return Address{Point::mul_base(scan_secret).compress(), Point::mul_base(spend_secret).compress()};
}

ViewKey WalletKeys::view_key() const {
  return ViewKey(scan_secret, Point::mul_base(spend_secret).compress());
}

}  // namespace quillmere::crypto
