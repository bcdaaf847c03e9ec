#include "quillmere-crypto/unicode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillmere::crypto::unicode;

TEST(Unicode, WhiteSpaceIsExactlyTheWhiteSpaceProperty) {
  const char32_t yes[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,  0x1680,
                          0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  // Neighbours and look-alikes: separators without the property, format characters.
  const char32_t no[] = {0x08,   0x0E,   0x1C,   0x1F,   0x21,   0x84, 0x86,   0x180E,
                         0x200B, 0x200C, 0x2060, 0xFEFF, 0x3001, 'a',  0x1FFF, 0x202E};
  for (const char32_t c : yes) EXPECT_TRUE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
  for (const char32_t c : no) EXPECT_FALSE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
}

TEST(Unicode, TrimAndSplit) {
  const struct {
    std::string in, trimmed;
    std::vector<std::string> pieces;
  } cases[] = {
      {"", "", {}},
      {" \t\n", "", {}},
      {"a", "a", {"a"}},
      {"  a b  ", "a b", {"a", "b"}},
      {"\xe3\x80\x80x\xc2\xa0\xc2\xa0y\xe2\x80\xa8", "x\xc2\xa0\xc2\xa0y", {"x", "y"}},
      // Not UTF-8: never white space, and never swallowed with a neighbour.
      {"\xa0 a \xc2", "\xa0 a \xc2", {"\xa0", "a", "\xc2"}},
      {"\xe3\x80 x", "\xe3\x80 x", {"\xe3\x80", "x"}},
      {" \x80\x80\x80\x80", "\x80\x80\x80\x80", {"\x80\x80\x80\x80"}},
      // Overlong encoding of a space.
      {"\xc0\xa0q", "\xc0\xa0q", {"\xc0\xa0q"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_white_space(c.in), c.trimmed) << c.in;
    const auto got = split_white_space(c.in);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.pieces) << c.in;
  }
}

TEST(Unicode, FullLowerCaseMapping) {
  const std::pair<std::string, std::string> cases[] = {
      {"ABC xyz 019", "abc xyz 019"},
      {"@[`{", "@[`{"},  // the neighbours of the letters
      {"\xe2\x84\xaa"
       "EY",
       "key"},                                                   // U+212A KELVIN SIGN
      {"\xc4\xb0", "i\xcc\x87"},                                 // U+0130: two code points
      {"\xc3\x80\xc3\x9e\xc3\x97", "\xc3\xa0\xc3\xbe\xc3\x97"},  // U+00C0, U+00DE; U+00D7 stays
      {"\xc4\x80\xc4\x81\xc4\x82", "\xc4\x81\xc4\x81\xc4\x83"},  // alternating pairs
      {"\xc5\xb8", "\xc3\xbf"},                                  // U+0178 -> U+00FF
      {"\xe2\x84\xa6\xe2\x84\xab", "\xcf\x89\xc3\xa5"},          // OHM, ANGSTROM SIGN
      {"\xc8\xba", "\xe2\xb1\xa5"},                              // U+023A grows to three bytes
      {"\xf0\x90\x90\x80", "\xf0\x90\x90\xa8"},                  // DESERET CAPITAL LONG I
      {"\xc3\x9f", "\xc3\x9f"},                                  // sharp s has no lower-case change
      {"\xff"
       "A\x80\xe2\x84",
       "\xff"
       "a\x80\xe2\x84"},  // invalid bytes pass through
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(to_lower(in), want) << in;
}

TEST(Unicode, FinalSigma) {
  const std::string S = "\xce\xa3", medial = "\xcf\x83", final = "\xcf\x82";
  const std::pair<std::string, std::string> cases[] = {
      {S, medial},  // no cased letter before
      {"A" + S, "a" + final},
      {"A" + S + "B", "a" + medial + "b"},
      {"A" + S + " B", "a" + final + " b"},
      {"A'" + S, "a'" + final},  // apostrophe is case-ignorable
      {"A" + S + "'B", "a" + medial + "'b"},
      {"A" + S + "'", "a" + final + "'"},
      {"1" + S, "1" + medial},  // a digit is not cased
      {S + S, medial + final},
      {"\xce\x8c" + S + "\xce\x9f" + S, "\xcf\x8c" + medial + "\xce\xbf" + final},  // ΌΣΟΣ -> όσος
      {"\x80" + S, "\x80" + medial},  // an invalid byte is not cased
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(to_lower(in), want) << in;
}
