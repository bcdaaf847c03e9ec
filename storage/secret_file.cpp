#include "storage/secret_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "storage/files.hpp"

namespace quillmere::storage {

namespace fs = std::filesystem;
using types::Result;
using types::Unit;

namespace {

// The secret is created 0600 from the first byte: the mode is never wider,
// not even between the write and the final chmod.
Result<Unit, WalletError> write_owner_only(const fs::path& path, types::ByteView bytes, bool exclusive) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Err{WalletError::io(errno)};
  std::size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    // A file this call made exclusively, and could not fill, is nobody's: left
    // behind, a half-written seed file would block every later open and restore,
    // since seed files are never overwritten.
    if (exclusive) ::unlink(path.c_str());
    return Err{WalletError::io(err)};
  }
  return Unit{};
}

Result<Unit, WalletError> write_secret(const fs::path& path, types::ByteView bytes, bool exclusive) {
  const fs::path parent = path.parent_path();
  if (!parent.empty()) {
    auto made = create_dir_all(parent, 0777);
    if (!made) return made;
  }
  auto written = write_owner_only(path, bytes, exclusive);
  if (!written) return written;
  auto hardened = harden_permissions(path);
  if (!hardened) return hardened;
  if (exclusive) sync_directory(parent);
  return Unit{};
}

}  // namespace

Result<Unit, WalletError> write_secret_file(const fs::path& path, types::ByteView bytes) {
  return write_secret(path, bytes, false);
}

Result<Unit, WalletError> create_secret_file(const fs::path& path, types::ByteView bytes) {
  return write_secret(path, bytes, true);
}

Result<Unit, WalletError> harden_permissions(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Err{WalletError::io(errno)};
  if (::chmod(path.c_str(), 0600) != 0) return Err{WalletError::io(errno)};
  return Unit{};
}

}  // namespace quillmere::storage
