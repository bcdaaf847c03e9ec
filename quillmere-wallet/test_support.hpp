#pragma once

// Fixtures shared by the wallet engine's tests.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "quillmere-crypto/keys.hpp"
#include "quillmere-crypto/stealth.hpp"
#include "quillmere-wallet/network.hpp"
#include "quillmere-wallet/scan.hpp"
#include "types/bytes.hpp"

namespace quillmere::wallet::testing {

// A fresh data directory under a temporary root, with the default key store
// pointed into the same root so no test touches the user's configuration.
struct WalletDirTest : ::testing::Test {
  std::filesystem::path root;
  std::filesystem::path datadir;

  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qm-wallet-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    datadir = root / "data";
    use_key_store();
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  // Points the default key store at `name` under the root: another name is another device.
  void use_key_store(const std::filesystem::path& name = "keystore") const {
    ::setenv("QUILLMERE_KEYSTORE_DIR", (root / name).c_str(), 1);
  }

  std::filesystem::path seed_path() const { return datadir / "mobile.seed"; }
  std::filesystem::path state_path() const { return datadir / "mobile.seed.outputs.json"; }
  std::filesystem::path tmp_path() const { return datadir / "mobile.seed.outputs.json.tmp"; }

  static std::string content(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void put(const std::filesystem::path& p, std::string_view text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  static unsigned mode_of(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
  }
};

// A seed whose bytes differ from those of other tags.
inline types::Bytes32 seed_of(std::uint8_t tag) {
  types::Bytes32 s;
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint8_t>(tag * 31 + i);
  return s;
}

// An output for `to`, made the way a sender or a miner makes it.
inline crypto::Output make_output(const crypto::Address& to, std::uint64_t value, std::string_view memo = "",
                                  crypto::Features features = crypto::Features::Plain,
                                  Network network = Network::Devnet) {
  auto made = crypto::stealth::create_output_with_features(to, value, types::as_bytes(memo),
                                                           types::as_bytes(chain_id(network)), features);
  if (!made) std::abort();
  return made->output;
}

// The scan-page entry through which the node reports an output.
inline ScanEntry entry_for(const crypto::Output& o, std::uint64_t height, std::uint64_t timestamp = 0,
                           bool coinbase = false) {
  ScanEntry e;
  e.height = height;
  e.timestamp = timestamp;
  e.commit = types::to_hex(o.commit);
  e.ephemeral_pk = types::to_hex(o.ephemeral_pk);
  e.output_pk = types::to_hex(o.output_pk);
  e.view_tag = o.view_tag;
  e.payload = types::to_hex(o.payload);
  e.coinbase = coinbase;
  return e;
}

}  // namespace quillmere::wallet::testing
