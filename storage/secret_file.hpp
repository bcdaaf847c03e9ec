#pragma once

#include <filesystem>

#include "storage/wallet_error.hpp"
#include "types/bytes.hpp"
#include "types/result.hpp"

// Files that hold secrets: readable and writable by the owner alone (0600).
namespace quillmere::storage {

// Makes the parent directory with its parents (0777 before the mask), writes
// the bytes as the whole file (created or truncated) and sets mode 0600. The
// first failing step ends the operation.
types::Result<types::Unit, WalletError> write_secret_file(const std::filesystem::path& path,
                                                          types::ByteView bytes);

// As write_secret_file, but refuses to touch a path that already exists (or is
// a dangling link) with "File exists (os error 17)", so a secret already on
// disk is never replaced. The new file and its directory entry are forced to
// the device.
types::Result<types::Unit, WalletError> create_secret_file(const std::filesystem::path& path,
                                                           types::ByteView bytes);

// Sets the path's permission bits to 0600; a failure to query the path or to
// set the bits is returned.
types::Result<types::Unit, WalletError> harden_permissions(const std::filesystem::path& path);

}  // namespace quillmere::storage
