/*
 * Tests opening, creating and restoring a wallet and saving its state file, each in a fresh
 * temporary root from WalletDirTest with its own key store. Wallet::open, create_at_height and
 * restore_from_phrase all go through open_or_create, and the tests check what that leaves on disk
 * byte for byte: the seed file, the state file, the temporary, and the ".unreadable", ".orphaned"
 * and key-store ".damaged" names that set-aside files take, numbered once a name is taken. Many
 * cases also check that a failing call leaves every file as it was and that a later call then
 * succeeds.
 */
#include "quillmere-wallet/wallet.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "quillmere-wallet/state_document.hpp"
#include "quillmere-wallet/test_support.hpp"
#include "storage/sealed_seed.hpp"
#include "storage/secret_file.hpp"
#include "storage/test_crash.hpp"
#include "types/bytes.hpp"

namespace fs = std::filesystem;
using namespace quillmere::wallet;
using quillmere::crypto::WalletKeys;
using quillmere::wallet::testing::entry_for;
using quillmere::wallet::testing::make_output;
using quillmere::wallet::testing::seed_of;
using quillmere::wallet::testing::WalletDirTest;

namespace {

// The seed-file name; the fixture's seed_path, state_path and tmp_path spell out the same names,
// so changing it here breaks the match with them.
constexpr const char* SEED = "mobile.seed";
// The exact text of an empty state at heights 0 as write_state_document lays it out; tests compare
// whole files against it, so any change to that layout must be copied here.
const std::string NEW_STATE_AT_0 =
    "{\n  \"outputs\": [],\n  \"scanned_to\": 0,\n  \"history\": [],\n  \"birth_height\": 0\n}";

// Upper-cases ASCII letters only; the cast through unsigned char keeps toupper's argument in range
// for bytes above 0x7F.
std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

using OpenTest = WalletDirTest;

// With no data directory, open_or_create makes it, generates keys and writes the seed file;
// load_state then reports a new state, so the wallet saves at once, which is why the state file
// exists, is 0600 and no temporary is left.
TEST_F(OpenTest, EmptyDirectoryMakesANewWalletAtHeightZero) {
  auto w = Wallet::open(datadir, Network::Mainnet, SEED);
  ASSERT_TRUE(w.ok()) << w.error().message();
  EXPECT_EQ(w->scan_from(), 0u);
  EXPECT_EQ(w->seed_path, seed_path());
  EXPECT_EQ(w->state_path, state_path());
  EXPECT_EQ(content(state_path()), NEW_STATE_AT_0);
  EXPECT_EQ(mode_of(state_path()), 0600u);
  EXPECT_EQ(mode_of(seed_path()), 0600u);
  EXPECT_FALSE(fs::exists(tmp_path()));

  // The seed is stored protected, not as its hex digits.
  const std::string seed_file = content(seed_path());
  // The seed's hex digits must not appear anywhere in the protected file.
  EXPECT_TRUE(quillmere::storage::is_sealed_seed(quillmere::types::as_bytes(seed_file)));
  EXPECT_EQ(seed_file.find(quillmere::types::to_hex(w->keys.seed)), std::string::npos);

  // The second open finds the seed file and reads it back instead of generating, so seed and
  // address match.
  auto again = Wallet::open(datadir, Network::Mainnet, SEED);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->keys.seed, w->keys.seed);
  EXPECT_EQ(again->address_string(), w->address_string());
}

// Each accessor only delegates to the keys; the phrase is then counted as whitespace-separated
// words and must give 24.
TEST_F(OpenTest, AccessorsComeFromTheKeys) {
  auto w = Wallet::open(datadir, Network::Testnet, SEED);
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(w->network, Network::Testnet);
  EXPECT_EQ(w->address(), w->keys.address());
  EXPECT_EQ(w->address_string(), w->keys.address().encode());
  EXPECT_EQ(w->view_key_string(), w->keys.view_key().encode());
  EXPECT_EQ(w->recovery_phrase(), w->keys.to_mnemonic());
  std::istringstream words(w->recovery_phrase());
  EXPECT_EQ(std::distance(std::istream_iterator<std::string>(words), {}), 24);
}

// The birth height is used only when load_state finds no state file, so 1000 sets both scanned_to
// and birth_height in the first saved document.
TEST_F(OpenTest, CreateAtHeightStartsThereOnlyWithoutAState) {
  auto w = Wallet::create_at_height(datadir, Network::Mainnet, SEED, 1000);
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(w->scan_from(), 1000u);
  auto file = read_state_document(content(state_path()));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->scanned_to, 1000u);
  EXPECT_EQ(file->birth_height, 1000u);

  // With both files present the stored wallet stands.
  w->scanned_to = 1500;
  ASSERT_TRUE(w->save().ok());
  const std::string before = content(state_path());
  // Both files exist: the seed is read, the stored state at 1500 and birth 1000 wins over 7, and
  // since the state is not new nothing is saved, so the file is byte-identical.
  auto again = Wallet::create_at_height(datadir, Network::Mainnet, SEED, 7);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->keys.seed, w->keys.seed);
  EXPECT_EQ(again->scanned_to, 1500u);
  EXPECT_EQ(again->birth_height, 1000u);
  EXPECT_EQ(content(state_path()), before);

  // A seed file without a state keeps its seed and takes the new birth height.
  fs::remove(state_path());
  // Only the state is gone: the seed file is read, not replaced, and load_state makes a new state
  // at 42 that is saved.
  auto reborn = Wallet::create_at_height(datadir, Network::Mainnet, SEED, 42);
  ASSERT_TRUE(reborn.ok());
  EXPECT_EQ(reborn->keys.seed, w->keys.seed);
  EXPECT_EQ(reborn->scan_from(), 42u);
}

