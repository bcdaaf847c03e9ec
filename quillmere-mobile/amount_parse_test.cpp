#include "quillmere-mobile/amount_parse.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace qm = quillmere::mobile;

namespace {

struct Case {
  std::string input;
  std::variant<std::uint64_t, const char*> expected;  // motes, or the error text
};

const Case CASES[] = {
    {"1.5", 150'000'000u},
    {"0,5", 50'000'000u},
    {".5", 50'000'000u},
    {"1.", 100'000'000u},
    {"+1", 100'000'000u},
    {"1.+5", 105'000'000u},
    {" \t2\t ", 200'000'000u},
    {"\xC2\xA0"
     "2"
     "\xE3\x80\x80",
     200'000'000u},
    {"\n2\xE2\x80\xAF", 200'000'000u},
    {"0.00000001", 1u},
    {"184467440737.09551615", UINT64_MAX},
    {".", "amount too small or too large"},
    {"0", "amount too small or too large"},
    {"0.00000000", "amount too small or too large"},
    {"184467440737.09551616", "amount too small or too large"},
    {"184467440738", "amount too small or too large"},
    {"-1", "enter a positive amount"},
    {"", "enter a positive amount"},
    {" \t\xC2\xA0", "enter a positive amount"},
    {" -0.5", "enter a positive amount"},
    {"+", "not a number"},
    {"1,000.5", "not a number"},
    {"abc.123456789", "at most 8 decimal places"},
    {"1e5", "not a number"},
    {"0.000000001", "at most 8 decimal places"},
    {"99999999999999999999", "not a number"},
    // 2^64 and 2^64 + 1 (then times 1000): the whole part overflows only at its
    // last digit, where a wrap-around would read it as 0 and 1.
    {"18446744073709551616.5", "not a number"},
    {"18446744073709551617000", "not a number"},
    {"1.5x", "not a number"},
    {"1..5", "not a number"},
    {"++1", "not a number"},
    {"1 000", "not a number"},
};

}  // namespace

TEST(ParseAmount, Table) {
  for (const Case& c : CASES) {
    SCOPED_TRACE("input: [" + c.input + "]");
    auto r = qm::parse_amount(c.input);
    if (const auto* motes = std::get_if<std::uint64_t>(&c.expected)) {
      ASSERT_TRUE(r.ok()) << r.error().msg;
      EXPECT_EQ(*r, *motes);
    } else {
      ASSERT_FALSE(r.ok()) << *r;
      EXPECT_EQ(r.error().msg, std::get<const char*>(c.expected));
      EXPECT_EQ(r.error().kind, qm::MobileError::Kind::Failed);
    }
  }
}
