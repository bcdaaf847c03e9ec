#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "storage/files.hpp"
#include "storage/key_store.hpp"
#include "storage/sealed_seed.hpp"
#include "storage/secret_file.hpp"
#include "storage/test_crash.hpp"
#include "storage/wallet_error.hpp"

namespace fs = std::filesystem;
using namespace quillmere::storage;
using quillmere::types::Bytes;
using quillmere::types::ByteView;

namespace {

struct TempDir : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "qm-storage-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string content(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void put(const fs::path& p, std::string_view text) { std::ofstream(p, std::ios::binary) << text; }
  static unsigned mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
  }
};

ByteView bytes(std::string_view s) {
  return quillmere::types::as_bytes(s);
}

}  // namespace

TEST(WalletErrorTest, FileSystemTextsNameTheCode) {
  EXPECT_EQ(WalletError::io(ENOENT).message(), "No such file or directory (os error 2)");
  EXPECT_EQ(WalletError::io(EACCES).message(), "Permission denied (os error 13)");
  EXPECT_EQ(WalletError::io(ENOENT).os_error(), ENOENT);
  EXPECT_EQ(WalletError::invalid_utf8().message(), "stream did not contain valid UTF-8");
}

TEST(WalletErrorTest, ContextHidesItsCause) {
  const auto e = WalletError::context("seed file is not hex", "odd number of digits");
  EXPECT_EQ(e.message(), "seed file is not hex");
  EXPECT_EQ(e.cause(), "odd number of digits");
  EXPECT_EQ(e.form(), WalletError::Form::Context);
  EXPECT_FALSE(WalletError::plain("x").cause().has_value());
}

TEST(Utf8Test, AcceptsWellFormedTextOnly) {
  struct Case {
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii", true},
      {"\xC3\xA9t\xC3\xA9", true},  // été
      {"\xE2\x80\x94", true},       // em dash
      {"\xF0\x9F\x98\x80", true},   // U+1F600
      {"\xEF\xBB\xBF{}", true},     // a byte-order mark is UTF-8
      {"\xC3", false},              // cut short
      {"\xC0\xAF", false},          // overlong
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xFF", false},
      {std::string("a\x80", 2), false},  // lone continuation
  };
  for (const auto& c : cases) EXPECT_EQ(is_utf8(c.text), c.ok) << ::testing::PrintToString(c.text);
}

using FilesTest = TempDir;

TEST_F(FilesTest, CreateDirAllMakesParentsAndAcceptsExisting) {
  const fs::path deep = dir / "a" / "b" / "c";
  ASSERT_TRUE(create_dir_all(deep).ok());
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(create_dir_all(deep).ok());

  put(dir / "file", "x");
  auto over_file = create_dir_all(dir / "file");
  ASSERT_FALSE(over_file.ok());
  EXPECT_EQ(over_file.error().message(), "File exists (os error 17)");
  auto under_file = create_dir_all(dir / "file" / "sub");
  ASSERT_FALSE(under_file.ok());
  EXPECT_EQ(under_file.error().message(), "Not a directory (os error 20)");
}

TEST_F(FilesTest, ReadMissingFileGivesSystemText) {
  auto r = read_file(dir / "missing");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "No such file or directory (os error 2)");
  EXPECT_FALSE(has_status(dir / "missing"));
}

TEST_F(FilesTest, ReadUtf8FileRejectsOtherBytes) {
  put(dir / "good", "{\"a\": \"\xC3\xA9\"}");
  put(dir / "bad", "{\xFF}");
  EXPECT_EQ(*read_utf8_file(dir / "good"), "{\"a\": \"\xC3\xA9\"}");
  auto bad = read_utf8_file(dir / "bad");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message(), "stream did not contain valid UTF-8");
}

TEST_F(FilesTest, ReadsLargeFilesWhole) {
  std::string big(300000, 'q');
  put(dir / "big", big);
  EXPECT_EQ(read_file(dir / "big")->size(), big.size());
  auto secret = read_secret_buffer(dir / "big");
  ASSERT_TRUE(secret.ok());
  EXPECT_EQ(secret->size(), big.size());
}

using SecretFileTest = TempDir;