// A default Wallet touches no files; scan_from takes the larger value, so 5 against birth 10 gives
// 10, and 11 against 10 gives 11.
TEST_F(OpenTest, ScanFromIsTheLaterOfBirthAndScan) {
  Wallet w;
  w.scanned_to = 5;
  w.birth_height = 10;
  EXPECT_EQ(w.scan_from(), 10u);
  w.scanned_to = 11;
  EXPECT_EQ(w.scan_from(), 11u);
}

// The phrase's seed goes through write_new_seed, and open_or_create then reads it back from that
// file, so the reopen with open gives the same seed.
TEST_F(OpenTest, RestoreWritesThePhrasesSeed) {
  const WalletKeys keys = WalletKeys::from_seed(seed_of(3));
  auto w = Wallet::restore_from_phrase(datadir, Network::Mainnet, SEED, keys.to_mnemonic(), 777);
  ASSERT_TRUE(w.ok()) << w.error().message();
  EXPECT_EQ(w->keys.seed, keys.seed);
  EXPECT_EQ(w->scan_from(), 777u);
  EXPECT_EQ(w->birth_height, 777u);
  auto reopened = Wallet::open(datadir, Network::Mainnet, SEED);
  ASSERT_TRUE(reopened.ok());
  EXPECT_EQ(reopened->keys.seed, keys.seed);
}

// The state file is removed so the check at the end can show restore created none. The seed file
// opens with this store, so seed_file_cannot_be_opened is false and refuse_to_overwrite stops the
// call before write_new_seed, for the wallet's own phrase as well as another.
TEST_F(OpenTest, RestoreNeverReplacesASeedFile) {
  auto w = Wallet::open(datadir, Network::Mainnet, SEED);
  ASSERT_TRUE(w.ok());
  fs::remove(state_path());
  const std::string seed_before = content(seed_path());

  // Not even with the phrase of the very seed in the file.
  for (const std::string& phrase : {w->recovery_phrase(), WalletKeys::from_seed(seed_of(9)).to_mnemonic()}) {
    auto r = Wallet::restore_from_phrase(datadir, Network::Mainnet, SEED, phrase, 5);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(),
              seed_path().string() +
                  " already exists \u2014 refusing to overwrite a seed. Move it aside first "
                  "if you really mean to replace it.");
  }
  EXPECT_EQ(content(seed_path()), seed_before);
  EXPECT_FALSE(fs::exists(state_path()));
}

// from_mnemonic fails before open_or_create runs, so not even the data directory is made.
TEST_F(OpenTest, RestoreWithABadPhraseTouchesNothing) {
  std::string phrase = WalletKeys::from_seed(seed_of(1)).to_mnemonic();
  phrase = phrase.substr(0, phrase.rfind(' '));  // 23 words
  auto r = Wallet::restore_from_phrase(datadir, Network::Mainnet, SEED, phrase, 0);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "expected 24 words, got 23");
  EXPECT_FALSE(fs::exists(datadir));
}

// Plain hex seed files: each case starts with an empty data directory and a seed file readable by
// group and others. An open that succeeds leaves it 0600 while the content stays as written; a
// failed one stops in read_seed_file before load_state, so no state file appears.
TEST_F(OpenTest, PlainSeedFiles) {
  const Bytes32 seed = seed_of(0xA0);
  const std::string hex = quillmere::types::to_hex(seed);
  struct Case {
    const char* name;
    std::string text;
    const char* error;  // nullptr: opens with `seed`
  };
  // Per the table, an odd digit count (63), a stray non-digit or a space inside fail as not hex,
  // while even wrong counts (62, 66, none) fail on length; white space at either end is accepted.
  const Case cases[] = {
      {"lower case", hex, nullptr},
      {"upper case and a line break", upper(hex) + "\n", nullptr},
      {"unicode white space around", "\xC2\xA0\t " + hex + "\r\n\xE3\x80\x80", nullptr},
      {"63 digits", hex.substr(0, 63), "seed file is not hex"},
      {"a non-digit", "g" + hex.substr(1), "seed file is not hex"},
      {"space inside", hex.substr(0, 32) + " " + hex.substr(32), "seed file is not hex"},
      {"62 digits", hex.substr(0, 62), "seed must be 32 bytes of hex"},
      {"66 digits", hex + "00", "seed must be 32 bytes of hex"},
      {"empty", "", "seed must be 32 bytes of hex"},
      {"not UTF-8", hex + "\xFF", "stream did not contain valid UTF-8"},
  };
  for (const auto& c : cases) {
    fs::remove_all(datadir);
    put(seed_path(), c.text);
    fs::permissions(seed_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    auto w = Wallet::open(datadir, Network::Mainnet, SEED);
    if (c.error == nullptr) {
      ASSERT_TRUE(w.ok()) << c.name << ": " << w.error().message();
      EXPECT_EQ(w->keys.seed, seed) << c.name;
      EXPECT_EQ(mode_of(seed_path()), 0600u) << c.name;
    } else {
      ASSERT_FALSE(w.ok()) << c.name;
      EXPECT_EQ(w.error().message(), c.error) << c.name;
      EXPECT_FALSE(fs::exists(state_path())) << c.name;
    }
    EXPECT_EQ(content(seed_path()), c.text) << c.name << ": a seed file is never rewritten";
  }
}

// A sealed seed opened under another key store fails with a message naming the device key, leaves
// the file unchanged, and must not create that store's directory.
TEST_F(OpenTest, ProtectedSeedThatCannotBeOpenedIsKept) {
  ASSERT_TRUE(Wallet::open(datadir, Network::Mainnet, SEED).ok());
  std::string sealed = content(seed_path());

  // Another device's key store.
  use_key_store("other-device");
  auto elsewhere = Wallet::open(datadir, Network::Mainnet, SEED);
  ASSERT_FALSE(elsewhere.ok());
  EXPECT_NE(elsewhere.error().message().find("device key"), std::string::npos) << elsewhere.error().message();
  EXPECT_EQ(content(seed_path()), sealed);
  EXPECT_FALSE(fs::exists(root / "other-device")) << "reading never makes a key";

  use_key_store();
  std::string damaged = sealed;
  // One bit flipped inside the sealed content gives the damaged-or-other-key message, and the file
  // is still left as it was.
  damaged[40] ^= 0x01;
  put(seed_path(), damaged);
  auto broken = Wallet::open(datadir, Network::Mainnet, SEED);
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().message(),
            "seed file cannot be opened: it is damaged or was protected by another device key; restore the "
            "wallet from its recovery phrase");
  EXPECT_EQ(content(seed_path()), damaged);
}

