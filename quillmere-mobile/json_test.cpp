/*
 * Tests the JSON reader, writer and value type through their public calls, comparing each outcome
 * with an exact expected value, error text or position. Most reader tests call parse on one whole
 * text, while read and read_into are fed by PiecesSource or RunSource from the test helpers, and
 * their outcomes are checked against parse's outcome for the same text. LimitedSink records what a
 * sink with chosen text and name limits is handed, so the tests can see how much of each text and
 * name reached it. The writer tests read their own output back to show that it round-trips.
 */
#include "quillmere-mobile/json.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "quillmere-mobile/test_json_source.hpp"

namespace quillmere::mobile::json {
namespace {

using mobile::testing::PiecesSource;
using mobile::testing::RunSource;

// Flattens an outcome to one comparable string: "<parsed>" for success, else the message with its
// position, so a table can hold both.
std::string error_of(std::string_view text) {
  auto r = parse(text);
  return r ? std::string("<parsed>") : r.error().to_string();
}

TEST(JsonRead, FailuresNameTheCauseAndPlace) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"<html><body>502</body></html>", "expected value at line 1 column 1"},
      {"\n\n x", "expected value at line 3 column 2"},
      {"NaN", "expected value at line 1 column 1"},
      {"+1", "expected value at line 1 column 1"},
      {"'a'", "expected value at line 1 column 1"},
      {"[1,2", "EOF while parsing a list at line 1 column 4"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"[1,\n2,\n]", "trailing comma at line 3 column 1"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[,1]", "expected value at line 1 column 2"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{,}", "key must be a string at line 1 column 2"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"\"\\q\"", "invalid escape at line 1 column 3"},
      {"\"\\u12G4\"", "invalid escape at line 1 column 6"},
      {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
      {"\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\uD800x\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xc3\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 5"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulx", "expected ident at line 1 column 4"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"1e400", "number out of range at line 1 column 5"},
      {"-1e400", "number out of range at line 1 column 6"},
      {"1" + std::string(400, '0'), "number out of range at line 1 column 401"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"{}\f", "trailing characters at line 1 column 3"},
      {"12abc", "trailing characters at line 1 column 3"},
      {"[] []", "trailing characters at line 1 column 4"},
  };
  for (const auto& c : cases) {
    // The input is streamed after the failure so that a failing row names its text.
    EXPECT_EQ(error_of(c.text), c.message) << "input: " << c.text;
  }
}

TEST(JsonRead, NestsAtMost127Deep) {
  // 127 opening brackets are the deepest allowed nesting, matching MAX_DEPTH.
  std::string ok = std::string(127, '[') + std::string(127, ']');
  EXPECT_TRUE(parse(ok).ok());
  std::string objects;
  for (int i = 0; i < 127; ++i) objects += "{\"a\":";
  objects += "1" + std::string(127, '}');
  EXPECT_TRUE(parse(objects).ok());

  // The 128th bracket is the one that breaks the limit, so the error's column is 128.
  EXPECT_EQ(error_of(std::string(128, '[') + std::string(128, ']')),
            "recursion limit exceeded at line 1 column 128");
  // Far deeper input fails the same way instead of exhausting the stack.
  EXPECT_EQ(error_of(std::string(100000, '[')), "recursion limit exceeded at line 1 column 128");
}

TEST(JsonRead, NumberKinds) {
  constexpr auto u64max = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(parse("0")->as_u64(), 0u);
  EXPECT_EQ(parse("500")->as_u64(), 500u);
  // 2^64 - 1 still fits as an unsigned integer. One more, at 324, becomes a double.
  EXPECT_EQ(parse("18446744073709551615")->as_u64(), u64max);
  // Past 64 bits, or with a fraction or exponent: a double, never an unsigned integer.
  for (const char* text : {"18446744073709551616", "5.0", "5e2", "5E2", "0.5", "1e-400"}) {
    auto v = parse(text);
    ASSERT_TRUE(v.ok()) << text;
    EXPECT_FALSE(v->as_u64()) << text;
    EXPECT_TRUE(v->as_double()) << text;
  }
  EXPECT_EQ(parse("18446744073709551616")->as_double(), 18446744073709551616.0);
  EXPECT_EQ(parse("5e2")->as_double(), 500.0);
  EXPECT_EQ(parse("1e-400")->as_double(), 0.0);
  EXPECT_EQ(parse("4e-320")->as_double(), 4e-320);
  EXPECT_EQ(parse("-1")->as_negative_i64(), -1);
  EXPECT_EQ(parse("-9223372036854775808")->as_negative_i64(), std::numeric_limits<std::int64_t>::min());
  // One past the int64 minimum no longer fits a negative integer, so it is held as the double
  // -2^63.
  EXPECT_EQ(parse("-9223372036854775809")->as_double(), -9223372036854775808.0);
  // "-0" has no negative integer form, since zero is held unsigned, so it becomes a double that
  // keeps its sign bit.
  auto minus_zero = parse("-0");
  ASSERT_TRUE(minus_zero->as_double());
  EXPECT_TRUE(std::signbit(*minus_zero->as_double()));
  EXPECT_EQ(parse("-1.25e1")->as_double(), -12.5);
}

TEST(JsonRead, StringsDecodeEscapesAndKeepUtf8) {
  // Each of the two-character escapes decodes to its single byte, and an escaped slash becomes a
  // plain slash.
  EXPECT_EQ(*parse(R"("a\"\\\/\b\f\n\r\t")")->as_string(), "a\"\\/\b\f\n\r\t");
  EXPECT_EQ(*parse(R"("\u00e9\u20AC")")->as_string(), "\xc3\xa9\xe2\x82\xac");
  // A surrogate pair combines into one four-byte UTF-8 character.
  EXPECT_EQ(*parse(R"("\ud83d\ude00")")->as_string(), "\xf0\x9f\x98\x80");
  EXPECT_EQ(*parse("\"\xf0\x9f\x98\x80 \x7f\"")->as_string(), "\xf0\x9f\x98\x80 \x7f");
  EXPECT_EQ(*parse(R"("\u0000")")->as_string(), std::string(1, '\0'));
}

// Long plain runs are scanned many bytes at a time: a quote, an escape or a control
// character must stop the run wherever it falls, and bytes above 0x7F must not.
TEST(JsonRead, LongRunsStopAtEveryPosition) {
  // The escape, the end quote, a two-byte character or a control byte falls at every offset from 0
  // to 39, so each stop is tested at every position within a fast scan.
  for (std::size_t at = 0; at < 40; ++at) {
    const std::string head(at, 'a');
    const std::string tail(40 - at, 'b');
    EXPECT_EQ(*parse("\"" + head + "\\n" + tail + "\"")->as_string(), head + "\n" + tail) << at;
    EXPECT_EQ(*parse("\"" + head + "\"")->as_string(), head) << at;
    EXPECT_EQ(*parse("\"" + head + "\xc3\xa9" + tail + "\"")->as_string(), head + "\xc3\xa9" + tail) << at;
    for (char control : {'\x00', '\x1f'}) {
      // The opening quote is column 1, so a control byte after `at` plain bytes is at column at +
      // 2. For example, at = 0 gives column 2.
      EXPECT_EQ(error_of("\"" + head + std::string(1, control) + tail + "\""),
                "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " +
                    std::to_string(at + 2))
          << at;
    }
  }
}

// The decimal digits of n times 2^a times 5^b.
std::string decimal(std::uint64_t n, int twos, int fives) {
  // Digits are stored least significant first, so a carry can grow the number at the back of the
  // vector.
  std::vector<std::uint64_t> digits;  // least significant first
  for (; n != 0; n /= 10) digits.push_back(n % 10);
  // Multiplies the whole digit list by a small factor in place. For example, decimal(3, 1, 1): 3
  // becomes [6], then 6 × 5 = 30 leaves [0,3], which prints as "30".
  auto times = [&](std::uint64_t k) {
    std::uint64_t carry = 0;
    for (auto& d : digits) {
      carry += d * k;
      d = carry % 10;
      carry /= 10;
    }
    for (; carry != 0; carry /= 10) digits.push_back(carry % 10);
  };
  for (int i = 0; i < twos; ++i) times(2);
  for (int i = 0; i < fives; ++i) times(5);
  std::string s;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) s.push_back(static_cast<char>('0' + *it));
  return s;
}