TEST_F(SecretFileTest, WriteSecretFileMakesParentsTruncatesAndSetsOwnerOnly) {
  const mode_t old = ::umask(0);  // even a permissive mask gives 0600
  const fs::path p = dir / "x" / "y" / "secret";
  ASSERT_TRUE(write_secret_file(p, bytes("first content")).ok());
  ASSERT_TRUE(write_secret_file(p, bytes("second")).ok());
  ::umask(old);
  EXPECT_EQ(content(p), "second");
  EXPECT_EQ(mode_of(p), 0600u);
}

TEST_F(SecretFileTest, WriteSecretFileReportsTheFailingStep) {
  put(dir / "plain", "x");
  auto r = write_secret_file(dir / "plain" / "secret", bytes("s"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "File exists (os error 17)");

  fs::create_directory(dir / "adir");
  auto into_dir = write_secret_file(dir / "adir", bytes("s"));
  ASSERT_FALSE(into_dir.ok());
  EXPECT_EQ(into_dir.error().message(), "Is a directory (os error 21)");
}

TEST_F(SecretFileTest, CreateSecretFileNeverReplacesAFile) {
  const fs::path p = dir / "seed";
  put(p, "existing");
  auto r = create_secret_file(p, bytes("new"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "File exists (os error 17)");
  EXPECT_EQ(content(p), "existing");

  // Nor is a dangling link followed to create its target.
  fs::create_symlink(dir / "target", dir / "link");
  EXPECT_FALSE(create_secret_file(dir / "link", bytes("new")).ok());
  EXPECT_FALSE(fs::exists(dir / "target"));

  ASSERT_TRUE(create_secret_file(dir / "fresh", bytes("new")).ok());
  EXPECT_EQ(content(dir / "fresh"), "new");
  EXPECT_EQ(mode_of(dir / "fresh"), 0600u);
}

TEST_F(SecretFileTest, CreateSecretFileLeavesNothingWhenTheWriteFails) {
  // A file-size limit of zero makes the write itself fail after the file exists.
  struct rlimit old_limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit zero = old_limit;
  zero.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &zero), 0);
  auto r = create_secret_file(dir / "seed", bytes("sealed seed"));
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "File too large (os error 27)");
  EXPECT_FALSE(fs::exists(dir / "seed"));
  ASSERT_TRUE(create_secret_file(dir / "seed", bytes("sealed seed")).ok());
}

SecretFileStep fail_at = SecretFileStep::CreateTemporary;
int fail_at_step(SecretFileStep step) {
  return step == fail_at ? ENOSPC : 0;
}

TEST_F(SecretFileTest, CreateSecretFileIsWholeOrAbsentWhereverItDies) {
  const std::string secret(79, 's');
  struct Case {
    SecretFileStep step;
    bool file_there;  // when the process dies just before the step
  };
  const Case cases[] = {
      {SecretFileStep::CreateTemporary, false}, {SecretFileStep::Write, false},
      {SecretFileStep::SyncFile, false},        {SecretFileStep::Link, false},
      {SecretFileStep::SyncDirectory, true},    {SecretFileStep::RemoveTemporary, true},
  };
  for (const auto& c : cases) {
    const fs::path folder = dir / ("step" + std::to_string(static_cast<int>(c.step)));
    const fs::path p = folder / "seed";
    ASSERT_TRUE(quillmere::storage::testing::killed_at(c.step, [&] { (void)create_secret_file(p, bytes(secret)); }))
        << static_cast<int>(c.step);
    // Whatever else the dead writer left is known as its temporary (removing a wallet finds it so).
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path() != p) {
        EXPECT_TRUE(is_secret_file_temporary("seed", entry.path().filename().native()));
      }
    }

    EXPECT_EQ(fs::exists(p), c.file_there) << static_cast<int>(c.step);
    if (c.file_there) {
      EXPECT_EQ(content(p), secret) << static_cast<int>(c.step);
      EXPECT_EQ(mode_of(p), 0600u);
      // Only the file's own name is taken: a second create refuses.
      auto again = create_secret_file(p, bytes("other"));
      ASSERT_FALSE(again.ok());
      EXPECT_EQ(again.error().message(), "File exists (os error 17)");
    } else {
      // Whatever private name the dead writer left blocks nothing.
      ASSERT_TRUE(create_secret_file(p, bytes(secret)).ok()) << static_cast<int>(c.step);
      EXPECT_EQ(content(p), secret);
    }
  }
}

