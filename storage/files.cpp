/*
 * Wraps POSIX calls into whole-file reads, synced writes, directory creation and no-replace links
 * and renames, turning each errno into a WalletError. Reads go through open_read and read_all,
 * which fills a buffer of the caller's type, so byte reads and secret reads share one loop. Writes
 * make a fresh file, write every byte, fsync and close; a later sync_directory makes a new name
 * durable. set_aside and is_set_aside_name share one naming scheme, and remove_files_named
 * collects all names before removing any.
 */
#include "storage/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace quillmere::storage {

namespace fs = std::filesystem;

namespace {

bool is_dir(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// 0 on success, else errno.
int make_dir(const fs::path& p, mode_t mode) {
  if (::mkdir(p.c_str(), mode) == 0) return 0;
  return errno;
}

// Owns one descriptor; a negative value means none, so the destructor closes only a real one.
// Copying is deleted so two owners never close the same number.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // 0 on success, else errno.
  int close() {
    // fd_ is cleared before the close, so the destructor never closes the number again, even when
    // close fails.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Retries while a signal interrupts the open; gives the descriptor, or -1 with errno left for the
// caller.
int open_read(const fs::path& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Reads everything from fd into a growing buffer with the given resize
// policy. 0 on success, else errno.
template <typename Buffer>
int read_all(int fd, Buffer& out) {
  struct stat st {};
  std::size_t cap = 0;
  // The fstat size only sizes the first buffer; reading goes on to end of file either way.
  // Example: a 10-byte file gets 11 bytes, one read fills 10, the next returns 0, and the buffer
  // is cut to 10. A file reporting size 0 starts at 1 byte and doubles to 2, 4, 8 as needed.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) cap = static_cast<std::size_t>(st.st_size);
  out.resize(cap + 1);  // one spare byte shows the end without a second resize
  std::size_t len = 0;
  for (;;) {
    // Grows only when full, so a file that grew since fstat still reads whole.
    if (len == out.size()) out.resize(out.size() * 2);
    const ssize_t n = ::read(fd, out.data() + len, out.size() - len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    len += static_cast<std::size_t>(n);
  }
  out.resize(len);
  return 0;
}

}  // namespace

bool has_nul(const fs::path& path) {
  return path.native().find('\0') != std::string::npos;
}

// Tries the directory itself first and recurses only on ENOENT. Example: with only a present,
// a/b/c fails ENOENT, a/b fails ENOENT, a fails EEXIST but is a directory, then a/b and a/b/c are
// made on the way back.
Result<Unit, WalletError> create_dir_all(const fs::path& dir, mode_t mode) {
  if (dir.empty()) return Unit{};
  if (has_nul(dir)) return Err{WalletError::io(EINVAL)};
  int err = make_dir(dir, mode);
  if (err == 0) return Unit{};
  if (err != ENOENT) {
    // Any other error, EEXIST included, counts as success only if a directory now stands there; a
    // plain file at the path fails.
    if (is_dir(dir)) return Unit{};
    return Err{WalletError::io(err)};
  }
  const fs::path parent = dir.parent_path();
  // An empty parent (a single relative name) or a root that is its own parent ends the recursion.
  if (parent.empty() || parent == dir) return Err{WalletError::io(err)};
  auto up = create_dir_all(parent, mode);
  if (!up) return up;
  err = make_dir(dir, mode);
  // A directory made by someone else between the two mkdir calls counts as success.
  if (err == 0 || is_dir(dir)) return Unit{};
  return Err{WalletError::io(err)};
}

bool has_status(const fs::path& path) {
  if (has_nul(path)) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

Result<types::Bytes, WalletError> read_file(const fs::path& path) {
  Fd fd(open_read(path));
  // errno still holds open's error: nothing between open_read and this check calls the system.
  if (fd.get() < 0) return Err{WalletError::io(errno)};
  types::Bytes out;
  if (const int err = read_all(fd.get(), out); err != 0) return Err{WalletError::io(err)};
  return out;
}

// Shares read_all with read_file; only the buffer type differs, so the content goes straight into
// the SecretBuffer.
Result<SecretBuffer, WalletError> read_secret_buffer(const fs::path& path) {
  Fd fd(open_read(path));
  if (fd.get() < 0) return Err{WalletError::io(errno)};
  SecretBuffer out;
  if (const int err = read_all(fd.get(), out); err != 0) return Err{WalletError::io(err)};
  return out;
}

Result<std::string, WalletError> read_utf8_file(const fs::path& path) {
  auto bytes = read_file(path);
  if (!bytes) return Err{bytes.error()};
  std::string text(bytes->begin(), bytes->end());
  if (!is_utf8(text)) return Err{WalletError::invalid_utf8()};
  return text;
}

// The lead byte fixes the length and the allowed range of the second byte; later bytes must lie in
// 0x80..0xBF. Example: E0 80 80 fails since 0x80 is below 0xA0, ED A0 80 fails since 0xA0 is above
// 0x9F, F4 90 80 80 fails since 0x90 is above 0x8F.
bool is_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;  // overlong
      if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;  // overlong
      if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
      // Lone continuation bytes, C0, C1 and F5 upward land here.
      return false;
    }
    // A sequence cut off by the end of the text fails before any byte past n is read.
    if (n - i < len) return false;
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (std::size_t k = 2; k < len; ++k) {
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
    }
    i += len;
  }
  return true;
}

Result<Unit, WalletError> write_file_synced(const fs::path& path, types::ByteView bytes, mode_t create_mode) {
  // A leftover (say, from a failed save, or made by another program) keeps
  // its mode and owner when merely truncated; only a new file is sure to get
  // create_mode before its first byte.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Err{WalletError::io(errno)};
  int raw;
  do {
    // O_EXCL fails with EEXIST if anything appeared at the path since the unlink, and never
    // follows a symbolic link there.
    raw = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, create_mode);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) return Err{WalletError::io(errno)};
  Fd fd(raw);
  std::size_t done = 0;
  // write may take fewer bytes than asked; the loop resumes after the last byte written.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Err{WalletError::io(errno)};
    }
    done += static_cast<std::size_t>(n);
  }
  // Success is reported only after fsync, and close's own error is returned rather than dropped by
  // the destructor.
  if (::fsync(fd.get()) != 0) return Err{WalletError::io(errno)};
  if (const int err = fd.close(); err != 0) return Err{WalletError::io(err)};
  return Unit{};
}

