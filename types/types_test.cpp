#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "types/amount.hpp"
#include "types/bytes.hpp"
#include "types/hash256.hpp"

using namespace quillmere::types;

TEST(Amount, DecimalString) {
  const struct {
    std::uint64_t motes;
    const char* text;
  } cases[] = {
      {0, "0.00000000"},
      {1, "0.00000001"},
      {100'000'000, "1.00000000"},
      {123'456'789'012, "1234.56789012"},
      {std::numeric_limits<std::uint64_t>::max(), "184467440737.09551615"},
  };
  for (const auto& c : cases) EXPECT_EQ(Amount(c.motes).decimal_string(), c.text) << c.motes;
}

TEST(Amount, DisplayForm) {
  EXPECT_EQ(Amount(0).display_string(), "0.00000000 QUILM");
  std::ostringstream os;
  os << Amount(100'000);
  EXPECT_EQ(os.str(), "0.00100000 QUILM");
}

TEST(Hash256, ToHexIsLowercaseByteZeroFirst) {
  Hash256 h;
  h.bytes[0] = 0xAB;
  h.bytes[31] = 0x0F;
  EXPECT_EQ(h.to_hex(), "ab" + std::string(60, '0') + "0f");
}

TEST(Hex, DecodeAcceptsBothCasesAndRejectsJunk) {
  EXPECT_EQ(from_hex("00fFaB"), (Bytes{0x00, 0xff, 0xab}));
  EXPECT_FALSE(from_hex("abc"));
  EXPECT_FALSE(from_hex("zz"));
  EXPECT_FALSE(from_hex(" 0"));
  EXPECT_EQ(from_hex(""), Bytes{});
  EXPECT_FALSE(from_hex_fixed<2>("00"));
  EXPECT_TRUE(from_hex_fixed<1>("00"));
}

TEST(Hex, DigitValuesForEveryByte) {
  for (int c = 0; c < 256; ++c) {
    int expected = -1;
    if (c >= '0' && c <= '9') expected = c - '0';
    if (c >= 'a' && c <= 'f') expected = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') expected = c - 'A' + 10;
    EXPECT_EQ(hex_digit_value(static_cast<char>(c)), expected) << c;
  }
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  const std::string text = to_hex(all);
  EXPECT_EQ(text.substr(0, 6), "000102");
  EXPECT_EQ(text.substr(text.size() - 4), "feff");
  EXPECT_EQ(from_hex(text), all);
}
