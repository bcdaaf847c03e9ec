// The order in which the writers of secrets reach the device: the bytes, fsync of the file,
// the link or rename that gives it its name, fsync of the folder. Only that order leaves, after
// a power cut at any point, the old file or the whole new one, never an empty one in its place.
//
// This program is linked with its calls of write, fsync, fdatasync, rename, renameat,
// renameat2, link and linkat wrapped (ld --wrap, see CMakeLists.txt): each goes through to the
// system and is noted with the file or folder it touched, so a test sees the calls in order.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "quillmere-wallet/seed_file.hpp"
#include "quillmere-wallet/test_support.hpp"
#include "quillmere-wallet/wallet.hpp"
#include "storage/key_store.hpp"

namespace fs = std::filesystem;
using namespace quillmere;
using wallet::testing::WalletDirTest;

namespace {

enum class Call { Write, Sync, Publish };

struct Noted {
  Call call;
  dev_t dev;
  ino_t ino;
};

std::mutex g_mutex;
bool g_recording = false;
std::vector<Noted> g_noted;

void note(Call call, const struct stat& st) {
  const std::lock_guard lock(g_mutex);
  if (g_recording) g_noted.push_back({call, st.st_dev, st.st_ino});
}

void note_fd(Call call, int fd) {
  const int saved = errno;
  struct stat st {};
  if (::fstat(fd, &st) == 0) note(call, st);
  errno = saved;
}

// The file a link or rename is about to give a name (or to move): its status before the call.
bool source_of(int dir_fd, const char* path, int flags, struct stat& st) {
  const int saved = errno;
  const int at = (flags & AT_EMPTY_PATH) != 0       ? AT_EMPTY_PATH
                 : (flags & AT_SYMLINK_FOLLOW) != 0 ? 0
                                                    : AT_SYMLINK_NOFOLLOW;
  const bool ok = ::fstatat(dir_fd, path, &st, at) == 0;
  errno = saved;
  return ok;
}

template <typename F>
int publish(int dir_fd, const char* from, int flags, F call) {
  struct stat st {};
  const bool known = source_of(dir_fd, from, flags, st);
  const int result = call();
  if (result == 0 && known) {
    const int saved = errno;
    note(Call::Publish, st);
    errno = saved;
  }
  return result;
}

}  // namespace

extern "C" {
ssize_t __real_write(int fd, const void* buf, size_t n);
int __real_fsync(int fd);
int __real_fdatasync(int fd);
int __real_rename(const char* from, const char* to);
int __real_renameat(int from_dir, const char* from, int to_dir, const char* to);
int __real_renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags);
int __real_link(const char* from, const char* to);
int __real_linkat(int from_dir, const char* from, int to_dir, const char* to, int flags);

ssize_t __wrap_write(int fd, const void* buf, size_t n) {
  const ssize_t done = __real_write(fd, buf, n);
  note_fd(Call::Write, fd);
  return done;
}
// Noted whatever the outcome: what counts is where the writer asks for it.
int __wrap_fsync(int fd) {
  note_fd(Call::Sync, fd);
  return __real_fsync(fd);
}
int __wrap_fdatasync(int fd) {
  note_fd(Call::Sync, fd);
  return __real_fdatasync(fd);
}
int __wrap_rename(const char* from, const char* to) {
  return publish(AT_FDCWD, from, 0, [&] { return __real_rename(from, to); });
}
int __wrap_renameat(int from_dir, const char* from, int to_dir, const char* to) {
  return publish(from_dir, from, 0, [&] { return __real_renameat(from_dir, from, to_dir, to); });
}
int __wrap_renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  return publish(from_dir, from, 0, [&] { return __real_renameat2(from_dir, from, to_dir, to, flags); });
}
int __wrap_link(const char* from, const char* to) {
  return publish(AT_FDCWD, from, 0, [&] { return __real_link(from, to); });
}
int __wrap_linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  return publish(from_dir, from, flags, [&] { return __real_linkat(from_dir, from, to_dir, to, flags); });
}
}  // extern "C"

namespace {

// Notes the calls made while it lives, and only those.
class Recording {
 public:
  Recording() {
    const std::lock_guard lock(g_mutex);
    g_noted.clear();
    g_recording = true;
  }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;
  ~Recording() {
    const std::lock_guard lock(g_mutex);
    g_recording = false;
  }
};

// The noted calls on the file now at `path` and on its folder, as steps, each run of repeats
// once.
std::vector<std::string> steps_of(const fs::path& path) {
  struct stat file {};
  struct stat folder {};
  EXPECT_EQ(::stat(path.c_str(), &file), 0) << path;
  EXPECT_EQ(::stat(path.parent_path().c_str(), &folder), 0) << path.parent_path();
  const auto is = [](const Noted& n, const struct stat& st) {
    return n.dev == st.st_dev && n.ino == st.st_ino;
  };
  const std::lock_guard lock(g_mutex);
  std::vector<std::string> steps;
  for (const Noted& n : g_noted) {
    std::string step;
    if (is(n, file)) {
      step = n.call == Call::Write ? "write" : n.call == Call::Sync ? "sync file" : "link or rename";
    } else if (is(n, folder) && n.call == Call::Sync) {
      step = "sync folder";
    } else {
      continue;
    }
    if (steps.empty() || steps.back() != step) steps.push_back(step);
  }
  return steps;
}

struct Writer {
  const char* name;
  // Prepares what the writer needs, then writes while recording; gives the path written.
  fs::path (*write)(const WalletDirTest& dirs);
};

const Writer WRITERS[] = {
    {"DeviceKey",
     [](const WalletDirTest& dirs) {
       storage::FileKeyStore store(dirs.root / "keystore");
       const Recording recording;
       auto key = store.device_key();
       EXPECT_TRUE(key.ok()) << key.error().message();
       return store.key_path();
     }},
    {"SeedFile",
     [](const WalletDirTest& dirs) {
       storage::FileKeyStore store(dirs.root / "keystore");
       EXPECT_TRUE(store.device_key().ok());
       const Recording recording;
       auto written = wallet::write_seed_file(dirs.seed_path(), wallet::testing::seed_of(1), store);
       EXPECT_TRUE(written.ok()) << written.error().message();
       return dirs.seed_path();
     }},
    {"StateFile",
     [](const WalletDirTest& dirs) {
       auto w = wallet::Wallet::create_at_height(dirs.datadir, wallet::Network::Devnet, "mobile.seed", 7);
       EXPECT_TRUE(w.ok()) << w.error().message();
       if (!w.ok()) return dirs.state_path();
       w->scanned_to = 9;  // a save that replaces the state file with another
       const Recording recording;
       auto saved = w->save();
       EXPECT_TRUE(saved.ok()) << saved.error().message();
       return dirs.state_path();
     }},
};

void PrintTo(const Writer& writer, std::ostream* out) {
  *out << writer.name;
}

struct WriteOrder : WalletDirTest, ::testing::WithParamInterface<Writer> {};

}  // namespace

TEST_P(WriteOrder, BytesThenFileSyncThenNameThenFolderSync) {
  const fs::path written = GetParam().write(*this);
  const std::vector<std::string> expected = {"write", "sync file", "link or rename", "sync folder"};
  EXPECT_EQ(steps_of(written), expected);
}

INSTANTIATE_TEST_SUITE_P(SecretWriters, WriteOrder, ::testing::ValuesIn(WRITERS),
                         [](const ::testing::TestParamInfo<Writer>& info) { return info.param.name; });
