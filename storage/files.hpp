#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "storage/secret_buffer.hpp"
#include "storage/wallet_error.hpp"
#include "types/bytes.hpp"
#include "types/result.hpp"

// Whole-file operations over POSIX calls, each failure carrying the system's
// own error text.
namespace quillmere::storage {

using types::Result;
using types::Unit;

// Creates the directory and every missing parent with `mode` (before the
// process's file-creation mask). An existing directory is no error.
Result<Unit, WalletError> create_dir_all(const std::filesystem::path& dir, mode_t mode = 0777);

// Whether the file system reports a status for the path (symbolic links
// followed). Any failure counts as absent.
bool has_status(const std::filesystem::path& path);

Result<types::Bytes, WalletError> read_file(const std::filesystem::path& path);
// The whole file, which must be valid UTF-8.
Result<std::string, WalletError> read_utf8_file(const std::filesystem::path& path);
// For files that hold secrets: the content never lands in an unwiped buffer.
Result<SecretBuffer, WalletError> read_secret_buffer(const std::filesystem::path& path);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_utf8(std::string_view text);

// Writes the bytes as a new file at the path and forces them to the device.
// Whatever stood at the path is removed first (a directory there is an
// error), so the file gets exactly `create_mode` (before the mask) from its
// first byte, whatever mode or owner a leftover had, and a symbolic link there
// is never followed.
Result<Unit, WalletError> write_file_synced(const std::filesystem::path& path, types::ByteView bytes,
                                            mode_t create_mode = 0666);

// Renames over an existing file.
Result<Unit, WalletError> rename_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Gives the file `from` the further name `to`; an existing entry at `to` (a
// dangling link included) is never replaced and fails with "File exists (os
// error 17)". Where the file system has no hard links, `from` is renamed to
// `to` instead, still never replacing.
Result<Unit, WalletError> link_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames `from` to `to` unless something is at `to` ("File exists (os error
// 17)" then).
Result<Unit, WalletError> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves the file out of the way, to the first free name among
// "<path>.<label>", "<path>.<label>.1", "<path>.<label>.2", ..., and gives that
// name. Nothing is ever replaced or removed.
Result<std::filesystem::path, WalletError> set_aside(const std::filesystem::path& path, std::string_view label);

// Whether `name` is one that set_aside gives a file named `file_name` with
// `label`: "<file_name>.<label>", or that followed by "." and a number.
bool is_set_aside_name(std::string_view file_name, std::string_view label, std::string_view name);

// Removes each entry of the directory whose name `matches` accepts, if it is
// a file or a symbolic link (the link itself, never what it points to);
// directories and other kinds stay. A directory that is not there holds
// nothing. The first removal that fails ends the operation with its error.
Result<Unit, WalletError> remove_files_named(const std::filesystem::path& dir,
                                             const std::function<bool(std::string_view)>& matches);

// Whether the path holds a NUL byte: the system would read only the part
// before it, so such a path names no file at all.
bool has_nul(const std::filesystem::path& path);

// Forces a directory's entries (a rename or a new file) to the device. Best
// effort: some file systems cannot sync directories.
void sync_directory(const std::filesystem::path& dir);

}  // namespace quillmere::storage
