#pragma once

// The output kept in testdata/stealth_output.txt: one that the stealth code made once, for the
// wallet of a fixed seed, stored whole with the 64 random bytes its ephemeral secret came from.
// Every later build must still find it, open it to the same value, blind, key offset and memo,
// and make the same output again from those bytes; otherwise a wallet built from it would lose
// sight of coins that earlier builds received. Test code only.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "quillmere-crypto/keys.hpp"
#include "quillmere-crypto/stealth.hpp"
#include "types/bytes.hpp"

namespace quillmere::crypto::testing {

struct StealthFixture {
  Bytes32 seed{};                                   // of the receiving wallet
  std::string chain;                                // the chain identifier the range proof is bound to
  std::array<std::uint8_t, 64> ephemeral_random{};  // reduced to the ephemeral secret r
  std::uint64_t value = 0;
  types::Bytes memo;  // as given, and as the scan gives it back
  Output output;      // as made, range proof and signature included
  Bytes32 blind{};
  Bytes32 key_offset{};
};

// Reads the stored fixture; a missing or malformed field fails the calling test.
inline std::optional<StealthFixture> read_stealth_fixture() {
  std::ifstream in(std::string(QM_SOURCE_DIR) + "/quillmere-crypto/testdata/stealth_output.txt");
  if (!in) {
    ADD_FAILURE() << "quillmere-crypto/testdata/stealth_output.txt cannot be read";
    return std::nullopt;
  }
  std::map<std::string, std::string> fields;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.front() == '#') continue;
    std::istringstream words(line);
    std::string name, value;
    words >> name >> value;
    fields[name] = value;
  }
  bool ok = true;
  auto bytes = [&](const char* name) {
    auto v = types::from_hex(fields[name]);
    if (!v) {
      ADD_FAILURE() << "fixture field " << name << " is missing or not hexadecimal";
      ok = false;
    }
    return v.value_or(types::Bytes{});
  };
  auto fixed = [&]<std::size_t N>(const char* name, std::array<std::uint8_t, N>& out) {
    const types::Bytes v = bytes(name);
    if (v.size() != N) {
      ADD_FAILURE() << "fixture field " << name << " is not " << N << " bytes";
      ok = false;
      return;
    }
    std::copy(v.begin(), v.end(), out.begin());
  };

  StealthFixture f;
  fixed("seed", f.seed);
  f.chain = fields["chain"];
  fixed("ephemeral_random", f.ephemeral_random);
  f.value = std::stoull(fields.count("value") ? fields["value"] : "0");
  f.memo = bytes("memo");
  const types::Bytes features = bytes("features");
  f.output.features = !features.empty() && features[0] == 1 ? Features::Coinbase : Features::Plain;
  fixed("commit", f.output.commit);
  f.output.range_proof = bytes("range_proof");
  fixed("ephemeral_pk", f.output.ephemeral_pk);
  fixed("output_pk", f.output.output_pk);
  std::array<std::uint8_t, 1> tag{};
  fixed("view_tag", tag);
  f.output.view_tag = tag[0];
  f.output.payload = bytes("payload");
  fixed("sender_sig_r", f.output.sender_sig.r);
  fixed("sender_sig_s", f.output.sender_sig.s);
  fixed("blind", f.blind);
  fixed("key_offset", f.key_offset);
  if (!ok) return std::nullopt;
  return f;
}

}  // namespace quillmere::crypto::testing
