#pragma once

#include <QString>
#include <QStringList>

namespace quillmere::app {

// The words of a text, in order: it is cut at every white-space character (judged by the first
// code point of each user-perceived character) and the empty pieces are dropped. Nothing is
// trimmed, lowercased or checked.
QStringList splitWords(const QString& text);

}  // namespace quillmere::app