TEST(SecretFileNames, TemporariesAreKnownByTheirWholeName) {
  EXPECT_TRUE(is_secret_file_temporary("mobile.seed", "mobile.seed.0123456789abcdef.tmp"));
  for (const char* other : {"mobile.seed", "mobile.seed.tmp", "mobile.seed.0123456789abcde.tmp",
                            "mobile.seed.0123456789abcdef0.tmp", "mobile.seed.0123456789ABCDEF.tmp",
                            "mobile.seed.0123456789abcdeg.tmp", "mobile.seed.0123456789abcdef.tmpx",
                            "mobile.seedx0123456789abcdef.tmp", "other.seed.0123456789abcdef.tmp",
                            "mobile.seed.outputs.json.tmp"}) {
    EXPECT_FALSE(is_secret_file_temporary("mobile.seed", other)) << other;
  }
}

TEST_F(SecretFileTest, CreateSecretFileThatFailsLeavesNoFileAndNoTemporary) {
  for (const SecretFileStep step : {SecretFileStep::CreateTemporary, SecretFileStep::Write,
                                    SecretFileStep::SyncFile, SecretFileStep::Link}) {
    fail_at = step;
    set_secret_file_step_hook(fail_at_step);
    auto r = create_secret_file(dir / "seed", bytes("sealed seed"));
    set_secret_file_step_hook(nullptr);
    ASSERT_FALSE(r.ok()) << static_cast<int>(step);
    EXPECT_EQ(r.error().message(), "No space left on device (os error 28)");
    EXPECT_TRUE(fs::is_empty(dir)) << static_cast<int>(step);
  }
  ASSERT_TRUE(create_secret_file(dir / "seed", bytes("sealed seed")).ok());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(SecretFileTest, HardenPermissions) {
  put(dir / "f", "x");
  fs::permissions(dir / "f", fs::perms::all);
  ASSERT_TRUE(harden_permissions(dir / "f").ok());
  EXPECT_EQ(mode_of(dir / "f"), 0600u);
  auto missing = harden_permissions(dir / "missing");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(), "No such file or directory (os error 2)");
}

using FilesAsideTest = TempDir;

TEST_F(FilesAsideTest, SetAsideTakesTheFirstFreeNameAndNeverReplaces) {
  const fs::path p = dir / "state.json";
  const fs::path expected[] = {dir / "state.json.unreadable", dir / "state.json.unreadable.1",
                               dir / "state.json.unreadable.2"};
  put(dir / "state.json.unreadable.1", "taken by hand");
  put(p, "first");
  auto first = set_aside(p, "unreadable");
  ASSERT_TRUE(first.ok()) << first.error().message();
  EXPECT_EQ(*first, expected[0]);
  put(p, "second");
  auto second = set_aside(p, "unreadable");
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*second, expected[2]);
  EXPECT_FALSE(fs::exists(p));
  EXPECT_EQ(content(expected[0]), "first");
  EXPECT_EQ(content(expected[1]), "taken by hand");
  EXPECT_EQ(content(expected[2]), "second");

  auto missing = set_aside(p, "unreadable");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(), "No such file or directory (os error 2)");

  // The names it gives are known as its own (removing a wallet finds them so), and no others.
  for (const auto& aside : expected) {
    EXPECT_TRUE(is_set_aside_name("state.json", "unreadable", aside.filename().native())) << aside;
  }
  for (const char* other :
       {"state.json", "state.json.unreadable.", "state.json.unreadable.0", "state.json.unreadable.01",
        "state.json.unreadable.1x", "state.json.unreadable.-1", "state.json.unreadablex",
        "state.json.orphaned", "other.json.unreadable", "xstate.json.unreadable", "state.jsonxunreadable"}) {
    EXPECT_FALSE(is_set_aside_name("state.json", "unreadable", other)) << other;
  }
}

TEST_F(FilesAsideTest, RemoveFilesNamedTakesOnlyFilesAndLinksOfThoseNames) {
  put(dir / "old.1", "x");
  put(dir / "keep", "x");
  put(dir / "victim", "x");
  fs::create_symlink(dir / "victim", dir / "old.2");
  fs::create_symlink(dir / "nowhere", dir / "old.3");
  fs::create_directories(dir / "old.4" / "inside");
  put(dir / "old.4" / "old.5", "x");
  const auto is_old = [](std::string_view name) { return name.starts_with("old."); };
  ASSERT_TRUE(remove_files_named(dir, is_old).ok());
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "old.1")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "old.2")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "old.3")));
  EXPECT_EQ(content(dir / "victim"), "x");
  EXPECT_EQ(content(dir / "keep"), "x");
  EXPECT_EQ(content(dir / "old.4" / "old.5"), "x") << "the listing never goes down into a directory";
  // A folder that is not there holds nothing to remove.
  EXPECT_TRUE(remove_files_named(dir / "missing", is_old).ok());
  EXPECT_TRUE(remove_files_named(dir / "keep", is_old).ok());
}