// Each case puts an unreadable state beside an intact seed. load_state flags it and starts empty
// at height 0, ignoring the 1000 because a file exists; open does not save, so the text stays
// until the explicit save moves it aside.
TEST_F(OpenTest, UnreadableStateOpensEmptyAndStaysUntilTheNextSave) {
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"not JSON", "garbage"},
      {"lacks scanned_to", R"({"outputs": []})"},
      {"repeats outputs", R"({"outputs": [], "outputs": [], "scanned_to": 3})"},
      {"direction pending",
       R"({"outputs": [], "scanned_to": 3, "history": [["pending", 1, 0, "", null, "t", 0]]})"},
  };
  ASSERT_TRUE(Wallet::open(datadir, Network::Mainnet, SEED).ok());
  for (const auto& [name, text] : cases) {
    put(state_path(), text);
    auto w = Wallet::create_at_height(datadir, Network::Mainnet, SEED, 1000);
    ASSERT_TRUE(w.ok()) << name;
    EXPECT_TRUE(w->outputs.empty()) << name;
    EXPECT_TRUE(w->history.empty()) << name;
    EXPECT_EQ(w->scanned_to, 0u) << name;
    EXPECT_EQ(w->birth_height, 0u) << name;
    EXPECT_EQ(content(state_path()), text) << name;
    ASSERT_TRUE(w->save().ok());
    EXPECT_EQ(content(state_path()), NEW_STATE_AT_0) << name;
  }
  // What the saves replaced is kept, each under a name of its own.
  EXPECT_EQ(content(datadir / "mobile.seed.outputs.json.unreadable"), cases[0].second);
  // Case 0 took the bare ".unreadable" name, so case i lands under the next free number, i.
  for (std::size_t i = 1; i < std::size(cases); ++i) {
    EXPECT_EQ(content(datadir / ("mobile.seed.outputs.json.unreadable." + std::to_string(i))), cases[i].second)
        << cases[i].first;
  }
}

// A scanned_to too large for 64 bits makes the whole document unreadable, so the sent entry and
// birth height 900 are lost to this wallet; only the set-aside file keeps them.
TEST_F(OpenTest, UnreadableStateIsMovedAsideByTheFirstSaveOnly) {
  ASSERT_TRUE(Wallet::open(datadir, Network::Mainnet, SEED).ok());
  // A sent entry and a birth height, made unreadable by one number beyond 64 bits.
  const std::string unreadable =
      R"({"outputs": [], "scanned_to": 18446744073709551616, "birth_height": 900, "history": [)"
      R"(["sent", 250000000, 100000, "rent", null, "ab12", 1700000000]]})";
  put(state_path(), unreadable);
  const fs::path aside = datadir / "mobile.seed.outputs.json.unreadable";

  auto w = Wallet::open(datadir, Network::Mainnet, SEED);
  ASSERT_TRUE(w.ok());
  EXPECT_TRUE(w->history.empty());
  EXPECT_FALSE(fs::exists(aside)) << "opening alone moves nothing";

  // The launch sync's first page saves.
  ASSERT_TRUE(w->ingest_scan_page({}, {}, 10).ok());
  EXPECT_EQ(content(aside), unreadable);
  EXPECT_EQ(read_state_document(content(state_path()))->scanned_to, 10u);
  ASSERT_TRUE(w->ingest_scan_page({}, {}, 11).ok());
  EXPECT_FALSE(fs::exists(datadir / "mobile.seed.outputs.json.unreadable.1")) << "a readable file is replaced";

  // A save that cannot write its temporary file moves nothing yet.
  put(state_path(), unreadable);
  auto again = Wallet::open(datadir, Network::Mainnet, SEED);
  ASSERT_TRUE(again.ok());
  // With the temporary path a directory, the write fails before the set-aside step, so the flag
  // stays set and the retry moves the file to ".unreadable.1", the bare name being taken.
  fs::create_directory(tmp_path());
  ASSERT_FALSE(again->save().ok());
  EXPECT_EQ(content(state_path()), unreadable);
  EXPECT_FALSE(fs::exists(datadir / "mobile.seed.outputs.json.unreadable.1"));
  fs::remove(tmp_path());
  ASSERT_TRUE(again->save().ok());
  EXPECT_EQ(content(datadir / "mobile.seed.outputs.json.unreadable.1"), unreadable);
  EXPECT_EQ(content(aside), unreadable);
}

