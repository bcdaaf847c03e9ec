// The two screens' own rules: the typed birth height, the word check, and the word split.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdint>
#include <string>
#include <vector>

#include "QUILM/src/backup_view.hpp"
#include "QUILM/src/clipboard.hpp"
#include "QUILM/src/onboard_view.hpp"
#include "QUILM/src/split_words.hpp"

namespace quillmere::app {
namespace {

TEST(ParseBirthHeight, OnlyPlainDigitsThatFitCount) {
  const struct {
    std::string text;
    std::uint64_t height;
  } cases[] = {
      {"0", 0},
      {"", 0},
      {"+", 0},
      {"123", 123},
      {"+123", 123},
      {"++1", 0},
      {" 123", 0},
      {"123 ", 0},
      {"-5", 0},
      {"1,000", 0},
      {"12a", 0},
      {"\xd9\xa3", 0},  // ARABIC-INDIC DIGIT THREE
      {"18446744073709551615", 18446744073709551615ull},
      {"18446744073709551616", 0},
      {"99999999999999999999", 0},
      {"000042", 42},
  };
  for (const auto& c : cases) EXPECT_EQ(parseBirthHeight(c.text), c.height) << '"' << c.text << '"';
}

TEST(OnboardView, RestorePassesThePhraseUntrimmedAndTheParsedHeight) {
  OnboardView view;
  std::string phrase;
  std::uint64_t height = 1;
  view.onRestore = [&](const std::string& p, std::uint64_t h) {
    phrase = p;
    height = h;
  };
  view.setWords(QStringLiteral(" a b\n"));
  view.submitRestore();
  EXPECT_EQ(phrase, " a b\n");
  EXPECT_EQ(height, 0u);  // the initial "0"
  view.setHeight(QStringLiteral("+18446744073709551615"));
  view.submitRestore();
  EXPECT_EQ(height, 18446744073709551615ull);
}

TEST(SplitWords, CutsAtEveryKindOfWhiteSpace) {
  const struct {
    QString text;
    QStringList words;
  } cases[] = {
      {QString(), {}},
      {QStringLiteral(" \t\r\n "), {}},
      {QStringLiteral("one"), {QStringLiteral("one")}},
      {QStringLiteral("  a  b\r\nc\n"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
      {QStringLiteral("a\u00a0b\u2003c\u2028d\u3000e"),
       {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
        QStringLiteral("e")}},
      {QStringLiteral("Caf\u00e9 X"), {QStringLiteral("Caf\u00e9"), QStringLiteral("X")}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitWords(c.text), c.words) << c.text.toStdString();
}

QString phraseOf(int count) {
  QStringList words;
  for (int i = 1; i <= count; ++i) words << QStringLiteral("w%1").arg(i);
  return words.join(u' ');
}

TEST(BackupView, ContinueNeedsWordFourAndWordEighteen) {
  const struct {
    int words;
    QString a;
    QString b;
    bool ok;
  } cases[] = {
      {24, QStringLiteral("w4"), QStringLiteral("w18"), true},
      {24, QStringLiteral(" \tW4\u00a0"), QStringLiteral("W18 "), true},
      {24, QStringLiteral("w4\n"), QStringLiteral("w18"), false},  // line breaks are not trimmed
      {24, QStringLiteral("w 4"), QStringLiteral("w18"), false},
      {24, QStringLiteral("w5"), QStringLiteral("w18"), false},
      {24, QStringLiteral("w4"), QStringLiteral("w17"), false},
      {24, QString(), QString(), false},
      {18, QStringLiteral("w4"), QStringLiteral("w18"), true},
      {17, QStringLiteral("w4"), QStringLiteral("w18"), false},
      {3, QString(), QString(), false},
  };
  for (const auto& c : cases) {
    BackupView view;
    view.setPhrase(phraseOf(c.words));
    view.setA(c.a);
    view.setB(c.b);
    EXPECT_EQ(view.canContinue(), c.ok)
        << c.words << " [" << c.a.toStdString() << "] [" << c.b.toStdString() << "]";
  }
}

TEST(TypedWordMatches, IgnoresCaseUnderCanonicalEquivalence) {
  EXPECT_TRUE(typedWordMatches(QStringLiteral("CAFE\u0301"), QStringLiteral("caf\u00e9")));
  EXPECT_FALSE(typedWordMatches(QStringLiteral("cafe"), QStringLiteral("caf\u00e9")));
}

TEST(BackupView, CopyPutsThePhraseAsGivenOnTheClipboard) {
  BackupView view;
  const QString phrase = QStringLiteral("  w1 w2\nw3 ");
  view.setPhrase(phrase);
  EXPECT_FALSE(view.copied());
  view.copyPhrase();
  view.copyPhrase();
  EXPECT_TRUE(view.copied());
  EXPECT_EQ(clipboardText(), phrase);
}

TEST(BackupView, DoneCallsTheRootAction) {
  BackupView view;
  int calls = 0;
  view.onDone = [&] { ++calls; };
  view.done();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace quillmere::app
