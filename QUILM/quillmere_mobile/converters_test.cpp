#include "QUILM/quillmere_mobile/converters.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QUILM/quillmere_mobile/test_support.hpp"

namespace quillmere::app {
namespace {

using test::ByteBuilder;
using test::Bytes;

ByteBuilder balanceBytes() {
  return ByteBuilder()
      .text("1.00000000")
      .text("2.00000000")
      .text("0.50100000")
      .text("3.00000000")
      .u64(0x0102030405060708ULL)
      .u64(1441);
}

ByteBuilder historyEntry(std::initializer_list<std::uint8_t> heightBytes, std::uint8_t pending) {
  ByteBuilder b;
  b.text("Sent").text("1.50000000").text("0.00100000").text("rent").raw(heightBytes).u8(pending);
  b.u64(1700000000).text("ab12");
  return b;
}

WireBuffer listOf(const ByteBuilder& entry) {
  ByteBuilder b;
  b.u32(1);
  b.bytes.insert(b.bytes.end(), entry.bytes.begin(), entry.bytes.end());
  return b.buffer();
}

template <class E>
E liftError(const std::function<void()>& lift) {
  try {
    lift();
  } catch (const E& e) {
    return e;
  }
  ADD_FAILURE() << "nothing thrown";
  return BridgeError::libraryPanic("");
}

TEST(Converters, BalanceViewFieldByField) {
  const BalanceView v = BalanceViewConverter::lift(balanceBytes().buffer());
  EXPECT_EQ(v.available, "1.00000000");
  EXPECT_EQ(v.immature, "2.00000000");
  EXPECT_EQ(v.pendingOut, "0.50100000");
  EXPECT_EQ(v.total, "3.00000000");
  EXPECT_EQ(v.tipHeight, 0x0102030405060708ULL);
  EXPECT_EQ(v.scannedTo, 1441u);
}

TEST(Converters, WalletInfoFieldByField) {
  const WalletInfo v =
      WalletInfoConverter::lift(ByteBuilder().text("qm1abc").u64(42).u64(99).u32(7).buffer());
  EXPECT_EQ(v, (WalletInfo{.address = "qm1abc", .birthHeight = 42, .scannedTo = 99, .outputs = 7}));
}

TEST(Converters, HistoryHeightsAndPending) {
  ByteBuilder list;
  list.u32(3);
  for (const auto& entry :
       {historyEntry({0}, 1), historyEntry({1, 0, 0, 0, 0, 0, 0, 0, 5}, 0), historyEntry({0}, 2)})
    list.bytes.insert(list.bytes.end(), entry.bytes.begin(), entry.bytes.end());
  const std::vector<HistoryView> h = HistoryViewSequenceConverter::lift(list.buffer());
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0].direction, "Sent");
  EXPECT_EQ(h[0].amount, "1.50000000");
  EXPECT_EQ(h[0].fee, "0.00100000");
  EXPECT_EQ(h[0].memo, "rent");
  EXPECT_EQ(h[0].height, std::nullopt);
  EXPECT_TRUE(h[0].pending);
  EXPECT_EQ(h[0].timestamp, 1700000000u);
  EXPECT_EQ(h[0].txid, "ab12");
  EXPECT_EQ(h[1].height, std::optional<std::uint64_t>(5));
  EXPECT_FALSE(h[1].pending);
  EXPECT_TRUE(h[2].pending);  // any non-zero byte is yes

  // Two pending entries alike in every field are equal, and hash alike; a height tells them apart.
  EXPECT_EQ(h[0], h[2]);
  EXPECT_EQ(std::hash<HistoryView>{}(h[0]), std::hash<HistoryView>{}(h[2]));
  HistoryView confirmed = h[0];
  confirmed.height = 0;
  EXPECT_NE(confirmed, h[0]);
  EXPECT_NE(std::hash<HistoryView>{}(confirmed), std::hash<HistoryView>{}(h[0]));

  EXPECT_TRUE(HistoryViewSequenceConverter::lift(ByteBuilder().u32(0).buffer()).empty());
}

TEST(Converters, NestedEmptyTextIsFourZeroBytes) {
  const WalletInfo v =
      WalletInfoConverter::lift(ByteBuilder().raw({0, 0, 0, 0}).u64(0).u64(0).u32(0).buffer());
  EXPECT_EQ(v.address, "");
}