// A state file with no seed beside it: create has a birth height, so it goes through
// write_new_seed, which moves the state to ".orphaned" and starts the new wallet at 1000.
TEST_F(OpenTest, ANewSeedNeverAdoptsAStateFileLeftInTheFolder) {
  // Another wallet's state, written back by a late save after its files were wiped.
  auto old = Wallet::create_at_height(datadir, Network::Mainnet, SEED, 50);
  ASSERT_TRUE(old.ok());
  ASSERT_TRUE(old->ingest_scan_page({}, {}, 5000).ok());
  const std::string foreign = content(state_path());
  const fs::path aside = datadir / "mobile.seed.outputs.json.orphaned";

  fs::remove(seed_path());
  auto created = Wallet::create_at_height(datadir, Network::Mainnet, SEED, 1000);
  ASSERT_TRUE(created.ok());
  EXPECT_EQ(created->scanned_to, 1000u);
  EXPECT_EQ(created->birth_height, 1000u);
  EXPECT_EQ(content(aside), foreign);
  EXPECT_EQ(read_state_document(content(state_path()))->birth_height, 1000u);

  fs::remove(seed_path());
  put(state_path(), foreign);
  const WalletKeys keys = WalletKeys::from_seed(seed_of(4));
  // Restore does the same, under ".orphaned.1", and starts at its own 700.
  auto restored = Wallet::restore_from_phrase(datadir, Network::Mainnet, SEED, keys.to_mnemonic(), 700);
  ASSERT_TRUE(restored.ok());
  EXPECT_EQ(restored->scan_from(), 700u);
  EXPECT_EQ(content(datadir / "mobile.seed.outputs.json.orphaned.1"), foreign);

  // With its seed file there, create opens the stored wallet unchanged.
  const std::string own = content(state_path());
  // With the seed file present, create only reads, so the state is unchanged and nothing is
  // orphaned.
  auto reopened = Wallet::create_at_height(datadir, Network::Mainnet, SEED, 3);
  ASSERT_TRUE(reopened.ok());
  EXPECT_EQ(reopened->keys.seed, keys.seed);
  EXPECT_EQ(content(state_path()), own);
  EXPECT_FALSE(fs::exists(datadir / "mobile.seed.outputs.json.orphaned.2"));
}

// Each case leaves a seed file that cannot be opened plus a state file. Open must fail with an
// error ending as listed; restore then moves the seed file to ".unreadable" and the state to
// ".orphaned" and writes the phrase's seed, which a later open reads.
TEST_F(OpenTest, RestoreGetsPastASeedFileThatCannotBeOpened) {
  const WalletKeys keys = WalletKeys::from_seed(seed_of(6));
  const std::string phrase = keys.to_mnemonic();
  struct Case {
    const char* name;
    std::function<void()> spoil;  // leaves a seed file that does not open
    const char* open_error;       // the end of the open's text
  };
  const Case cases[] = {
      {"device key missing",
       [&] {
         ASSERT_TRUE(Wallet::open(datadir, Network::Mainnet, SEED).ok());
         use_key_store("restored-phone");
       },
       "; restore the wallet from its recovery phrase"},
      {"protected form damaged",
       [&] {
         ASSERT_TRUE(Wallet::open(datadir, Network::Mainnet, SEED).ok());
         std::string sealed = content(seed_path());
         sealed[40] ^= 0x01;
         put(seed_path(), sealed);
       },
       "; restore the wallet from its recovery phrase"},
      {"device key damaged",
       [&] {
         ASSERT_TRUE(Wallet::open(datadir, Network::Mainnet, SEED).ok());
         put(root / "keystore" / "device.key", "short");
       },
       "; restore the wallet from its recovery phrase"},
      {"empty", [&] { put(seed_path(), ""); }, "seed must be 32 bytes of hex"},
      {"not hex", [&] { put(seed_path(), "not a seed"); }, "seed file is not hex"},
  };
  for (const auto& c : cases) {
    fs::remove_all(datadir);
    // Reset first because the previous case's spoil may have switched the key store.
    use_key_store();
    c.spoil();
    put(state_path(), NEW_STATE_AT_0);
    const std::string spoiled = content(seed_path());

    // Opening names a step that works.
    auto opened = Wallet::open(datadir, Network::Mainnet, SEED);
    ASSERT_FALSE(opened.ok()) << c.name;
    EXPECT_TRUE(opened.error().message().ends_with(c.open_error)) << c.name << ": " << opened.error().message();

    auto r = Wallet::restore_from_phrase(datadir, Network::Mainnet, SEED, phrase, 300);
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().message();
    EXPECT_EQ(r->keys.seed, keys.seed) << c.name;
    EXPECT_EQ(r->scan_from(), 300u) << c.name;
    EXPECT_EQ(content(datadir / "mobile.seed.unreadable"), spoiled) << c.name << ": never deleted";
    EXPECT_EQ(content(datadir / "mobile.seed.outputs.json.orphaned"), NEW_STATE_AT_0) << c.name;
    auto reopened = Wallet::open(datadir, Network::Mainnet, SEED);
    ASSERT_TRUE(reopened.ok()) << c.name;
    EXPECT_EQ(reopened->keys.seed, keys.seed);
  }
  use_key_store();
}

