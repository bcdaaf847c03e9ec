#include "quillmere-crypto/keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "quillmere-crypto/hash.hpp"
#include "types/bytes.hpp"

using namespace quillmere::crypto;
using quillmere::types::Bytes;
using quillmere::types::to_hex;

namespace {

Bytes32 seed_of(std::uint8_t fill) {
  Bytes32 s;
  s.fill(fill);
  return s;
}

// A wallet address text and its parts, for the decoding tables below.
struct AddressFixture : ::testing::Test {
  WalletKeys keys = WalletKeys::from_seed(seed_of(0x42));
  Address addr = keys.address();
  std::string text = addr.encode();

  // An address text over any 64 bytes, with the checksum they call for.
  static std::string text_for(const Bytes& keys64) {
    const auto sum = hash_multi("quillmere:addr:checksum:v2", {ByteView(keys64)});
    return "qm1" + to_hex(keys64) + to_hex(ByteView(sum.data(), 4));
  }
};

}  // namespace

TEST(CryptoError, DisplayTexts) {
  const std::vector<std::pair<CryptoError, std::string>> cases = {
      {CryptoError::EncryptionFailed, "encryption failed"},
      {CryptoError::DecryptionFailed, "decryption failed"},
      {CryptoError::MalformedAddress, "malformed address"},
      {CryptoError::ChecksumMismatch, "address checksum mismatch \xe2\x80\x94 check for a typo"},
      {CryptoError::MalformedViewKey, "malformed view key"},
      {CryptoError::CommitmentMismatch, "commitment does not open to the stated value"},
  };
  for (const auto& [e, text] : cases) EXPECT_EQ(to_string(e), text);
  EXPECT_EQ(to_string(CryptoError::ChecksumMismatch).size(), 46u);
  EXPECT_EQ(static_cast<int>(CryptoError::CommitmentMismatch), 5);
}

TEST(WalletKeys, DerivesBothSecretsFromTheSeedWithTheirOwnLabels) {
  const Bytes32 seed = seed_of(7);
  const auto keys = WalletKeys::from_seed(seed);
  EXPECT_EQ(keys.seed, seed);
  EXPECT_EQ(keys.scan_secret, hash_to_scalar("quillmere:derive:scan:v2", {ByteView(seed)}));
  EXPECT_EQ(keys.spend_secret, hash_to_scalar("quillmere:derive:spend:v2", {ByteView(seed)}));

  const auto addr = keys.address();
  EXPECT_EQ(addr.scan_pk, Point::mul_base(keys.scan_secret).compress());
  EXPECT_EQ(addr.spend_pk, Point::mul_base(keys.spend_secret).compress());
  const auto view = keys.view_key();
  EXPECT_EQ(view.scan_secret, keys.scan_secret);
  EXPECT_EQ(view.spend_pk, addr.spend_pk);
}

TEST(WalletKeys, SameSeedSameTextsAndTheTextsShareSpendKey) {
  const auto a = WalletKeys::from_seed(seed_of(9));
  const auto b = WalletKeys::from_seed(seed_of(9));
  const std::string addr = a.address().encode();
  const std::string view = a.view_key().encode();
  EXPECT_EQ(addr, b.address().encode());
  EXPECT_EQ(view, b.view_key().encode());
  EXPECT_NE(addr, WalletKeys::from_seed(seed_of(10)).address().encode());

  ASSERT_EQ(addr.size(), 139u);
  ASSERT_EQ(view.size(), 135u);
  EXPECT_EQ(addr.substr(0, 3), "qm1");
  EXPECT_EQ(view.substr(0, 7), "qmview1");
  EXPECT_EQ(view.substr(7, 64), to_hex(a.scan_secret.to_bytes()));
  EXPECT_EQ(view.substr(135 - 64), addr.substr(67, 64));
  EXPECT_EQ(addr.substr(3, 128), to_hex(a.address().scan_pk) + to_hex(a.address().spend_pk));
  for (const auto& t : {addr, view}) {
    EXPECT_TRUE(std::none_of(t.begin(), t.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) << t;
  }
}

TEST(WalletKeys, GenerateGivesFreshSeeds) {
  const auto a = WalletKeys::generate();
  const auto b = WalletKeys::generate();
  EXPECT_NE(a.seed, b.seed);
  EXPECT_EQ(a.scan_secret, WalletKeys::from_seed(a.seed).scan_secret);
}

TEST(WalletKeys, DropWipesSeedAndBothSecrets) {
  alignas(WalletKeys) unsigned char storage[sizeof(WalletKeys)];
  auto* keys = new (storage) WalletKeys(WalletKeys::from_seed(seed_of(0x5a)));
  ASSERT_FALSE(keys->scan_secret.is_zero());
  keys->~WalletKeys();
  EXPECT_TRUE(std::all_of(std::begin(storage), std::end(storage), [](unsigned char c) { return c == 0; }));
}

TEST(WalletKeys, CopiesAreIndependentValues) {
  const auto original = WalletKeys::from_seed(seed_of(3));
  {
    const WalletKeys copy = original;  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(copy.seed, original.seed);
  }
  EXPECT_EQ(original.seed, seed_of(3));
  EXPECT_EQ(original.scan_secret, WalletKeys::from_seed(seed_of(3)).scan_secret);
}

TEST(ViewKey, DropWipesTheSecretAndKeepsThePublicKey) {
  const auto keys = WalletKeys::from_seed(seed_of(0x11));
  alignas(ViewKey) unsigned char storage[sizeof(ViewKey)];
  auto* view = new (storage) ViewKey(keys.view_key());
  const Bytes32 spend_pk = view->spend_pk;
  view->~ViewKey();
  const auto* secret = reinterpret_cast<const unsigned char*>(storage) + offsetof(ViewKey, scan_secret);
  EXPECT_TRUE(std::all_of(secret, secret + 32, [](unsigned char c) { return c == 0; }));
  EXPECT_TRUE(std::equal(spend_pk.begin(), spend_pk.end(),
                         reinterpret_cast<const unsigned char*>(storage) + offsetof(ViewKey, spend_pk)));
}

TEST_F(AddressFixture, DecodesItsOwnTextWithSurroundingWhiteSpace) {
  const std::vector<std::pair<std::string, std::string>> around = {
      {"", ""},
      {"  ", "\n"},
      {"\t", "\r\n"},
      {"\xe3\x80\x80", "\xe3\x80\x80"},                          // U+3000 ideographic space
      {"\xc2\xa0", "\xc2\xa0"},                                  // U+00A0 no-break space
      {"\xc2\x85\xe2\x80\xa8", "\xe2\x80\xa9\x0b"},              // U+0085, U+2028 / U+2029, VT
      {"\xe1\x9a\x80\xe2\x80\x8a", "\xe2\x81\x9f\xe2\x80\xaf"},  // U+1680, U+200A / U+205F, U+202F
  };
  for (const auto& [pre, post] : around) {
    const auto r = Address::decode(pre + text + post);
    ASSERT_TRUE(r.ok()) << to_hex(quillmere::types::as_bytes(pre));
    EXPECT_EQ(*r, addr);
  }
  for (int i = 0; i < 3; ++i) {
    const auto fresh = WalletKeys::generate().address();
    const auto r = Address::decode(fresh.encode());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, fresh);
  }
}

