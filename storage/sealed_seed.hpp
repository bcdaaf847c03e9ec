#pragma once

#include <cstdint>
#include <string_view>

#include "storage/key_store.hpp"
#include "storage/secret_buffer.hpp"
#include "storage/wallet_error.hpp"
#include "types/bytes.hpp"
#include "types/result.hpp"

// The protected form in which a seed file holds its seed:
//
//   "QMSEED" | version (1 byte) | nonce (24 bytes) | XChaCha20-Poly1305(seed) (32 + 16 bytes)
//
// sealed under the device key of a KeyStore, with the six magic bytes and the
// version byte as associated data. The magic cannot begin a plain seed file
// (its characters are not hexadecimal digits and not white space).
namespace quillmere::storage {

inline constexpr std::string_view SEALED_SEED_MAGIC = "QMSEED";
inline constexpr std::uint8_t SEALED_SEED_VERSION = 1;
inline constexpr std::size_t SEALED_SEED_NONCE_SIZE = 24;
inline constexpr std::size_t SEALED_SEED_TAG_SIZE = 16;
inline constexpr std::size_t SEALED_SEED_SIZE = 32;
inline constexpr std::size_t SEALED_SEED_FILE_SIZE =
    SEALED_SEED_MAGIC.size() + 1 + SEALED_SEED_NONCE_SIZE + SEALED_SEED_SIZE + SEALED_SEED_TAG_SIZE;

// Whether the file content is in the protected form (starts with the magic).
bool is_sealed_seed(types::ByteView file);

// The whole protected file for a 32-byte seed, under the store's device key
// (made on first use).
types::Result<types::Bytes, WalletError> seal_seed(types::ByteView seed, KeyStore& store);

// The 32 seed bytes of a protected file. A damaged file, a version this
// program does not know, a missing device key or a failed authentication each
// give their own message.
types::Result<SecretBuffer, WalletError> unseal_seed(types::ByteView file, KeyStore& store);

}  // namespace quillmere::storage
