#include "QUILM/src/clipboard.hpp"

#include <QClipboard>
#include <QGuiApplication>

namespace quillmere::app {

void setClipboardText(const QString& text) {
  QGuiApplication::clipboard()->setText(text);
}

QString clipboardText() {
  return QGuiApplication::clipboard()->text();
}

}  // namespace quillmere::app