TEST_F(FilesAsideTest, WriteFileSyncedMakesAFreshFileWhateverWasThere) {
  // A leftover readable by all, and a link planted to redirect the write.
  const fs::path leftover = dir / "state.tmp";
  put(leftover, "old content that is longer");
  fs::permissions(leftover, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
  ASSERT_TRUE(write_file_synced(leftover, bytes("blinds"), 0600).ok());
  EXPECT_EQ(content(leftover), "blinds");
  EXPECT_EQ(mode_of(leftover), 0600u);

  const fs::path victim = dir / "victim";
  put(victim, "keep");
  fs::create_symlink(victim, dir / "link.tmp");
  ASSERT_TRUE(write_file_synced(dir / "link.tmp", bytes("blinds"), 0600).ok());
  EXPECT_EQ(content(victim), "keep");
  EXPECT_FALSE(fs::is_symlink(dir / "link.tmp"));
  EXPECT_EQ(content(dir / "link.tmp"), "blinds");
}

TEST_F(FilesAsideTest, PathsWithANulNameNoFile) {
  put(dir / "victim", "x");
  const fs::path with_nul(dir.string() + "/victim" + std::string(1, '\0') + "/more");
  EXPECT_TRUE(has_nul(with_nul));
  EXPECT_FALSE(has_nul(dir / "victim"));
  EXPECT_FALSE(has_status(with_nul));
  auto made = create_dir_all(with_nul);
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().message(), "Invalid argument (os error 22)");
}

using KeyStoreTest = TempDir;

TEST_F(KeyStoreTest, MakesTheKeyOnceAndKeepsItPrivate) {
  FileKeyStore store(dir / "conf" / "quillmere");
  auto none = store.find_device_key();
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());

  auto made = store.device_key();
  ASSERT_TRUE(made.ok()) << made.error().message();
  auto again = FileKeyStore(dir / "conf" / "quillmere").device_key();
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(made->bytes(), again->bytes());
  EXPECT_EQ(mode_of(store.key_path()), 0600u);
  EXPECT_EQ(mode_of(dir / "conf" / "quillmere"), 0700u);
  EXPECT_EQ(fs::file_size(store.key_path()), DEVICE_KEY_SIZE);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "conf" / "quillmere"), fs::directory_iterator()), 1);
}

TEST_F(KeyStoreTest, AKeyReadableByOthersIsMadePrivate) {
  FileKeyStore store(dir);
  auto made = store.device_key();
  ASSERT_TRUE(made.ok());
  fs::permissions(store.key_path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                        fs::perms::others_read);
  auto found = FileKeyStore(dir).find_device_key();
  ASSERT_TRUE(found.ok());
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ((*found)->bytes(), made->bytes());
  EXPECT_EQ(mode_of(store.key_path()), 0600u);
}

TEST_F(KeyStoreTest, DamagedKeyIsReportedAndReplacedOnlyByANewKey) {
  FileKeyStore store(dir);
  put(store.key_path(), "short");
  // Looking for the key reports the damage and changes nothing.
  auto found = store.find_device_key();
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().message(), "the device key " + store.key_path().string() +
                                         " is damaged (5 bytes, expected 32); restore the wallet from its "
                                         "recovery phrase");
  EXPECT_EQ(content(store.key_path()), "short");

  // A key for something new moves the damaged one aside, kept under the first free name.
  put(dir / "device.key.damaged", "taken by hand");
  auto made = store.device_key();
  ASSERT_TRUE(made.ok()) << made.error().message();
  EXPECT_EQ(content(dir / "device.key.damaged"), "taken by hand");
  EXPECT_EQ(content(dir / "device.key.damaged.1"), "short");
  EXPECT_EQ(fs::file_size(store.key_path()), DEVICE_KEY_SIZE);
  EXPECT_EQ(mode_of(store.key_path()), 0600u);
  auto kept = FileKeyStore(dir).device_key();
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept->bytes(), made->bytes());
  EXPECT_FALSE(fs::exists(dir / "device.key.damaged.2"));

  // Empty or too long is damaged too; the old file is never deleted.
  put(store.key_path(), std::string(33, 'k'));
  ASSERT_TRUE(store.device_key().ok());
  EXPECT_EQ(content(dir / "device.key.damaged.2"), std::string(33, 'k'));
}

