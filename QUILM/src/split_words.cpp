#include "QUILM/src/split_words.hpp"

#include <QTextBoundaryFinder>

#include <utility>

namespace quillmere::app {

namespace {

// QChar::isSpace covers exactly the Unicode White_Space property: the space separators, the
// line and paragraph separators, and U+0009..U+000D and U+0085.
bool startsWithWhiteSpace(QStringView character) {
  const char32_t first = character.toUcs4().value(0);
  return QChar::isSpace(first);
}

}  // namespace

QStringList splitWords(const QString& text) {
  QStringList words;
  QString word;
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  qsizetype start = 0;
  for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
    const QStringView character = QStringView(text).mid(start, end - start);
    if (startsWithWhiteSpace(character)) {
      if (!word.isEmpty()) words.append(std::exchange(word, QString()));
    } else {
      word.append(character);
    }
    start = end;
  }
  if (!word.isEmpty()) words.append(word);
  return words;
}

}  // namespace quillmere::app