// A number's value is that of all its digits, however many there are: the reader holds only those
// that decide it, and whether any digit after them is not zero.
TEST(JsonRead, LongNumbersKeepTheValueOfAllTheirDigits) {
  const std::string zeros(1000, '0');
  const std::string tie = "9007199254740993";  // halfway between 2^53 and the next double
  // Halfway between 0 and the smallest double: 2^-1075, 752 significant digits.
  const std::string five_1075 = decimal(1, 0, 1075);
  // 2^-1075 = 5^1075 / 10^1075, so the digits of 5^1075 are padded with zeros to fill 1075 places
  // after the point.
  const std::string underflow_tie = "0." + std::string(1075 - five_1075.size(), '0') + five_1075;
  // Halfway between the largest double and 2^1024.
  const std::string overflow_tie = decimal((std::uint64_t{1} << 54) - 1, 970, 0);
  std::string below_overflow_tie = overflow_tie;
  // The number is an odd multiple of a power of two, so its last digit is even and nonzero, and
  // lowering it needs no borrow. Adding ".999…" afterwards still stays below the tie, so the value
  // rounds down to the largest double.
  below_overflow_tie.back() = static_cast<char>(below_overflow_tie.back() - 1);
  struct Case {
    std::string text;
    std::optional<double> value;  // nothing: "number out of range"
  };
  // The rows move a tie past 1000 digits, or shift it with exponents such as e-1001 and e1016. A
  // single nonzero digit far away must still break the tie upward, and without one the tie goes to
  // the even neighbour. The last rows show that a huge or zero-padded exponent underflows to zero
  // instead of failing.
  const std::vector<Case> cases = {
      {tie + "." + zeros, 9007199254740992.0},  // a tie goes to the even neighbour
      {tie + "." + zeros + "1", 9007199254740994.0},
      {"-" + tie + zeros + "1e-1001", -9007199254740994.0},
      {"0." + zeros + tie + zeros + "1e1016", 9007199254740994.0},
      {"0." + zeros + tie + "e1016", 9007199254740992.0},
      {underflow_tie, 0.0},
      {underflow_tie + zeros + "1", 5e-324},
      {"-" + underflow_tie + zeros + "1", -5e-324},
      {overflow_tie + "." + zeros, std::nullopt},
      {below_overflow_tie + "." + std::string(1000, '9'), std::numeric_limits<double>::max()},
      {"1" + std::string(3000, '2') + "e-2990", 1.2222222222222222e10},
      {"1" + std::string(3000, '2') + "e-2600", std::nullopt},
      {"0." + zeros + "1" + std::string(3000, '7') + "e1000", 0.17777777777777778},
      {"1" + zeros + "e-1000", 1.0},
      {"1" + zeros + "e-1000000000000000000000000", 0.0},
      {"0." + zeros + "1e+0000000000000000000000000000000001", 0.0},
  };
  for (const auto& c : cases) {
    auto v = parse(c.text);
    // Reading every digit at once agrees.
    double whole = 0;
    // from_chars reads every digit as the reference. Where it succeeds, the reader's value must
    // equal it bit for bit.
    const auto r = std::from_chars(c.text.data(), c.text.data() + c.text.size(), whole);
    if (!c.value) {
      EXPECT_EQ(r.ec, std::errc::result_out_of_range) << c.text.substr(0, 40);
      ASSERT_FALSE(v.ok()) << c.text.substr(0, 40);
      EXPECT_EQ(v.error().message, "number out of range");
      // The out-of-range error is placed after the last character, so its column equals the text's
      // length.
      EXPECT_EQ(v.error().column, c.text.size());
      continue;
    }
    ASSERT_TRUE(v.ok()) << c.text.substr(0, 40) << ": " << v.error().to_string();
    ASSERT_TRUE(v->as_double()) << c.text.substr(0, 40);
    EXPECT_EQ(*v->as_double(), *c.value) << c.text.substr(0, 40);
    // The sign must survive even when the result rounds to zero or to the smallest subnormal.
    EXPECT_EQ(std::signbit(*v->as_double()), c.text[0] == '-') << c.text.substr(0, 40);
    if (r.ec == std::errc()) {
      EXPECT_EQ(*v->as_double(), whole) << c.text.substr(0, 40);
    }
  }
}

