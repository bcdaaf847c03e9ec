#include "storage/key_store.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "storage/files.hpp"
#include "storage/secret_file.hpp"

namespace quillmere::storage {

namespace fs = std::filesystem;
using types::Result;

namespace {

constexpr const char* KEY_FILE_NAME = "device.key";
constexpr std::string_view DAMAGED = "damaged";

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

std::string home_directory() {
  std::string home = env("HOME");
  if (!home.empty()) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

// The folder open and locked against other processes (flock) until the
// descriptor is closed; -errno on failure.
int lock_folder(const fs::path& dir) {
  int fd;
  do {
    fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -errno;
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int err = errno;
    ::close(fd);
    return -err;
  }
  return fd;
}

// Whether the path is a symbolic link that leads to no file: reading it
// failed with `open_error`, and the link itself is there.
bool is_link_to_nothing(const fs::path& path, int open_error) {
  if (open_error != ENOENT && open_error != ENOTDIR && open_error != ELOOP) return false;
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

void init_sodium() {
  if (sodium_init() < 0) std::abort();
}

std::string describe(const fs::path& path, const char* what, int os_error) {
  return std::string(what) + " " + path.string() + ": " + os_error_text(os_error);
}

// A key store that finds its directory anew at every call, so a changed
// environment takes effect at once.
class DefaultKeyStore final : public KeyStore {
 public:
  Result<DeviceKey, WalletError> device_key() override {
    auto dir = default_key_store_dir();
    if (!dir) return Err{dir.error()};
    return FileKeyStore(*dir).device_key();
  }
  Result<std::optional<DeviceKey>, WalletError> find_device_key() override {
    auto dir = default_key_store_dir();
    if (!dir) return Err{dir.error()};
    return FileKeyStore(*dir).find_device_key();
  }
};

}  // namespace

DeviceKey::~DeviceKey() {
  sodium_memzero(bytes_.data(), bytes_.size());
}

FileKeyStore::FileKeyStore(fs::path dir) : dir_(std::move(dir)), key_path_(dir_ / KEY_FILE_NAME) {}

Result<FileKeyStore::KeyFile, WalletError> FileKeyStore::read_key_file() const {
  auto content = read_secret_buffer(key_path_);
  if (!content) {
    const auto os = content.error().os_error();
    if (os && is_link_to_nothing(key_path_, *os)) {
      KeyFile nothing;
      nothing.link_to_nothing = true;
      return nothing;
    }
    if (os == ENOENT) return KeyFile{};
    return Err{WalletError::plain(describe(key_path_, "cannot read the device key", os.value_or(EIO)))};
  }
  // A key copied in by hand, or kept by an older version, may be readable by
  // others; from now on it is not. A failure leaves it as it was.
  (void)harden_permissions(key_path_);
  KeyFile found;
  if (content->size() != DEVICE_KEY_SIZE) {
    found.damaged_size = content->size();
    return found;
  }
  std::array<std::uint8_t, DEVICE_KEY_SIZE> raw{};
  for (std::size_t i = 0; i < DEVICE_KEY_SIZE; ++i) raw[i] = content->data()[i];
  found.key.emplace(raw);
  sodium_memzero(raw.data(), raw.size());
  return found;
}

Result<std::optional<DeviceKey>, WalletError> FileKeyStore::find_device_key() {
  auto found = read_key_file();
  if (!found) return Err{found.error()};
  if (found->damaged_size) {
    // Making a new seed file replaces the key, so restoring gets past it.
    return Err{WalletError::plain("the device key " + key_path_.string() + " is damaged (" +
                                  std::to_string(*found->damaged_size) + " bytes, expected 32)" +
                                  std::string(RESTORE_HINT))};
  }
  // A link to nothing holds no key, as no file at all holds none.
  return std::move(found->key);
}

Result<DeviceKey, WalletError> FileKeyStore::device_key() {
  auto found = read_key_file();
  if (!found) return Err{found.error()};
  if (found->key) return *found->key;
  if (!found->damaged()) {
    auto made = make_key(false);
    if (!made) return Err{made.error()};
    if (*made) return **made;
    // Something that is no key took the place meanwhile: it is damaged.
  }
  // Two makers that both found the key damaged would each move the other's
  // new key aside: one at a time looks again and replaces it.
  const int lock = lock_folder(dir_);
  if (lock < 0) return Err{WalletError::plain(describe(dir_, "cannot lock the key store", -lock))};
  auto key = kept_or_new_key();
  ::close(lock);  // releases the lock
  return key;
}

Result<DeviceKey, WalletError> FileKeyStore::kept_or_new_key() {
  auto found = read_key_file();
  if (!found) return Err{found.error()};
  if (found->key) return *found->key;
  auto made = make_key(found->damaged());
  if (!made) return Err{made.error()};
  if (*made) return **made;
  return Err{WalletError::plain(describe(key_path_, "cannot write the device key", EEXIST))};
}

Result<std::optional<DeviceKey>, WalletError> FileKeyStore::make_key(bool replace_damaged) {
  if (auto made = create_dir_all(dir_, 0700); !made) {
    return Err{WalletError::plain(
        describe(dir_, "cannot create the key store", made.error().os_error().value_or(EIO)))};
  }
  init_sodium();
  std::array<std::uint8_t, DEVICE_KEY_SIZE> raw{};
  randombytes_buf(raw.data(), raw.size());
  DeviceKey key(raw);
  sodium_memzero(raw.data(), raw.size());

  // The key is written whole under a private name of this maker alone and
  // then linked into place, so no one ever sees half a key, and of several
  // makers at once (threads or processes) exactly one wins and all use its key.
  auto tmp = write_secret_temporary(key_path_, key.bytes());
  if (!tmp) {
    return Err{WalletError::plain(
        describe(key_path_, "cannot write the device key", tmp.error().os_error().value_or(EIO)))};
  }
  // Only a new key ready to take its place moves the damaged one, which is
  // kept: it may still be worth something to someone who can mend it. A link
  // is moved itself, never what it points to.
  if (replace_damaged) {
    auto aside = set_aside(key_path_, DAMAGED);
    if (!aside && aside.error().os_error() != ENOENT) {
      ::unlink(tmp->c_str());
      return Err{WalletError::plain(describe(key_path_, "cannot move aside the damaged device key",
                                             aside.error().os_error().value_or(EIO)))};
    }
  }
  auto linked = link_no_replace(*tmp, key_path_);
  ::unlink(tmp->c_str());
  if (!linked) {
    const int err = linked.error().os_error().value_or(EIO);
    if (err != EEXIST)
      return Err{WalletError::plain(describe(key_path_, "cannot write the device key", err))};
    // Another maker won: its key is the one. Its name may not have reached
    // the device yet, and nothing may be sealed under it before it has.
    auto winner = read_key_file();
    if (!winner) return Err{winner.error()};
    if (winner->key) sync_directory(dir_);
    return std::move(winner->key);
  }
  sync_directory(dir_);
  return std::optional<DeviceKey>(std::move(key));
}

Result<fs::path, WalletError> default_key_store_dir() {
  if (std::string dir = env("QUILLMERE_KEYSTORE_DIR"); !dir.empty()) return fs::path(dir);
  if (std::string xdg = env("XDG_CONFIG_HOME"); !xdg.empty() && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / "quillmere";
  }
  if (std::string home = home_directory(); !home.empty()) return fs::path(home) / ".config" / "quillmere";
  return Err{WalletError::plain("no place for the device key: set HOME or QUILLMERE_KEYSTORE_DIR")};
}

KeyStore& default_key_store() {
  static DefaultKeyStore store;
  return store;
}

}  // namespace quillmere::storage
