#include "QUILM/quillmere_mobile/mobile_error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "QUILM/quillmere_mobile/bridge_error.hpp"

namespace quillmere::app {
namespace {

TEST(MobileError, LocalizedDescriptionIsTheDebugText) {
  struct Case {
    std::string msg;
    std::string shown;
  };
  const Case cases[] = {
      {"enter a positive amount", R"(QUILM.MobileError.Failed(msg: "enter a positive amount"))"},
      {"", R"(QUILM.MobileError.Failed(msg: ""))"},
      {"say \"hi\"", R"(QUILM.MobileError.Failed(msg: "say \"hi\""))"},
      {"a\\b", R"(QUILM.MobileError.Failed(msg: "a\\b"))"},
      {std::string("1\n2\t3\r4\0"
                   "5",
                   9),
       R"(QUILM.MobileError.Failed(msg: "1\n2\t3\r4\05"))"},
      {"bell\x07 del\x7f c1\xc2\x85", R"(QUILM.MobileError.Failed(msg: "bell\u{7} del\u{7f} c1\u{85}"))"},
      {"coins \xe2\x80\x94 it's", "QUILM.MobileError.Failed(msg: \"coins \xe2\x80\x94 it's\")"},
  };
  for (const Case& c : cases) {
    const MobileError e = MobileError::Failed(c.msg);
    EXPECT_EQ(e.msg(), c.msg);
    EXPECT_EQ(e.localizedDescription(), c.shown);
    EXPECT_EQ(std::string(e.what()), c.shown);
  }
}

TEST(MobileError, EqualAndHashedByItsMessage) {
  EXPECT_EQ(MobileError::Failed("x"), MobileError::Failed("x"));
  EXPECT_NE(MobileError::Failed("x"), MobileError::Failed("y"));
  const std::unordered_set<MobileError> set{MobileError::Failed("x"), MobileError::Failed("x")};
  EXPECT_EQ(set.size(), 1u);
}

TEST(BridgeError, Descriptions) {
  EXPECT_STREQ(BridgeError::libraryPanic("it broke").what(), "it broke");
  EXPECT_EQ(BridgeError::libraryPanic("it broke").message(), "it broke");
  EXPECT_EQ(BridgeError::bufferOverflow().localizedDescription(),
            "Reading the requested value would read past the end of the buffer");
  EXPECT_EQ(BridgeError::incompleteData().localizedDescription(),
            "The buffer still has data after lifting its containing value");
  EXPECT_EQ(BridgeError::unexpectedOptionalTag().localizedDescription(),
            "Unexpected optional tag; should be 0 or 1");
  EXPECT_EQ(BridgeError::unexpectedEnumCase().localizedDescription(),
            "Raw enum value doesn't match any cases");
  EXPECT_EQ(BridgeError::unexpectedCallError().localizedDescription(),
            "CALL_ERROR but no errorClass specified");
  EXPECT_FALSE(BridgeError::unexpectedCallStatusCode().localizedDescription().empty());
}

}  // namespace
}  // namespace quillmere::app