Result<Unit, WalletError> rename_file(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Err{WalletError::io(errno)};
  return Unit{};
}

namespace {

// Neither call can replace anything; a file system without the one falls back
// on the other.
bool no_hard_links(int err) {
  return err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS;
}
bool no_exclusive_rename(int err) {
  return err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP;
}

// 0 on success, else errno.
int link_or_errno(const fs::path& from, const fs::path& to) {
  // link does not follow `to`, so even a dangling symbolic link there fails with EEXIST.
  return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}
int rename_exclusive_or_errno(const fs::path& from, const fs::path& to) {
  // RENAME_NOREPLACE makes the rename itself fail with EEXIST when `to` exists.
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

}  // namespace

Result<Unit, WalletError> link_no_replace(const fs::path& from, const fs::path& to) {
  int err = link_or_errno(from, to);
  // Only a no-hard-links error falls back; EEXIST and all else return as they are. The fallback
  // moves `from` instead of adding a name.
  if (no_hard_links(err)) err = rename_exclusive_or_errno(from, to);
  if (err != 0) return Err{WalletError::io(err)};
  return Unit{};
}

Result<Unit, WalletError> rename_no_replace(const fs::path& from, const fs::path& to) {
  int err = rename_exclusive_or_errno(from, to);
  if (no_exclusive_rename(err)) {
    // Link then unlink `from`; if the unlink fails, both names remain and its error is reported.
    err = link_or_errno(from, to);
    if (err == 0 && ::unlink(from.c_str()) != 0) err = errno;
  }
  if (err != 0) return Err{WalletError::io(err)};
  return Unit{};
}

Result<fs::path, WalletError> set_aside(const fs::path& path, std::string_view label) {
  // Far more than any folder gathers; the bound only keeps a broken file
  // system from looping forever.
  constexpr int MAX_NUMBER = 9999;
  const std::string base = path.native() + "." + std::string(label);
  for (int n = 0; n <= MAX_NUMBER; ++n) {
    // Example for path x and label damaged: x.damaged, then x.damaged.1, x.damaged.2, up to
    // x.damaged.9999.
    const fs::path aside = n == 0 ? fs::path(base) : fs::path(base + "." + std::to_string(n));
    auto moved = rename_no_replace(path, aside);
    if (moved) {
      // Synced so the moved name persists before the caller puts a new file at the old name.
      sync_directory(path.parent_path());
      return aside;
    }
    // Only EEXIST tries the next number; any other error, ENOENT for a missing file included, ends
    // the search.
    if (moved.error().os_error() != EEXIST) return Err{moved.error()};
  }
  return Err{WalletError::io(EEXIST)};
}

bool is_set_aside_name(std::string_view file_name, std::string_view label, std::string_view name) {
  // base is the length of "<file_name>.<label>"; the size check keeps name[file_name.size()]
  // within range.
  const std::size_t base = file_name.size() + 1 + label.size();
  if (name.size() < base || !name.starts_with(file_name) || name[file_name.size()] != '.' ||
      name.substr(file_name.size() + 1, label.size()) != label) {
    return false;
  }
  if (name.size() == base) return true;
  // A number as set_aside writes it: from 1, without leading zeros.
  const std::string_view number = name.substr(base + 1);
  // Example with device.key and damaged: device.key.damaged.3 matches; device.key.damaged.03,
  // device.key.damaged. and device.key.damagedX do not.
  return name[base] == '.' && !number.empty() && number.size() <= 9 && number.front() != '0' &&
         std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Result<Unit, WalletError> remove_files_named(const fs::path& dir,
                                             const std::function<bool(std::string_view)>& matches) {
  if (has_nul(dir)) return Err{WalletError::io(EINVAL)};
  const fs::path folder = dir.empty() ? fs::path(".") : dir;
  int raw;
  do {
    raw = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) {
    // A missing directory, or a non-directory on the way, holds nothing to remove.
    if (errno == ENOENT || errno == ENOTDIR) return Unit{};
    return Err{WalletError::io(errno)};
  }
  Fd dir_fd(raw);
  // The names are gathered first: entries removed while the listing runs may
  // make it skip others.
  std::vector<std::string> names;
  {
    // closedir closes the descriptor fdopendir took over, so the listing gets a duplicate and
    // dir_fd stays open for fstatat and unlinkat.
    const int list_fd = ::dup(dir_fd.get());
    if (list_fd < 0) return Err{WalletError::io(errno)};
    DIR* listing = ::fdopendir(list_fd);
    if (listing == nullptr) {
      const int err = errno;
      ::close(list_fd);
      return Err{WalletError::io(err)};
    }
    // errno is reset before each readdir: a null return means end of listing or an error, told
    // apart only by errno.
    for (errno = 0; const dirent* entry = ::readdir(listing); errno = 0) {
      const std::string_view name(entry->d_name);
      if (name != "." && name != ".." && matches(name)) names.emplace_back(name);
    }
    const int err = errno;
    ::closedir(listing);
    if (err != 0) return Err{WalletError::io(err)};
  }
  for (const std::string& name : names) {
    struct stat st {};
    // Names resolve against the open directory and links are examined themselves; an entry gone
    // since the listing is skipped.
    if (::fstatat(dir_fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      return Err{WalletError::io(errno)};
    }
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) continue;
    // Flag 0 removes only non-directories, matching the kind check above.
    if (::unlinkat(dir_fd.get(), name.c_str(), 0) != 0 && errno != ENOENT) return Err{WalletError::io(errno)};
  }
  return Unit{};
}

void sync_directory(const fs::path& dir) {
  const fs::path d = dir.empty() ? fs::path(".") : dir;
  int raw;
  do {
    raw = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) return;
  Fd fd(raw);
  (void)::fsync(fd.get());
}

}  // namespace quillmere::storage
