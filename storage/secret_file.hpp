#pragma once

#include <filesystem>
#include <string_view>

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

// As write_secret_file, but the file appears whole or not at all, and never in
// place of anything already at the path (a dangling link included: "File
// exists (os error 17)"). The bytes go to a new private file under a name of
// its own, reach the device, and only then get the path as a second name; the
// directory entry is forced to the device and the private name removed. A
// crash at any point leaves either no file at the path or the whole one; a
// private name left behind by a crash blocks nothing.
types::Result<types::Unit, WalletError> create_secret_file(const std::filesystem::path& path,
                                                           types::ByteView bytes);

// The first half of create_secret_file, for writers that put the file in
// place themselves: a new private file beside `path` under a random name of
// its own (created exclusively, 0600 from the first byte) holding the bytes,
// forced to the device. Gives that name; on failure nothing is left behind.
types::Result<std::filesystem::path, WalletError> write_secret_temporary(const std::filesystem::path& path,
                                                                         types::ByteView bytes);

// Whether `name` is one that create_secret_file gives its private file when
// writing a file named `file_name` (what a crash can leave beside it).
bool is_secret_file_temporary(std::string_view file_name, std::string_view name);

// Sets the path's permission bits to 0600; a failure to query the path or to
// set the bits is returned.
types::Result<types::Unit, WalletError> harden_permissions(const std::filesystem::path& path);

// The steps of create_secret_file, in order, for tests that fail or interrupt
// one of them.
enum class SecretFileStep {
  CreateTemporary,
  Write,
  SyncFile,
  Link,
  SyncDirectory,
  RemoveTemporary,
};

// Called before each step; a non-zero result fails that step with that errno.
// Tests only: not safe to change while another thread writes a secret file.
using SecretFileStepHook = int (*)(SecretFileStep);
void set_secret_file_step_hook(SecretFileStepHook hook);

}  // namespace quillmere::storage
