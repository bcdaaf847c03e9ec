#include "QUILM/quillmere_mobile/canonical_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "QUILM/quillmere_mobile/mobile_error.hpp"
#include "QUILM/quillmere_mobile/records.hpp"

namespace quillmere::app {
namespace {

// "café" with a precomposed é (U+00E9), and with e and a combining acute accent (U+0301).
const std::string composed = "caf\xc3\xa9";
const std::string decomposed = "cafe\xcc\x81";

TEST(CanonicalText, FormsAndEquivalence) {
  struct Case {
    std::string text, nfc;
  };
  const Case cases[] = {
      {"", ""},
      {"plain ascii", "plain ascii"},
      {composed, composed},
      {decomposed, composed},
      {"\xe2\x84\xaa", "K"},                         // KELVIN SIGN is canonically the letter K
      {"\xe2\x84\xab", "\xc3\x85"},                  // ANGSTROM SIGN: Å
      {"\xe1\x84\x80\xe1\x85\xa1", "\xea\xb0\x80"},  // Hangul jamo compose to a syllable
      {"q\xcc\xa3\xcc\x87", "q\xcc\xa3\xcc\x87"},    // marks already in canonical order
      {"q\xcc\x87\xcc\xa3", "q\xcc\xa3\xcc\x87"},    // reordered by their combining class
      {std::string("a\0e\xcc\x81", 5), std::string("a\0\xc3\xa9", 4)},
      // Compatibility forms are not canonical equivalents: the ligature stays.
      {"\xef\xac\x81", "\xef\xac\x81"},
      // Not UTF-8: no canonical form, kept byte for byte.
      {"e\xcc\x81\xff", "e\xcc\x81\xff"},
      {"\xed\xa0\x80", "\xed\xa0\x80"},  // an encoded surrogate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(canonicalForm(c.text), c.nfc) << c.text;
    EXPECT_TRUE(canonicallyEquivalent(c.text, c.nfc)) << c.text;
  }
  EXPECT_FALSE(canonicallyEquivalent("cafe", composed));
  EXPECT_FALSE(canonicallyEquivalent("\xef\xac\x81", "fi"));
  EXPECT_FALSE(canonicallyEquivalent("e\xcc\x81\xff", "\xc3\xa9\xff"));
}

TEST(CanonicalText, RecordsCompareAndHashTextsByEquivalence) {
  const BalanceView balance{composed, "0", "0", "0", 1, 2};
  BalanceView same = balance;
  same.available = decomposed;
  EXPECT_EQ(balance, same);
  EXPECT_EQ(std::hash<BalanceView>{}(balance), std::hash<BalanceView>{}(same));
  same.scannedTo = 3;
  EXPECT_NE(balance, same);

  const HistoryView entry{"Received", "1.00000000", "0.00000000", composed, std::nullopt, true, 5, "ab"};
  HistoryView sameEntry = entry;
  sameEntry.memo = decomposed;
  EXPECT_EQ(entry, sameEntry);
  EXPECT_EQ(std::hash<HistoryView>{}(entry), std::hash<HistoryView>{}(sameEntry));
  sameEntry.memo = "cafe";
  EXPECT_NE(entry, sameEntry);

  const WalletInfo info{composed, 1, 2, 3};
  const WalletInfo sameInfo{decomposed, 1, 2, 3};
  EXPECT_EQ(info, sameInfo);
  EXPECT_EQ(std::unordered_set<WalletInfo>({info, sameInfo}).size(), 1u);

  EXPECT_EQ(MobileError::Failed(composed), MobileError::Failed(decomposed));
  EXPECT_EQ(std::hash<MobileError>{}(MobileError::Failed(composed)),
            std::hash<MobileError>{}(MobileError::Failed(decomposed)));
  EXPECT_EQ(std::unordered_set<MobileError>({MobileError::Failed(composed), MobileError::Failed(decomposed)})
                .size(),
            1u);
  EXPECT_NE(MobileError::Failed(composed), MobileError::Failed("cafe"));
  // The message itself is kept as the library sent it.
  EXPECT_EQ(MobileError::Failed(decomposed).msg(), decomposed);
}

}  // namespace
}  // namespace quillmere::app