// Keeps texts and names as far as its limits allow, and notes how each arrived.
struct LimitedSink final : Sink {
  // These are the sink's text and name limits. Both start at 0, where any nonempty text arrives as
  // an empty cut.
  std::size_t texts = 0, names = 0;
  std::vector<std::string> whole, cut, members;
  std::size_t text_limit() const override { return texts; }
  void text(std::string& s) override { whole.push_back(s); }
  void cut_text(std::string& s) override { cut.push_back(s); }
  // Handing back itself lets the nested elements and members report into the same vectors.
  Sink& element() override { return *this; }
  std::size_t name_limit() const override { return names; }
  Sink& member(std::string_view key) override {
    members.emplace_back(key);
    return *this;
  }
};

// A sink gets a text whole when it can use all of it, else its start; either way the whole text
// is read and checked, with the failures and places of a text read whole.
TEST(JsonRead, TextsAndNamesAreHeldOnlyAsFarAsTheSinkUsesThem) {
  const std::vector<std::string> texts = {R"("")", R"("abcdef")", R"("a\u00e9b")", R"("\ud83d\ude00xy")",
                                          "\"a\xc3\xa9\\n\""};
  for (const auto& text : texts) {
    const std::string decoded = *parse(text)->as_string();
    for (std::size_t limit :
         {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{100}}) {
      for (std::size_t step : {std::size_t{1}, std::size_t{64}}) {
        LimitedSink sink;
        sink.texts = limit;
        PiecesSource src(text, step);
        ASSERT_TRUE(read_into(src, sink).ok()) << text;
        // A text exactly as long as the limit still arrives whole. For example, "" with limit 0
        // goes to whole, not to cut.
        if (decoded.size() <= limit) {
          EXPECT_EQ(sink.whole, std::vector<std::string>{decoded}) << text << " " << limit;
          EXPECT_TRUE(sink.cut.empty());
        } else {
          EXPECT_EQ(sink.cut, std::vector<std::string>{decoded.substr(0, limit)}) << text << " " << limit;
          EXPECT_TRUE(sink.whole.empty());
        }
      }
    }
  }
  // Each text fails after the first two bytes, beyond what the sink keeps. The last one fails
  // inside a member name that is longer than names allows.
  for (const std::string bad : {"\"abcdef\xff\"", "\"abcdef\xc3\"", "\"abcdef\x01\"", "\"abcdef\\q\"",
                                "\"abcdef\\ud800\"", "\"abcdef", "{\"abcdef\xed\xa0\x80\":1}"}) {
    LimitedSink sink;
    sink.texts = 2;
    sink.names = 2;
    PiecesSource src(bad, 3);
    auto r = read_into(src, sink);
    ASSERT_FALSE(r.ok()) << bad;
    // Even though the failing part is not held, the message, line and column must equal those from
    // parse of the whole text.
    EXPECT_EQ(r.error(), parse(bad).error()) << bad;
  }

  // A name longer than any the sink knows reaches it not at all, nor does its value.
  const std::string doc = R"({"ab":1,"abcdef":{"x":2},"a\u00e9":3})";
  LimitedSink three;
  three.names = 3;
  PiecesSource src(doc, 5);
  ASSERT_TRUE(read_into(src, three).ok());
  EXPECT_EQ(three.members, (std::vector<std::string>{"ab", "a\xc3\xa9"}));
  LimitedSink six;
  six.names = 6;
  PiecesSource src6(doc, 5);
  ASSERT_TRUE(read_into(src6, six).ok());
  EXPECT_EQ(six.members, (std::vector<std::string>{"ab", "abcdef", "x", "a\xc3\xa9"}));

  // What a tree gives back is delivered within the same limits.
  LimitedSink replayed;
  replayed.texts = 2;
  replayed.names = 3;
  // In key order "ab" comes before "abcd". "abcd" is over the name limit, so "xyz" is never
  // delivered. "abc" is cut to "ab", and "q" fits whole.
  replay(*parse(R"({"abcd":"xyz","ab":["abc","q"]})"), replayed);
  EXPECT_EQ(replayed.members, std::vector<std::string>{"ab"});
  EXPECT_EQ(replayed.cut, std::vector<std::string>{"ab"});
  EXPECT_EQ(replayed.whole, std::vector<std::string>{"q"});
}

