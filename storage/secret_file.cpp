#include "storage/secret_file.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "storage/files.hpp"
#include "types/bytes.hpp"

namespace quillmere::storage {

namespace fs = std::filesystem;
using types::Result;
using types::Unit;

namespace {

SecretFileStepHook step_hook = nullptr;

// 0 to go on with the step, else the errno it fails with.
int before(SecretFileStep step) {
  return step_hook == nullptr ? 0 : step_hook(step);
}

// 0 on success, else errno.
int write_all(int fd, types::ByteView bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// The secret is created 0600 from the first byte: the mode is never wider,
// not even between the write and the final chmod.
Result<Unit, WalletError> write_owner_only(const fs::path& path, types::ByteView bytes) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Err{WalletError::io(errno)};
  int err = write_all(fd, bytes);
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) return Err{WalletError::io(err)};
  return Unit{};
}

constexpr std::size_t TEMPORARY_TAG_SIZE = 8;
constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";

// A name beside `path` that no other writer picks: a crash can leave it
// behind, and then it must not stand in anybody's way.
fs::path temporary_name(const fs::path& path) {
  if (sodium_init() < 0) std::abort();
  std::uint8_t tag[TEMPORARY_TAG_SIZE];
  randombytes_buf(tag, sizeof tag);
  return fs::path(path.native() + "." + types::to_hex(types::ByteView(tag, sizeof tag)) +
                  std::string(TEMPORARY_SUFFIX));
}

// A new private file holding the bytes, on the device; its name, or the errno.
// Only create_secret_file stops at the test hook.
Result<fs::path, int> write_temporary(const fs::path& path, types::ByteView bytes, bool hooked) {
  const auto step = [hooked](SecretFileStep s) { return hooked ? before(s) : 0; };
  if (const int err = step(SecretFileStep::CreateTemporary); err != 0) return Err{err};
  fs::path tmp;
  int fd;
  do {
    tmp = temporary_name(path);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  } while (fd < 0 && (errno == EINTR || errno == EEXIST));
  if (fd < 0) return Err{errno};
  // Exactly 0600, whatever the file-creation mask.
  int err = ::fchmod(fd, 0600) == 0 ? 0 : errno;
  if (err == 0) err = step(SecretFileStep::Write);
  if (err == 0) err = write_all(fd, bytes);
  if (err == 0) err = step(SecretFileStep::SyncFile);
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    return Err{err};
  }
  return tmp;
}

Result<Unit, WalletError> make_parent(const fs::path& path) {
  const fs::path parent = path.parent_path();
  if (parent.empty()) return Unit{};
  return create_dir_all(parent, 0777);
}

}  // namespace

Result<Unit, WalletError> write_secret_file(const fs::path& path, types::ByteView bytes) {
  if (auto made = make_parent(path); !made) return made;
  if (auto written = write_owner_only(path, bytes); !written) return written;
  return harden_permissions(path);
}

Result<Unit, WalletError> create_secret_file(const fs::path& path, types::ByteView bytes) {
  if (auto made = make_parent(path); !made) return made;
  auto tmp = write_temporary(path, bytes, true);
  if (!tmp) return Err{WalletError::io(tmp.error())};

  Result<Unit, WalletError> linked = Unit{};
  if (const int err = before(SecretFileStep::Link); err != 0) {
    linked = Err{WalletError::io(err)};
  } else {
    linked = link_no_replace(*tmp, path);
  }
  if (linked) {
    if (before(SecretFileStep::SyncDirectory) == 0) sync_directory(path.parent_path());
    // The file is in place and whole; a private name that stays behind is
    // only litter.
    if (before(SecretFileStep::RemoveTemporary) == 0) ::unlink(tmp->c_str());
  } else {
    ::unlink(tmp->c_str());
  }
  return linked;
}

Result<fs::path, WalletError> write_secret_temporary(const fs::path& path, types::ByteView bytes) {
  auto tmp = write_temporary(path, bytes, false);
  if (!tmp) return Err{WalletError::io(tmp.error())};
  return std::move(*tmp);
}

bool is_secret_file_temporary(std::string_view file_name, std::string_view name) {
  const std::size_t tag_digits = 2 * TEMPORARY_TAG_SIZE;
  if (name.size() != file_name.size() + 1 + tag_digits + TEMPORARY_SUFFIX.size()) return false;
  if (!name.starts_with(file_name) || name[file_name.size()] != '.' || !name.ends_with(TEMPORARY_SUFFIX))
    return false;
  const std::string_view tag = name.substr(file_name.size() + 1, tag_digits);
  // The tag is written in lower case.
  return std::all_of(tag.begin(), tag.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

Result<Unit, WalletError> harden_permissions(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Err{WalletError::io(errno)};
  if (::chmod(path.c_str(), 0600) != 0) return Err{WalletError::io(errno)};
  return Unit{};
}

void set_secret_file_step_hook(SecretFileStepHook hook) {
  step_hook = hook;
}

}  // namespace quillmere::storage
