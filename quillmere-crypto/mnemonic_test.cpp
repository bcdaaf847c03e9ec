#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "quillmere-crypto/bip39_vectors.hpp"
#include "quillmere-crypto/keys.hpp"
#include "quillmere-crypto/mnemonic_error.hpp"
#include "quillmere-crypto/wordlist.hpp"
#include "types/bytes.hpp"

using namespace quillmere::crypto;
using quillmere::crypto::testing::Bip39Vector;
using quillmere::crypto::testing::kBip39Vectors;
using quillmere::types::from_hex_fixed;
using quillmere::types::to_hex;

namespace {

std::vector<std::string> split(const std::string& phrase) {
  std::istringstream in(phrase);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

std::string join(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

Bytes32 entropy_of(const Bip39Vector& v) {
  const auto e = from_hex_fixed<32>(v.entropy);
  if (!e) ADD_FAILURE() << v.entropy;
  return e.value_or(Bytes32{});
}

std::string error_text(std::string_view phrase) {
  const auto r = WalletKeys::from_mnemonic(phrase);
  return r.ok() ? "(accepted)" : r.error().to_string();
}

const std::string kExile = kBip39Vectors[6].phrase;

}  // namespace

TEST(WordList, IsThePublishedEnglishList) {
  std::ifstream in(std::string(QM_SOURCE_DIR) + "/data/bip39-english.txt", std::ios::binary);
  ASSERT_TRUE(in);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unsigned char digest[32];
  unsigned len = 0;
  ASSERT_EQ(EVP_Digest(file.data(), file.size(), digest, &len, EVP_sha256(), nullptr), 1);
  EXPECT_EQ(to_hex({digest, len}), "2f5eed53a4727b4bf8880d8f3f199efc90e58503646d9ff8eff3a2ed3b24dbda");

  const auto lines = split(file);
  ASSERT_EQ(lines.size(), mnemonic::ENGLISH_WORDS.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(mnemonic::ENGLISH_WORDS[i], lines[i]) << i;
}

TEST(Mnemonic, PublishedVectorsBothWays) {
  for (const auto& v : kBip39Vectors) {
    const auto keys = WalletKeys::from_seed(entropy_of(v));
    EXPECT_EQ(keys.to_mnemonic(), v.phrase);
    const auto back = WalletKeys::from_mnemonic(v.phrase);
    ASSERT_TRUE(back.ok()) << v.phrase << ": " << back.error().to_string();
    EXPECT_EQ(to_hex(back->seed), v.entropy);
    EXPECT_EQ(back->spend_secret, keys.spend_secret);
  }
}

TEST(Mnemonic, RoundTripOfFreshSeeds) {
  for (int i = 0; i < 8; ++i) {
    const auto keys = WalletKeys::generate();
    const std::string phrase = keys.to_mnemonic();
    EXPECT_EQ(split(phrase).size(), 24u);
    const auto back = WalletKeys::from_mnemonic(phrase);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->seed, keys.seed);
  }
}

// Seeds whose first 23 words walk the whole list, so that every word, of every
// length from 3 to 8 letters, is written at some position and read back.
TEST(Mnemonic, EveryListWordIsWrittenWhole) {
  const std::size_t list = mnemonic::ENGLISH_WORDS.size();
  for (std::size_t first = 0; first < list; first += 23) {
    Bytes32 seed{};
    for (std::size_t n = 0; n < 23; ++n) {
      const std::size_t index = (first + n) % list;
      for (std::size_t b = 0; b < 11; ++b) {
        const std::size_t bit = 11 * n + b;
        if ((index >> (10 - b)) & 1u) seed[bit / 8] |= static_cast<std::uint8_t>(0x80u >> (bit % 8));
      }
    }
    const std::string phrase = WalletKeys::from_seed(seed).to_mnemonic();
    const auto words = split(phrase);
    ASSERT_EQ(words.size(), 24u) << phrase;
    EXPECT_EQ(join(words), phrase);  // single spaces, none at either end
    for (std::size_t n = 0; n < 23; ++n) EXPECT_EQ(words[n], mnemonic::ENGLISH_WORDS[(first + n) % list]);
    const auto back = WalletKeys::from_mnemonic(phrase);
    ASSERT_TRUE(back.ok()) << phrase;
    EXPECT_EQ(back->seed, seed);
  }
}

TEST(Mnemonic, SpacingAndLetterCaseAreNormalised) {
  auto words = split(kExile);
  std::string upper = kExile;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string wide_gaps, mixed_space;
  for (std::size_t i = 0; i < words.size(); ++i) {
    wide_gaps += words[i] + "   ";
    // Tabs, line breaks, U+3000 and U+00A0 between words.
    static const char* const kGaps[] = {"\t", "\r\n", "\xe3\x80\x80", "\xc2\xa0", " \n "};
    if (i + 1 < words.size()) mixed_space += words[i] + kGaps[i % 5];
  }
  mixed_space += words.back();
  // U+212A KELVIN SIGN lowercases to an ASCII "k".
  std::string kelvin = kExile;
  kelvin.replace(kelvin.find("ask"), 3, "as\xe2\x84\xaa");
  kelvin.replace(kelvin.find("lucky"), 5, "LUC\xe2\x84\xaaY");

  const std::vector<std::string> variants = {
      upper,
      wide_gaps,
      kExile + "\n",
      "\n\t " + kExile + " \r\n",
      mixed_space,
      kelvin,
      "\xe3\x80\x80" + kExile + "\xe2\x80\xa9",
  };
  const auto want = entropy_of(kBip39Vectors[6]);
  for (const auto& v : variants) {
    const auto r = WalletKeys::from_mnemonic(v);
    ASSERT_TRUE(r.ok()) << v << ": " << r.error().to_string();
    EXPECT_EQ(r->seed, want) << v;
  }
}

TEST(Mnemonic, WrongWordCounts) {
  auto words = split(kExile);
  auto w23 = words, w25 = words;
  w23.pop_back();
  w25.push_back("abandon");
  const std::vector<std::pair<std::string, std::uint64_t>> cases = {
      {join(w23), 23},
      {join(w25), 25},
      {"", 0},
      {" \t\r\n\xe3\x80\x80 ", 0},
      {"legal winner thank year wave sausage worth useful legal winner thank yellow", 12},
      {join(words) + " " + join(words), 48},
  };
  for (const auto& [phrase, n] : cases) {
    const auto r = WalletKeys::from_mnemonic(phrase);
    ASSERT_FALSE(r.ok()) << phrase;
    EXPECT_STREQ(r.error().debug_name(), "WrongLength");
    EXPECT_EQ(r.error().to_string(), "expected 24 words, got " + std::to_string(n));
  }
}

TEST(Mnemonic, UnknownWordsAreNamedByPosition) {
  const auto words = split(kExile);
  const auto with = [&](std::size_t i, const std::string& w) {
    auto copy = words;
    copy[i] = w;
    return join(copy);
  };
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {with(0, "exil"), 0},          {with(23, "topp"), 23},
      {with(5, "jack"), 5},           // "jacket" abbreviated to four letters
      {with(7, "sche"), 7},           // "scheme" likewise
      {with(9, "cousinabandon"), 9},  // longer than any list word
      {with(3, "la\xcc\x88mp"), 3},   // a combining mark is not dropped
      {with(2, "\xff\xfe"), 2},       // bytes that are not UTF-8
      {with(4, "sub\xe2\x80"), 4},    // a truncated sequence
  };
  for (const auto& [phrase, n] : cases) {
    const auto r = WalletKeys::from_mnemonic(phrase);
    ASSERT_FALSE(r.ok()) << phrase;
    EXPECT_STREQ(r.error().debug_name(), "Invalid");
    EXPECT_EQ(r.error().to_string(),
              "invalid recovery phrase: mnemonic contains an unknown word (word " + std::to_string(n) + ")");
  }
  auto two = words;
  two[4] = "nope";
  two[11] = "nada";
  EXPECT_EQ(error_text(join(two)), "invalid recovery phrase: mnemonic contains an unknown word (word 4)");
  // An unknown word is reported before a bad checksum.
  two[0] = "zoo";
  EXPECT_EQ(error_text(join(two)), "invalid recovery phrase: mnemonic contains an unknown word (word 4)");

  // U+0130 lowercases to "i" and a combining dot, which no list word contains.
  std::string dotted = kBip39Vectors[5].phrase;
  dotted.replace(dotted.find(" ice "), 5,
                 " \xc4\xb0"
                 "CE ");
  EXPECT_EQ(error_text(dotted), "invalid recovery phrase: mnemonic contains an unknown word (word 7)");
}

TEST(Mnemonic, ChecksumIsChecked) {
  const std::string kBadChecksum = "invalid recovery phrase: the mnemonic has an invalid checksum";
  auto swapped = split(kExile);
  std::swap(swapped[0], swapped[1]);
  std::string abandon24;
  for (int i = 0; i < 24; ++i) abandon24 += i ? " abandon" : "abandon";
  for (const auto& phrase : {join(swapped), abandon24}) {
    const auto r = WalletKeys::from_mnemonic(phrase);
    ASSERT_FALSE(r.ok()) << phrase;
    EXPECT_STREQ(r.error().debug_name(), "Invalid");
    EXPECT_EQ(r.error().to_string(), kBadChecksum);
  }
}

TEST(Mnemonic, AnyLastWordWithTheRightChecksumIsAccepted) {
  // With 24 words the last one carries 3 entropy bits and the 8 checksum bits, so
  // exactly 8 of the 2048 list words complete any 23 leading words.
  auto words = split(kBip39Vectors[3].phrase);  // 23 x "zoo"
  std::vector<std::string> accepted;
  for (const auto w : mnemonic::ENGLISH_WORDS) {
    words.back() = std::string(w);
    if (WalletKeys::from_mnemonic(join(words)).ok()) accepted.push_back(words.back());
  }
  ASSERT_EQ(accepted.size(), 8u);
  EXPECT_NE(std::find(accepted.begin(), accepted.end(), "vote"), accepted.end());
  for (const auto& w : accepted) {
    words.back() = w;
    const auto keys = WalletKeys::from_mnemonic(join(words));
    EXPECT_EQ(keys->to_mnemonic(), join(words));
  }
}

TEST(MnemonicError, Texts) {
  EXPECT_EQ(MnemonicError::entropy_size(16).to_string(),
            "invalid recovery phrase: phrase carries 16 bytes of entropy, expected 32");
  EXPECT_EQ(MnemonicError::unknown_word(5).to_string(),
            "invalid recovery phrase: mnemonic contains an unknown word (word 5)");
  EXPECT_EQ(MnemonicError(MnemonicError::WrongLength{12}).to_string(), "expected 24 words, got 12");
  EXPECT_STREQ(MnemonicError::invalid_checksum().debug_name(), "Invalid");
}
