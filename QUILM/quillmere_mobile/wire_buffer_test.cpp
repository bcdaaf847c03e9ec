#include "QUILM/quillmere_mobile/wire_buffer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "QUILM/quillmere_mobile/test_support.hpp"

namespace quillmere::app {
namespace {

using test::Bytes;
using test::bytesOf;

TEST(LowerText, PassesEveryByteWithoutPrefixOrTerminator) {
  WireBuffer empty = lowerText("");
  EXPECT_EQ(empty.len, 0u);
  empty.release();
  EXPECT_EQ(empty.data, nullptr);  // a released value is left empty

  const std::string withZero("a\0b\xc3\xa9", 5);
  WireBuffer b = lowerText(withZero);
  EXPECT_EQ(bytesOf(b), (Bytes{'a', 0, 'b', 0xc3, 0xa9}));
  EXPECT_EQ(liftText(b), withZero);
}

TEST(LiftText, BufferWithoutDataIsTheEmptyText) {
  EXPECT_EQ(liftText(WireBuffer()), "");
  // Whatever its length says.
  EXPECT_EQ(liftText(WireBuffer(::WireBuffer{0, 0, nullptr})), "");
}

TEST(Utf8, ValidAndInvalidSequences) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain", true},
      {"\xe2\x80\x94", true},       // em dash
      {"\xf0\x9f\x92\xb0", true},   // four bytes
      {"\xff", false},              // never a lead byte
      {"\xc3", false},              // cut short
      {"\xc0\xaf", false},          // overlong
      {"\xed\xa0\x80", false},      // a UTF-16 surrogate
      {"\xf4\x90\x80\x80", false},  // past U+10FFFF
      {"a\x80", false},             // a stray continuation byte
  };
  for (const Case& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(LiftTextDeathTest, InvalidUtf8StopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(liftText(test::ByteBuilder().raw({'a', 0xff}).buffer()), "Fatal error: .*not valid UTF-8");
}

}  // namespace
}  // namespace quillmere::app