// Restore over a seed file that this key store cannot open: new_seed_file_content runs first in
// write_new_seed and fails, so neither the seed nor the state is moved. The first store lies under
// a regular file and cannot be made; the second has a directory where the key belongs.
TEST_F(OpenTest, RestoreMovesNothingWhenItCannotProtectTheNewSeed) {
  ASSERT_TRUE(Wallet::open(datadir, Network::Mainnet, SEED).ok());
  const std::string sealed = content(seed_path());
  // This device has no key and no place to make one; or a key it cannot read,
  // which may well be whole and so is never replaced.
  put(root / "not-a-dir", "x");
  fs::create_directories(root / "unreadable" / "device.key");
  for (const fs::path& store : {fs::path("not-a-dir") / "ks", fs::path("unreadable")}) {
    // The key store is switched back right after the call, before any assertion can end the loop
    // early.
    use_key_store(store);
    auto r = Wallet::restore_from_phrase(datadir, Network::Mainnet, SEED,
                                         WalletKeys::from_seed(seed_of(2)).to_mnemonic(), 0);
    use_key_store();
    ASSERT_FALSE(r.ok()) << store;
    EXPECT_EQ(content(seed_path()), sealed);
    EXPECT_FALSE(fs::exists(datadir / "mobile.seed.unreadable"));
    EXPECT_TRUE(fs::exists(state_path()));
  }
  EXPECT_TRUE(fs::is_directory(root / "unreadable" / "device.key"));
  EXPECT_FALSE(fs::exists(root / "unreadable" / "device.key.damaged"));
}

// A 5-byte device key: open and create with a seed file present both refuse with the same message,
// and neither the key nor the seed is touched.
TEST_F(OpenTest, OnlyANewSeedReplacesADamagedDeviceKey) {
  const fs::path key = root / "keystore" / "device.key";
  ASSERT_TRUE(Wallet::open(datadir, Network::Mainnet, SEED).ok());
  const std::string sealed = content(seed_path());
  put(key, "short");

  // Opening the seed it protected refuses, names the step that works, and moves nothing.
  for (const bool creating : {false, true}) {
    auto opened = creating ? Wallet::create_at_height(datadir, Network::Mainnet, SEED, 9)
                           : Wallet::open(datadir, Network::Mainnet, SEED);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().message(), "the device key " + key.string() +
                                            " is damaged (5 bytes, expected 32); restore the wallet from "
                                            "its recovery phrase");
  }
  EXPECT_EQ(content(key), "short");
  EXPECT_EQ(content(seed_path()), sealed);

  // A plain seed file needs no key: it opens, restore still refuses it, the key stays.
  put(seed_path(), quillmere::types::to_hex(seed_of(7)));
  ASSERT_TRUE(Wallet::open(datadir, Network::Mainnet, SEED).ok());
  EXPECT_FALSE(Wallet::restore_from_phrase(datadir, Network::Mainnet, SEED,
                                           WalletKeys::from_seed(seed_of(2)).to_mnemonic(), 0)
                   .ok());
  EXPECT_EQ(content(key), "short");

  // A wallet created where there is no seed file gets a new key; the damaged one is kept.
  fs::remove_all(datadir);
  // With ".damaged" taken, creating a wallet where there is no seed file moves the short key to
  // ".damaged.1" and writes a fresh 32-byte key.
  put(root / "keystore" / "device.key.damaged", "taken");
  auto created = Wallet::create_at_height(datadir, Network::Mainnet, SEED, 20);
  ASSERT_TRUE(created.ok()) << created.error().message();
  EXPECT_EQ(content(root / "keystore" / "device.key.damaged.1"), "short");
  EXPECT_EQ(fs::file_size(key), 32u);
  auto reopened = Wallet::open(datadir, Network::Mainnet, SEED);
  ASSERT_TRUE(reopened.ok());
  EXPECT_EQ(reopened->keys.seed, created->keys.seed);
}