// A value of 16 MiB that the sink does not keep costs the reader less than a megabyte: not a
// skipped text, not a name, not the digits of a number.
TEST(JsonRead, HugeValuesAreReadWithoutBeingHeld) {
  // The peak is measured through the allocator, and a sanitizer build replaces it.
  if (mobile::testing::kSanitized) GTEST_SKIP() << "the sanitizers' allocator is not the one measured";
  // n = 16 MiB is how many times the byte is repeated between head and tail.
  const std::uint64_t n = 16u << 20;
  struct Case {
    std::string head;
    char byte;
    std::string tail;
    std::string error;  // empty: read
  };
  // The rows cover a text, a member name, a member's text, an element's text, the digits of an
  // integer, a fraction, and an exponent. An exponent of 16 Mi zeros is "1e0…0", just 1. Sixteen
  // million ones are out of range at column n + 1.
  const std::vector<Case> cases = {
      {"\"", 'a', "\"", ""},
      {"{\"", 'a', "\":1}", ""},
      {"{\"a\":\"", 'a', "\"}", ""},
      {"[\"", 'a', "\"]", ""},
      {"1", '1', "", "number out of range at line 1 column " + std::to_string(n + 1)},
      {"0.", '0', "1", ""},
      {"-1.", '5', "e-400", ""},
      {"1e", '0', "", ""},
  };
  for (const auto& c : cases) {
    for (bool limited : {false, true}) {
      RunSource src(c.head, c.byte, n, c.tail);
      LimitedSink sink;
      sink.texts = 64;
      sink.names = 8;
      // Each row runs both through a sink with small limits and through discard, and neither may
      // grow memory past a megabyte.
      auto r = limited ? read_into(src, sink) : read_into(src, discard());
      EXPECT_LT(src.peak_growth(), 1u << 20) << c.head << " " << limited;
      EXPECT_EQ(r.ok() ? "" : r.error().to_string(), c.error) << c.head;
      // Only the plain top-level text reaches the sink as a text, cut to its 64-byte limit.
      if (limited && c.head == "\"") {
        EXPECT_EQ(sink.cut, std::vector<std::string>{std::string(64, 'a')});
      }
    }
  }
}

