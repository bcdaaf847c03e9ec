#include "QUILM/src/backup_view.hpp"

#include "QUILM/src/clipboard.hpp"
#include "QUILM/src/split_words.hpp"

namespace quillmere::app {

namespace {

// The space separators and the horizontal tab.
bool isBlank(QChar c) {
  return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedBlanks(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

QString comparable(const QString& text) {
  return text.toLower().normalized(QString::NormalizationForm_C);
}

}  // namespace

bool typedWordMatches(const QString& typed, const QString& expected) {
  return comparable(trimmedBlanks(typed)) == comparable(expected);
}

void BackupView::setRoot(ContentView* root) {
  if (root_ == root) return;
  root_ = root;
  const QPointer<ContentView> target(root);
  onDone = [target] {
    if (target) target->confirmBackup();
  };
  emit changed();
}

void BackupView::setPhrase(const QString& phrase) {
  if (phrase_ == phrase) return;
  phrase_ = phrase;
  emit changed();
}

QStringList BackupView::words() const {
  return splitWords(phrase_);
}

void BackupView::setA(const QString& a) {
  if (a_ == a) return;
  a_ = a;
  emit changed();
}

void BackupView::setB(const QString& b) {
  if (b_ == b) return;
  b_ = b;
  emit changed();
}

bool BackupView::canContinue() const {
  const QStringList w = words();
  if (w.size() < 4 || !typedWordMatches(a_, w[3])) return false;
  if (w.size() < 18) return false;
  return typedWordMatches(b_, w[17]);
}

void BackupView::copyPhrase() {
  setClipboardText(phrase_);
  copied_ = true;
  emit changed();
}

void BackupView::done() {
  if (onDone) onDone();
}

}  // namespace quillmere::app
