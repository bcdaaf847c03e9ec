#pragma once

#include <filesystem>

#include "quillmere-crypto/keys.hpp"
#include "storage/key_store.hpp"
#include "storage/secret_buffer.hpp"
#include "storage/wallet_error.hpp"
#include "types/bytes.hpp"
#include "types/result.hpp"

// The seed file: the wallet's only stored secret. Files this program writes
// hold the seed in the protected form of storage/sealed_seed.hpp; older files
// hold it as 64 hexadecimal digits, and both are read.
namespace quillmere::wallet {

// The keys of the seed in the file. Sets the file's mode to 0600 (a failure
// there is ignored).
types::Result<crypto::WalletKeys, storage::WalletError> read_seed_file(const std::filesystem::path& path,
                                                                       storage::KeyStore& store);

// The keys of a seed file's whole content; every failure here is one of the
// content or of the device key, none of reading the file.
types::Result<crypto::WalletKeys, storage::WalletError> seed_file_keys(const storage::SecretBuffer& content,
                                                                       storage::KeyStore& store);

// The content of a new seed file: the seed in the protected form, under the
// store's device key (made on first use).
types::Result<types::Bytes, storage::WalletError> new_seed_file_content(const types::Bytes32& seed,
                                                                        storage::KeyStore& store);

// Writes a new seed file in the protected form. An existing file is never
// replaced.
types::Result<types::Unit, storage::WalletError> write_seed_file(const std::filesystem::path& path,
                                                                 const types::Bytes32& seed,
                                                                 storage::KeyStore& store);

}  // namespace quillmere::wallet