TEST(JsonRead, ObjectsSortKeysAndTheLastRepeatWins) {
  // The repeated "b" is kept only once, holding 3, so the object has three members.
  auto v = parse(R"({"b":1,"a":2,"b":3,"A":4})");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v->get("b")->as_u64(), 3u);
  EXPECT_EQ(v->as_object()->size(), 3u);
  EXPECT_EQ(write(*v), R"({"A":4,"a":2,"b":3})");
  // Byte order, not locale order: multi-byte keys after ASCII ones.
  EXPECT_EQ(write(*parse("{\"\xc3\xa9\":1,\"z\":2}")), "{\"z\":2,\"\xc3\xa9\":1}");
}

TEST(JsonRead, TrailingWhiteSpaceIsAccepted) {
  auto v = parse(" \t\r\n{\"result\":7} \t\r\n\n");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v->get("result")->as_u64(), 7u);
}

// The reply arrives in pieces of any size; the outcome must not depend on where they split.
TEST(JsonRead, PiecesGiveTheSameOutcomeAsOneBuffer) {
  // Three of these documents fail, so their error positions must also be the same wherever the
  // pieces split.
  const std::vector<std::string> docs = {
      R"({"result":{"outputs":[{"commit":"ab01","height":5,"view_tag":300}],"spent":["x"]}})",
      "[1, -2, 3.5e3, true, false, null, \"\\u00e9\\ud83d\\ude00 raw \xc3\xa9\"]",
      "\n\n  {\"a\" : [ [ ], { } ] }  \n",
      "{\"a\":1,}",
      "\"\\uD800x\"",
      "[1,\n2,\n]",
      "123456789012345678901234567890",
      "\"abc",
  };
  for (const auto& doc : docs) {
    auto whole = parse(doc);
    // Steps 1, 2, 3 and 7 split escapes, surrogate pairs, UTF-8 characters and the keywords at
    // different points.
    for (std::size_t step : {1u, 2u, 3u, 7u}) {
      PiecesSource src(doc, step);
      auto pieces = read(src);
      ASSERT_EQ(pieces.ok(), whole.ok()) << doc;
      if (whole.ok()) {
        EXPECT_EQ(*pieces, *whole) << doc;
      } else {
        EXPECT_EQ(pieces.error(), whole.error()) << doc;
      }
    }
  }
}