// device.key is a link to a path that does not exist: open refuses and the link stays.
TEST_F(OpenTest, RestoreAndCreateGetPastADeviceKeyThatLinksToNothing) {
  const fs::path key = root / "keystore" / "device.key";
  const fs::path target = root / "gone" / "device.key";
  ASSERT_TRUE(Wallet::open(datadir, Network::Mainnet, SEED).ok());
  const std::string sealed = content(seed_path());
  fs::remove(key);
  fs::create_symlink(target, key);

  // Opening the seed it protected refuses, names the step that works, and changes nothing.
  auto opened = Wallet::open(datadir, Network::Mainnet, SEED);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().message(),
            "seed file is protected by a device key that this device does not have; restore the wallet from "
            "its recovery phrase");
  EXPECT_EQ(fs::read_symlink(key), target);
  EXPECT_EQ(content(seed_path()), sealed);

  // Restoring moves the link itself aside, never creating what it points to.
  const WalletKeys keys = WalletKeys::from_seed(seed_of(4));
  // Restore moves the link itself to ".damaged" without creating its target, and the new key is a
  // regular 32-byte file.
  auto restored = Wallet::restore_from_phrase(datadir, Network::Mainnet, SEED, keys.to_mnemonic(), 0);
  ASSERT_TRUE(restored.ok()) << restored.error().message();
  EXPECT_EQ(fs::read_symlink(root / "keystore" / "device.key.damaged"), target);
  EXPECT_FALSE(fs::exists(root / "gone"));
  EXPECT_FALSE(fs::is_symlink(key));
  EXPECT_EQ(fs::file_size(key), 32u);
  auto reopened = Wallet::open(datadir, Network::Mainnet, SEED);
  ASSERT_TRUE(reopened.ok()) << reopened.error().message();
  EXPECT_EQ(reopened->keys.seed, keys.seed);

  // So does creating a wallet, the next such link under the next free name.
  fs::remove(key);
  fs::create_symlink(target, key);
  fs::remove_all(datadir);
  auto created = Wallet::create_at_height(datadir, Network::Mainnet, SEED, 7);
  ASSERT_TRUE(created.ok()) << created.error().message();
  EXPECT_EQ(fs::read_symlink(root / "keystore" / "device.key.damaged.1"), target);
  EXPECT_FALSE(fs::exists(root / "gone"));
  auto again = Wallet::open(datadir, Network::Mainnet, SEED);
  ASSERT_TRUE(again.ok()) << again.error().message();
  EXPECT_EQ(again->keys.seed, created->keys.seed);
}

// Eight threads each create a wallet in their own directory but share one key store, over 20
// rounds. Each wallet must reopen with its seed, and the store must end with exactly one key, plus
// one ".damaged" entry in rounds that began with a dangling link.
TEST_F(OpenTest, WalletsMadeAtOnceAllUseTheOneDeviceKeyMade) {
  constexpr int THREADS = 8;
  constexpr int ROUNDS = 20;
  const fs::path store = root / "keystore";
  for (int round = 0; round < ROUNDS; ++round) {
    // An empty key store, or every other round one whose key is a link to nothing.
    const bool damaged = round % 2 == 1;
    fs::remove_all(store);
    if (damaged) {
      fs::create_directories(store);
      fs::create_symlink(root / "gone", store / "device.key");
    }
    std::vector<fs::path> dirs;
    for (int i = 0; i < THREADS; ++i)
      dirs.push_back(root / ("round" + std::to_string(round)) / std::to_string(i));
    // Held in optionals so each thread can fill its own slot; the slots are read only after every
    // thread is joined.
    std::vector<std::optional<Result<Wallet, quillmere::storage::WalletError>>> made(THREADS);
    {
      std::vector<std::thread> threads;
      for (int i = 0; i < THREADS; ++i) {
        threads.emplace_back(
            [&, i] { made[i].emplace(Wallet::create_at_height(dirs[i], Network::Mainnet, SEED, 1)); });
      }
      for (auto& t : threads) t.join();
    }
    for (int i = 0; i < THREADS; ++i) {
      ASSERT_TRUE((*made[i]).ok()) << "round " << round << ": " << (*made[i]).error().message();
      auto reopened = Wallet::open(dirs[i], Network::Mainnet, SEED);
      ASSERT_TRUE(reopened.ok()) << "round " << round << ": " << reopened.error().message();
      EXPECT_EQ(reopened->keys.seed, (*made[i])->keys.seed);
    }
    // One key, the damaged one kept once, and nothing left beside them.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(store)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected =
        damaged ? std::vector<std::string>{"device.key", "device.key.damaged"}
                : std::vector<std::string>{"device.key"};
    EXPECT_EQ(names, expected) << "round " << round;
  }
}

TEST_F(OpenTest, RestoreStillRefusesASeedFileItCannotRead) {
  // The seed path is a directory: read_secret_buffer fails, and seed_file_cannot_be_opened counts
  // an unreadable file as one that might open, so restore refuses and moves nothing.
  fs::create_directories(seed_path());  // not a file: the system cannot read it
  auto r = Wallet::restore_from_phrase(datadir, Network::Mainnet, SEED,
                                       WalletKeys::from_seed(seed_of(2)).to_mnemonic(), 0);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().message().find(" already exists \u2014 refusing"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(seed_path()));
  EXPECT_FALSE(fs::exists(datadir / "mobile.seed.unreadable"));
}

// The array form gives outputs then scanned_to; history and birth height default to empty and 0.
TEST_F(OpenTest, StateArrayFormOpens) {
  put(state_path(), "[[], 7]");
  auto w = Wallet::open(datadir, Network::Mainnet, SEED);
  ASSERT_TRUE(w.ok());
  EXPECT_TRUE(w->outputs.empty());
  EXPECT_EQ(w->scanned_to, 7u);
  EXPECT_TRUE(w->history.empty());
  EXPECT_EQ(w->birth_height, 0u);
}