TEST_F(AddressFixture, MalformedTexts) {
  const std::string upper_prefix = "QM1" + text.substr(3), mixed_prefix = "Qm1" + text.substr(3);
  const std::string inner_space = text.substr(0, 70) + " " + text.substr(70);
  const std::string inner_nbsp = text.substr(0, 70) + "\xc2\xa0" + text.substr(70);
  std::string non_hex = text;
  non_hex[10] = 'g';
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"blank", " \t\n"},
      {"prefix only", "qm1"},
      {"short prefix", "qm"},
      {"upper-case prefix", upper_prefix},
      {"mixed-case prefix", mixed_prefix},
      {"138 characters", text.substr(0, 138)},
      {"140 characters", text + "0"},
      {"141 characters", text + "00"},
      {"137 characters", text.substr(0, 137)},
      {"space inside", inner_space},
      {"no-break space inside", inner_nbsp},
      {"non-hex digit", non_hex},
      {"zero-width space is not white space", "\xe2\x80\x8b" + text},
      {"byte-order mark is not white space", "\xef\xbb\xbf" + text},
      {"view-key text", keys.view_key().encode()},
      {"invalid UTF-8 around", "\xff" + text + "\xe2\x80"},
  };
  for (const auto& [name, t] : cases) {
    const auto r = Address::decode(t);
    ASSERT_FALSE(r.ok()) << name;
    EXPECT_EQ(r.error(), CryptoError::MalformedAddress) << name;
  }
}

TEST_F(AddressFixture, EveryChangedDigitIsAChecksumMismatch) {
  for (std::size_t i = 3; i < text.size(); ++i) {
    std::string t = text;
    t[i] = t[i] == '0' ? '1' : '0';
    const auto r = Address::decode(t);
    ASSERT_FALSE(r.ok()) << i;
    EXPECT_EQ(r.error(), CryptoError::ChecksumMismatch) << i;
  }
}

TEST_F(AddressFixture, LetterCaseOfTheDigitsDoesNotMatter) {
  std::string upper = text;
  std::transform(upper.begin() + 3, upper.end(), upper.begin() + 3,
                 [](char c) { return (c >= 'a' && c <= 'f') ? static_cast<char>(c - 32) : c; });
  ASSERT_NE(upper, text);
  for (const auto& t : {upper, text.substr(0, 3) + upper.substr(3, 1) + text.substr(4)}) {
    const auto r = Address::decode(t);
    ASSERT_TRUE(r.ok()) << t;
    EXPECT_EQ(*r, addr);
  }
}

TEST_F(AddressFixture, ChecksumValidButNotAGroupElement) {
  Bytes good(addr.scan_pk.begin(), addr.scan_pk.end());
  good.insert(good.end(), addr.spend_pk.begin(), addr.spend_pk.end());

  Bytes bad_scan = good, bad_spend = good, high_bit = good;
  std::fill(bad_scan.begin(), bad_scan.begin() + 32, 0xff);  // not canonical
  std::fill(bad_spend.begin() + 32, bad_spend.end(), 0xff);
  high_bit[31] |= 0x80;  // a second encoding of the same element
  for (const auto& keys64 : {bad_scan, bad_spend, high_bit}) {
    const auto r = Address::decode(text_for(keys64));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), CryptoError::MalformedAddress);
  }
  ASSERT_EQ(text_for(good), text);
}

TEST_F(AddressFixture, AMistypedKeyIsReportedAsATypoNotAsABadKey) {
  // Breaking the key's encoding without fixing the checksum is still a typo.
  std::string t = text;
  t.replace(3, 64, std::string(64, 'f'));
  const auto r = Address::decode(t);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), CryptoError::ChecksumMismatch);
}
