#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quillmere-mobile/ffi/records.hpp"
#include "quillmere-mobile/ffi/wire.hpp"

using namespace quillmere::mobile;
using namespace quillmere::mobile::ffi;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Expected bytes, spelled out independently of the writer.
struct Expect {
  Bytes b;
  Expect& be32(std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
    return *this;
  }
  Expect& be64(std::uint64_t v) {
    for (int s = 56; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
    return *this;
  }
  Expect& byte(std::uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Expect& text(std::string_view t) {
    be32(static_cast<std::uint32_t>(t.size()));
    b.insert(b.end(), t.begin(), t.end());
    return *this;
  }
};

// The buffer's bytes, then the buffer released as the app would.
Bytes consume(WireBuffer buf) {
  EXPECT_LE(buf.len, buf.capacity);
  EXPECT_NE(buf.data, nullptr);
  Bytes out(buf.data, buf.data + buf.len);
  release_buffer(buf);
  return out;
}

HistoryView pending_send() {
  return {"Sent", "1.50000000", "0.00100000", "", std::nullopt, true, 1700000000, "ab"};
}

}  // namespace

TEST(WireFormat, MobileErrorIsCaseIndexThenNestedMessage) {
  const Bytes bytes = consume(lower(MobileError::failed("that is your own address")));
  const Bytes expected = Expect{}.be32(1).be32(0x18).b;
  ASSERT_EQ(bytes.size(), 32u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), expected);
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.end()), "that is your own address");
}

TEST(WireFormat, HistoryHeightIsTaggedOptionalAndPendingOneByte) {
  HistoryView confirmed = pending_send();
  confirmed.height = 5;
  confirmed.pending = false;
  confirmed.memo = "rent";

  const Bytes bytes = consume(lower(std::vector<HistoryView>{pending_send(), confirmed}));
  const Bytes expected = Expect{}
                             .be32(2)
                             .text("Sent")
                             .text("1.50000000")
                             .text("0.00100000")
                             .text("")
                             .byte(0)  // no height
                             .byte(1)  // pending
                             .be64(1700000000)
                             .text("ab")
                             .text("Sent")
                             .text("1.50000000")
                             .text("0.00100000")
                             .text("rent")
                             .byte(1)
                             .be64(5)
                             .byte(0)
                             .be64(1700000000)
                             .text("ab")
                             .b;
  EXPECT_EQ(bytes, expected);
}

TEST(WireFormat, EmptyHistoryIsAZeroCount) {
  EXPECT_EQ(consume(lower(std::vector<HistoryView>{})), (Bytes{0, 0, 0, 0}));
}

TEST(WireFormat, RecordsAreTheirFieldsInDeclarationOrder) {
  const BalanceView balance{"1.00000000",  "50.00000000",         "0.00000000",
                            "51.00000000", 0x0102030405060708ULL, 7};
  EXPECT_EQ(consume(lower(balance)), Expect{}
                                         .text("1.00000000")
                                         .text("50.00000000")
                                         .text("0.00000000")
                                         .text("51.00000000")
                                         .be64(0x0102030405060708ULL)
                                         .be64(7)
                                         .b);

  const WalletInfo info{"qm1abc", 12, 34, 0xA0B0C0D0u};
  EXPECT_EQ(consume(lower(info)), Expect{}.text("qm1abc").be64(12).be64(34).be32(0xA0B0C0D0u).b);
}

TEST(WireWriter, GrowsAndHandsItsStorageOver) {
  WireWriter w;
  for (std::uint32_t i = 0; i < 1000; ++i) w.put_u32(i);
  const WireBuffer buf = std::move(w).into_buffer();
  EXPECT_EQ(buf.len, 4000u);
  EXPECT_GE(buf.capacity, buf.len);
  EXPECT_EQ(buf.data[4 * 999 + 2], 0x03);
  EXPECT_EQ(buf.data[4 * 999 + 3], 0xE7);
  release_buffer(buf);
}

TEST(WireWriter, NothingWrittenIsAnEmptyBufferWithDanglingData) {
  const WireBuffer buf = WireWriter{}.into_buffer();
  EXPECT_EQ(buf.capacity, 0u);
  EXPECT_EQ(buf.len, 0u);
  EXPECT_NE(buf.data, nullptr);
  release_buffer(buf);
}

TEST(WireBuffers, TextsOnTheirOwnHaveNoPrefix) {
  const WireBuffer t = text_buffer("0.00100000");
  EXPECT_EQ(t.capacity, 10u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.data), t.len), "0.00100000");
  release_buffer(t);

  const WireBuffer empty = text_buffer("");
  EXPECT_EQ(empty.len, 0u);
  EXPECT_NE(empty.data, nullptr);
  release_buffer(empty);
}

TEST(WireBuffers, TakenOverArgumentsReadAsTheirBytes) {
  const std::string text("a\0b", 3);
  const OwnedBytes arg(buffer_from_bytes({3, reinterpret_cast<const std::uint8_t*>(text.data())}));
  EXPECT_EQ(arg.text(), text);

  const OwnedBytes null_arg(WireBuffer{0, 0, nullptr});
  EXPECT_EQ(null_arg.text(), "");
}

TEST(WireBuffers, ArgumentWithSpareCapacityReadsOnlyItsLength) {
  WireWriter w;
  w.put_u8('x');
  WireBuffer buf = std::move(w).into_buffer();
  ASSERT_GT(buf.capacity, buf.len);
  const OwnedBytes arg(buf);
  EXPECT_EQ(arg.text(), "x");
}

using WireBuffersDeathTest = ::testing::Test;

TEST_F(WireBuffersDeathTest, BrokenInvariantsEndTheProcess) {
  std::uint8_t byte = 0;
  EXPECT_DEATH(OwnedBytes(WireBuffer{0, 1, nullptr}), "without data");
  EXPECT_DEATH(OwnedBytes(WireBuffer{1, 0, nullptr}), "without data");
  EXPECT_DEATH(OwnedBytes(WireBuffer{1, 2, &byte}), "exceeds");
  EXPECT_DEATH(buffer_from_bytes({-1, &byte}), "negative");
  EXPECT_DEATH(buffer_from_bytes({1, nullptr}), "without data");
  EXPECT_DEATH(
      {
        WireWriter w;
        w.put_count(0x80000000u);
      },
      "31 bits");
}