// Devnet matches make_output's default network, so the scanned output carries this wallet's chain
// identifier.
TEST_F(OpenTest, StateThatIsNotUtf8OpensEmptyLikeAnyUnreadableState) {
  // A synced wallet, one byte of whose memo is then no longer UTF-8.
  auto synced = Wallet::open(datadir, Network::Devnet, SEED);
  ASSERT_TRUE(synced.ok());
  const auto paid = make_output(synced->address(), 5000, "rent");
  const ScanEntry entries[] = {entry_for(paid, 3)};
  ASSERT_EQ(*synced->ingest_scan_page(entries, {}, 3), 1u);
  std::string spoiled = content(state_path());
  const std::size_t memo = spoiled.find("\"rent\"");
  ASSERT_NE(memo, std::string::npos);
  // The memo's second character becomes the byte 0xFF, so is_utf8 fails and load_state takes the
  // unreadable path, as for any other unreadable state.
  spoiled[memo + 2] = '\xFF';
  put(state_path(), spoiled);

  // The seed is intact: the wallet opens, as with any state it cannot read.
  auto w = Wallet::open(datadir, Network::Devnet, SEED);
  ASSERT_TRUE(w.ok()) << w.error().message();
  EXPECT_EQ(w->keys.seed, synced->keys.seed);
  EXPECT_TRUE(w->outputs.empty());
  EXPECT_TRUE(w->history.empty());
  EXPECT_EQ(w->scan_from(), 0u);
  EXPECT_EQ(content(state_path()), spoiled);

  // The first save keeps what it replaces.
  ASSERT_TRUE(w->ingest_scan_page(entries, {}, 3).ok());
  EXPECT_EQ(content(datadir / "mobile.seed.outputs.json.unreadable"), spoiled);
  EXPECT_EQ(read_state_document(content(state_path()))->outputs.size(), 1u);
}

// A state with an unknown key, an output without is_coinbase and a send without a height: reading
// accepts it, and saving writes the layout anew, dropping the unknown key, adding is_coinbase
// false and writing the missing height as null.
TEST_F(OpenTest, SavingNormalisesWhatWasRead) {
  const std::string zeros = "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]";
  put(state_path(),
      "{\"extra\": {\"a\": 1}, \"outputs\": [{\"commit\": " + zeros +
          R"(, "value": 5, "blind_hex": "", "key_offset_hex": "", "memo": "", "height": 2,)"
          R"( "spent": false}], "scanned_to": 3, "history": [{"direction": "sent", "amount": 1,)"
          R"( "fee": 2, "memo": "", "txid": "t", "timestamp": 0}]})");
  auto w = Wallet::open(datadir, Network::Mainnet, SEED);
  ASSERT_TRUE(w.ok());
  ASSERT_EQ(w->outputs.size(), 1u);
  EXPECT_FALSE(w->outputs[0].is_coinbase);
  ASSERT_TRUE(w->save().ok());
  const std::string saved = content(state_path());
  EXPECT_EQ(saved.find("extra"), std::string::npos);
  EXPECT_NE(saved.find("      \"is_coinbase\": false\n"), std::string::npos);
  EXPECT_NE(saved.find("      \"height\": null,\n"), std::string::npos);

  auto reopened = Wallet::open(datadir, Network::Mainnet, SEED);
  ASSERT_TRUE(reopened.ok());
  ASSERT_EQ(reopened->history.size(), 1u);
  // A history entry without a height reads back as a pending send and shows up in pending_sends.
  EXPECT_TRUE(reopened->history[0].is_pending_send());
  EXPECT_EQ(reopened->pending_sends().size(), 1u);
}

TEST_F(OpenTest, TemporaryStateFileIsPrivateWhateverWasLeftThere) {
  auto w = Wallet::open(datadir, Network::Mainnet, SEED);
  ASSERT_TRUE(w.ok());
  // A leftover readable by all; the rename then fails, so the file stays to be looked at.
  put(tmp_path(), "old");
  fs::permissions(tmp_path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::others_read);
  fs::remove(state_path());
  fs::create_directories(state_path() / "blocker");
  ASSERT_FALSE(w->save().ok());
  EXPECT_EQ(content(tmp_path()), NEW_STATE_AT_0);
  EXPECT_EQ(mode_of(tmp_path()), 0600u);
  fs::remove_all(state_path());

  // A link there is replaced, never written through.
  fs::remove(tmp_path());
  put(root / "victim", "keep");
  // The temporary path is a link to another file; the save must replace the link rather than write
  // through it, so the target keeps its text.
  fs::create_symlink(root / "victim", tmp_path());
  ASSERT_TRUE(w->save().ok());
  EXPECT_EQ(content(root / "victim"), "keep");
  EXPECT_EQ(content(state_path()), NEW_STATE_AT_0);
}

TEST_F(OpenTest, FailedSaveKeepsTheFileAndTheChange) {
  auto w = Wallet::open(datadir, Network::Mainnet, SEED);
  ASSERT_TRUE(w.ok());
  // The temporary path is a directory, so write_file_synced fails with EISDIR before the rename;
  // the state file keeps the old text while the in-memory 99 survives for the retry.
  fs::create_directory(tmp_path());  // the temporary file cannot be written
  w->scanned_to = 99;
  auto saved = w->save();
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().message(), "Is a directory (os error 21)");
  EXPECT_EQ(content(state_path()), NEW_STATE_AT_0);
  EXPECT_EQ(w->scanned_to, 99u);

  fs::remove(tmp_path());
  ASSERT_TRUE(w->save().ok());
  EXPECT_EQ(read_state_document(content(state_path()))->scanned_to, 99u);
}