TEST_F(KeyStoreTest, AKeyThatCannotBeReadIsNeverReplaced) {
  // What cannot be read may be whole (say, behind a permission or a failing
  // device); here a directory stands where the key should be.
  FileKeyStore store(dir);
  fs::create_directory(store.key_path());
  EXPECT_FALSE(store.find_device_key().ok());
  auto made = store.device_key();
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().message(),
            "cannot read the device key " + store.key_path().string() + ": Is a directory (os error 21)");
  EXPECT_TRUE(fs::is_directory(store.key_path()));
  EXPECT_FALSE(fs::exists(dir / "device.key.damaged"));
}

TEST_F(KeyStoreTest, AKeyThroughALinkIsReadAndOnlyALinkToNothingIsReplaced) {
  FileKeyStore store(dir / "ks");
  fs::create_directories(dir / "ks");
  const fs::path elsewhere = dir / "elsewhere";
  fs::create_directories(elsewhere);
  std::array<std::uint8_t, DEVICE_KEY_SIZE> own{};
  own.fill(0x42);
  put(elsewhere / "good", std::string(own.begin(), own.end()));
  put(elsewhere / "short", "short");
  put(dir / "ks" / "device.key.damaged", "taken by hand");
  struct Case {
    const char* name;
    fs::path target;
    bool replaced;  // by a key for something new
  };
  const Case cases[] = {
      // Someone's own set-up: the key kept elsewhere is used as it is.
      {"a good key", elsewhere / "good", false},
      {"a key of the wrong size", elsewhere / "short", true},
      {"nothing", elsewhere / "gone" / "device.key", true},
  };
  int moved = 0;
  for (const auto& c : cases) {
    fs::remove(store.key_path());
    fs::create_symlink(c.target, store.key_path());
    // Looking for the key never changes anything: a link to nothing is no key.
    auto found = store.find_device_key();
    if (c.target == elsewhere / "short") {
      EXPECT_FALSE(found.ok()) << c.name;
    } else {
      ASSERT_TRUE(found.ok()) << c.name << ": " << found.error().message();
      EXPECT_EQ(found->has_value(), !c.replaced) << c.name;
    }
    EXPECT_TRUE(fs::is_symlink(store.key_path())) << c.name;

    auto made = store.device_key();
    ASSERT_TRUE(made.ok()) << c.name << ": " << made.error().message();
    if (!c.replaced) {
      EXPECT_EQ(made->bytes(), own) << c.name;
      EXPECT_TRUE(fs::is_symlink(store.key_path())) << c.name;
      continue;
    }
    // The link itself is moved aside, whatever it points to stays as it was.
    const fs::path aside = dir / "ks" / ("device.key.damaged." + std::to_string(++moved));
    EXPECT_TRUE(fs::is_symlink(aside)) << c.name;
    EXPECT_EQ(fs::read_symlink(aside), c.target) << c.name;
    EXPECT_FALSE(fs::is_symlink(store.key_path())) << c.name;
    EXPECT_EQ(fs::file_size(store.key_path()), DEVICE_KEY_SIZE) << c.name;
    EXPECT_EQ(mode_of(store.key_path()), 0600u) << c.name;
    auto kept = FileKeyStore(dir / "ks").find_device_key();
    ASSERT_TRUE(kept.ok() && kept->has_value()) << c.name;
    EXPECT_EQ((*kept)->bytes(), made->bytes()) << c.name;
  }
  EXPECT_EQ(content(elsewhere / "good"), std::string(own.begin(), own.end()));
  EXPECT_EQ(content(elsewhere / "short"), "short");
  EXPECT_FALSE(fs::exists(elsewhere / "gone"));
  EXPECT_EQ(content(dir / "ks" / "device.key.damaged"), "taken by hand");
}