TEST(Converters, MalformedBuffersThrowTheirBridgeError) {
  struct Case {
    const char* what;
    std::function<void()> lift;
    BridgeError::Kind expected;
  };
  Bytes longer = balanceBytes().bytes;
  longer.push_back(0);
  Bytes shorter = balanceBytes().bytes;
  shorter.pop_back();
  const Case cases[] = {
      {"one byte too many", [&] { BalanceViewConverter::lift(ByteBuilder{longer}.buffer()); },
       BridgeError::Kind::incompleteData},
      {"one byte short", [&] { BalanceViewConverter::lift(ByteBuilder{shorter}.buffer()); },
       BridgeError::Kind::bufferOverflow},
      {"text longer than the buffer",
       [] { WalletInfoConverter::lift(ByteBuilder().u32(9).raw({'a'}).buffer()); },
       BridgeError::Kind::bufferOverflow},
      {"optional tag 2",
       [] {
         HistoryViewSequenceConverter::lift(listOf(historyEntry({2, 0, 0, 0, 0, 0, 0, 0, 5}, 0)));
       },
       BridgeError::Kind::unexpectedOptionalTag},
      {"count past the elements", [] { HistoryViewSequenceConverter::lift(ByteBuilder().u32(1).buffer()); },
       BridgeError::Kind::bufferOverflow},
      {"error case 0", [] { MobileErrorConverter::lift(ByteBuilder().u32(0).text("x").buffer()); },
       BridgeError::Kind::unexpectedEnumCase},
      {"error case 2", [] { MobileErrorConverter::lift(ByteBuilder().u32(2).text("x").buffer()); },
       BridgeError::Kind::unexpectedEnumCase},
  };
  for (const Case& c : cases) EXPECT_EQ(liftError<BridgeError>(c.lift).kind(), c.expected) << c.what;
}

TEST(Converters, MobileErrorLayout) {
  const MobileError own = MobileError::Failed("that is your own address");
  WireWriter writer;
  MobileErrorConverter::write(own, writer);
  Bytes expected = {0, 0, 0, 1, 0, 0, 0, 0x18};
  for (char c : std::string_view("that is your own address"))
    expected.push_back(static_cast<std::uint8_t>(c));
  EXPECT_EQ(writer.bytes(), expected);
  EXPECT_EQ(writer.bytes().size(), 32u);
  EXPECT_EQ(MobileErrorConverter::lift(ByteBuilder{expected}.buffer()), own);
}

TEST(Converters, WritingMirrorsReading) {
  const BalanceView balance{"1", "2", "3", "6", 10, 9};
  EXPECT_EQ(BalanceViewConverter::lift(BalanceViewConverter::lower(balance)), balance);
  const std::vector<HistoryView> history{
      {"Received", "1", "0", "", 7, false, 5, "c0ffee"},
      {"Sent", "2", "0.001", "m\xc3\xa9mo", std::nullopt, true, 6, "beef"},
  };
  EXPECT_EQ(HistoryViewSequenceConverter::lift(HistoryViewSequenceConverter::lower(history)), history);
  WireWriter absent;
  HistoryViewConverter::write(history[1], absent);
  WireWriter present;
  HistoryViewConverter::write(history[0], present);
  // The height follows the four texts: a single 00 when absent, 01 and eight bytes when present.
  const auto heightAt = [](const HistoryView& h) {
    return 4 * 4 + h.direction.size() + h.amount.size() + h.fee.size() + h.memo.size();
  };
  EXPECT_EQ(absent.bytes()[heightAt(history[1])], 0);
  EXPECT_EQ(present.bytes()[heightAt(history[0])], 1);
  EXPECT_EQ(present.bytes()[heightAt(history[0]) + 8], 7);
}

TEST(ConvertersDeathTest, BrokenInvariantsStopTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(WalletInfoConverter::lift(ByteBuilder().u32(0x80000000u).buffer()), "negative length");
  EXPECT_DEATH(HistoryViewSequenceConverter::lift(ByteBuilder().u32(0xffffffffu).buffer()), "negative count");
  EXPECT_DEATH(BalanceViewConverter::lift(WireBuffer()), "without data");
}

}  // namespace
}  // namespace quillmere::app