TEST(JsonRead, TransportFailuresKeepTheirText) {
  // Before the value began: no position.
  PiecesSource early("  ", 8, ReadError{true, "timed out reading response"});
  auto r1 = read(early);
  ASSERT_FALSE(r1.ok());
  EXPECT_EQ(r1.error().kind, ParseError::Kind::TimedOut);
  EXPECT_EQ(r1.error().to_string(), "timed out reading response");

  // Inside the value: where reading stopped.
  PiecesSource late("{\"result\":", 4, ReadError{false, "Connection reset by peer (os error 104)"});
  auto r2 = read(late);
  ASSERT_FALSE(r2.ok());
  EXPECT_EQ(r2.error().kind, ParseError::Kind::Io);
  EXPECT_EQ(r2.error().to_string(), "Connection reset by peer (os error 104) at line 1 column 10");
}

TEST(JsonWrite, CompactWithEscapes) {
  Object o;
  o.emplace("params", Object{});
  o.emplace("method", "status");
  o.emplace("id", 1);
  // The keys are written in byte order, whatever the order they were inserted in.
  EXPECT_EQ(write(o), R"({"id":1,"method":"status","params":{}})");

  Array a;
  a.emplace_back(nullptr);
  a.emplace_back(true);
  a.emplace_back(-5);
  a.emplace_back(std::numeric_limits<std::uint64_t>::max());
  a.emplace_back(2.5);
  a.emplace_back(500.0);
  a.emplace_back(std::nan(""));
  a.emplace_back(std::string("q\"\\\n\x01\x7f/\xc3\xa9"));
  // NaN has no JSON form and is written as null. 500.0 keeps ".0" so that it reads back as a
  // double, not an unsigned integer. Only the quote, the backslash and control bytes are escaped,
  // while '/', 0x7F and UTF-8 pass through as they are.
  EXPECT_EQ(write(a),
            "[null,true,-5,18446744073709551615,2.5,500.0,null,"
            "\"q\\\"\\\\\\n\\u0001\x7f/\xc3\xa9\"]");
  // What is written reads back the same.
  auto back = parse(write(a));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back->as_array()->at(7).as_string(), *a.at(7).as_string());
  EXPECT_EQ(back->as_array()->at(5).as_double(), 500.0);
}

TEST(JsonValue, MoveFromAMemberOfItself) {
  auto v = parse(R"({"result":{"txid":"ab","n":[1,2]}})");
  ASSERT_TRUE(v.ok());
  Value reply = std::move(v).value();
  // The source lives inside reply, so the assignment has to take the member before it destroys the
  // object that holds it.
  reply = std::move(*reply.get("result"));
  EXPECT_EQ(write(reply), R"({"n":[1,2],"txid":"ab"})");
  Value copy = reply;
  // This is the copy-assignment form of the same case: the source is a member of the target.
  copy = *copy.get("n");
  EXPECT_EQ(write(copy), "[1,2]");
}

}  // namespace
}  // namespace quillmere::mobile::json