TEST_F(KeyStoreTest, DefaultDirectoryFollowsTheEnvironment) {
  const char* saved = std::getenv("QUILLMERE_KEYSTORE_DIR");
  const std::string saved_value = saved ? saved : "";
  ::setenv("QUILLMERE_KEYSTORE_DIR", (dir / "ks").c_str(), 1);
  EXPECT_EQ(*default_key_store_dir(), dir / "ks");
  ASSERT_TRUE(default_key_store().device_key().ok());
  EXPECT_TRUE(fs::exists(dir / "ks" / "device.key"));

  ::unsetenv("QUILLMERE_KEYSTORE_DIR");
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string xdg_value = xdg ? xdg : "";
  ::setenv("XDG_CONFIG_HOME", (dir / "xdg").c_str(), 1);
  EXPECT_EQ(*default_key_store_dir(), dir / "xdg" / "quillmere");
  if (xdg) {
    ::setenv("XDG_CONFIG_HOME", xdg_value.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
  if (saved) ::setenv("QUILLMERE_KEYSTORE_DIR", saved_value.c_str(), 1);
}

// A store whose key can be swapped or taken away.
struct MemoryKeyStore : KeyStore {
  std::optional<DeviceKey> key;
  quillmere::types::Result<DeviceKey, WalletError> device_key() override {
    if (!key) {
      std::array<std::uint8_t, DEVICE_KEY_SIZE> raw{};
      raw.fill(0x5a);
      key.emplace(raw);
    }
    return *key;
  }
  quillmere::types::Result<std::optional<DeviceKey>, WalletError> find_device_key() override { return key; }
};

TEST(SealedSeedTest, RoundTripsAndDetectsEveryFault) {
  MemoryKeyStore store;
  std::array<std::uint8_t, 32> seed{};
  for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(i * 7);

  auto sealed = seal_seed(seed, store);
  ASSERT_TRUE(sealed.ok());
  ASSERT_EQ(sealed->size(), SEALED_SEED_FILE_SIZE);
  EXPECT_TRUE(is_sealed_seed(*sealed));
  EXPECT_EQ((*sealed)[6], SEALED_SEED_VERSION);
  auto opened = unseal_seed(*sealed, store);
  ASSERT_TRUE(opened.ok());
  EXPECT_TRUE(std::equal(seed.begin(), seed.end(), opened->data()));
  // A fresh nonce every time.
  EXPECT_NE(*seal_seed(seed, store), *sealed);

  struct Fault {
    const char* name;
    Bytes file;
    const char* text;
  };
  Bytes flipped = *sealed;
  flipped.back() ^= 1;
  Bytes header_flipped = *sealed;
  header_flipped[6] = 2;
  Bytes cut(sealed->begin(), sealed->end() - 1);
  Bytes longer = *sealed;
  longer.push_back(0);
  const Fault faults[] = {
      {"tag", flipped, "damaged or was protected by another device key"},
      {"version", header_flipped, "format version 2"},
      {"cut", cut, "expected 79"},
      {"longer", longer, "expected 79"},
      {"header only", Bytes(sealed->begin(), sealed->begin() + 6), "cut short"},
  };
  for (const auto& f : faults) {
    auto r = unseal_seed(f.file, store);
    ASSERT_FALSE(r.ok()) << f.name;
    EXPECT_NE(r.error().message().find(f.text), std::string::npos) << f.name << ": " << r.error().message();
    // Restoring moves such a file aside, so every one of these names it as the way out.
    EXPECT_TRUE(r.error().message().ends_with("restore the wallet from its recovery phrase") ||
                r.error().message().ends_with("restore it from its recovery phrase"))
        << f.name << ": " << r.error().message();
  }

  MemoryKeyStore other;
  std::array<std::uint8_t, DEVICE_KEY_SIZE> raw{};
  raw.fill(1);
  other.key.emplace(raw);
  auto wrong_key = unseal_seed(*sealed, other);
  ASSERT_FALSE(wrong_key.ok());
  EXPECT_NE(wrong_key.error().message().find("another device key"), std::string::npos);
  EXPECT_TRUE(wrong_key.error().message().ends_with("; restore the wallet from its recovery phrase"));

  MemoryKeyStore empty;
  auto no_key = unseal_seed(*sealed, empty);
  ASSERT_FALSE(no_key.ok());
  EXPECT_NE(no_key.error().message().find("does not have"), std::string::npos);
  EXPECT_FALSE(empty.key.has_value());  // reading never makes a key
}