TEST_F(OpenTest, SeedFileOutlivesAFailedFirstSave) {
  // The seed file is written before the first save, which fails on the directory at the temporary
  // path; the seed stays, so the next opens read it instead of generating another.
  fs::create_directories(tmp_path());
  auto first = Wallet::open(datadir, Network::Mainnet, SEED);
  ASSERT_FALSE(first.ok());
  EXPECT_EQ(first.error().message(), "Is a directory (os error 21)");
  ASSERT_TRUE(fs::exists(seed_path()));

  fs::remove(tmp_path());
  auto w = Wallet::open(datadir, Network::Mainnet, SEED);
  ASSERT_TRUE(w.ok());
  auto again = Wallet::open(datadir, Network::Mainnet, SEED);
  EXPECT_EQ(again->keys.seed, w->keys.seed);
}

TEST_F(OpenTest, ACrashWhileTheSeedIsWrittenBlocksNothing) {
  using quillmere::storage::SecretFileStep;
  const WalletKeys keys = WalletKeys::from_seed(seed_of(8));
  // killed_at ends the call at each step of writing a secret file, for create and for restore. A
  // seed file left behind must be whole: it opens, create keeps it and restore refuses it. Without
  // one, the leftovers must not block restore or create.
  for (const SecretFileStep step : {SecretFileStep::CreateTemporary, SecretFileStep::Write,
                                    SecretFileStep::SyncFile, SecretFileStep::Link,
                                    SecretFileStep::SyncDirectory, SecretFileStep::RemoveTemporary}) {
    for (const bool restoring : {false, true}) {
      const std::string name = std::to_string(static_cast<int>(step)) + (restoring ? " restore" : " create");
      fs::remove_all(datadir);
      ASSERT_TRUE(quillmere::storage::testing::killed_at(step, [&] {
        if (restoring) {
          (void)Wallet::restore_from_phrase(datadir, Network::Mainnet, SEED, keys.to_mnemonic(), 5);
        } else {
          (void)Wallet::create_at_height(datadir, Network::Mainnet, SEED, 5);
        }
      })) << name;

      if (fs::exists(seed_path())) {
        // A whole seed file: it opens, and restore leaves it alone.
        auto opened = Wallet::open(datadir, Network::Mainnet, SEED);
        ASSERT_TRUE(opened.ok()) << name << ": " << opened.error().message();
        if (restoring) {
          EXPECT_EQ(opened->keys.seed, keys.seed) << name;
        }
        auto created = Wallet::create_at_height(datadir, Network::Mainnet, SEED, 9);
        ASSERT_TRUE(created.ok()) << name;
        EXPECT_EQ(created->keys.seed, opened->keys.seed) << name;
        const bool is_phrase_seed = opened->keys.seed == keys.seed;
        auto restored = Wallet::restore_from_phrase(datadir, Network::Mainnet, SEED, keys.to_mnemonic(), 5);
        EXPECT_FALSE(restored.ok()) << name;
        // The seed on disk is the phrase's seed exactly when the killed call was the restore.
        EXPECT_TRUE(restoring ? is_phrase_seed : !is_phrase_seed) << name;
      } else {
        // No seed file: whatever the dead writer left blocks neither restore nor create.
        auto restored = Wallet::restore_from_phrase(datadir, Network::Mainnet, SEED, keys.to_mnemonic(), 5);
        ASSERT_TRUE(restored.ok()) << name << ": " << restored.error().message();
        EXPECT_EQ(restored->keys.seed, keys.seed) << name;
        // Both files go so that create writes a fresh seed rather than reading the restored one.
        fs::remove(seed_path());
        fs::remove(state_path());
        ASSERT_TRUE(Wallet::create_at_height(datadir, Network::Mainnet, SEED, 9).ok()) << name;
        ASSERT_TRUE(Wallet::open(datadir, Network::Mainnet, SEED).ok()) << name;
      }
    }
  }
}

// A NUL in the data directory or the seed name must fail with EINVAL and never reach the file the
// name would be cut at. For the seed name, has_nul rejects it before any seed file is written.
TEST_F(OpenTest, PathsWithANulFailAsInvalid) {
  put(root / "victim", "x");
  const fs::path with_nul(root.string() + "/victim" + std::string(1, '\0') + "/data");
  auto opened = Wallet::open(with_nul, Network::Mainnet, SEED);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().message(), "Invalid argument (os error 22)");
  // The explicit length 13 keeps the NUL and the character after it in the name.
  auto created = Wallet::create_at_height(datadir, Network::Mainnet, std::string("mobile.seed\0x", 13), 0);
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error().message(), "Invalid argument (os error 22)");
  EXPECT_EQ(content(root / "victim"), "x");
  EXPECT_FALSE(fs::exists(datadir / "mobile.seed"));
}

// The data directory's parent is a regular file, so create_dir_all fails with ENOTDIR before any
// other step.
TEST_F(OpenTest, DataDirectoryThatCannotBeMade) {
  put(root / "file", "x");
  auto w = Wallet::open(root / "file" / "data", Network::Mainnet, SEED);
  ASSERT_FALSE(w.ok());
  EXPECT_EQ(w.error().message(), "Not a directory (os error 20)");
}

// The per-network chain identifiers, which make_output also passes as the chain identifier bytes.
TEST(NetworkTest, ChainIdentifiers) {
  EXPECT_EQ(chain_id(Network::Mainnet), "quillmere:mainnet:v8");
  EXPECT_EQ(chain_id(Network::Testnet), "quillmere:testnet:v8");
  EXPECT_EQ(chain_id(Network::Devnet), "quillmere:devnet:v8");
}
