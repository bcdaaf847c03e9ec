#pragma once

// The system clipboard, for the copy buttons. Texts go on it exactly as given; nothing here
// clears it later or sets an expiry.

#include <QString>

namespace quillmere::app {

void setClipboardText(const QString& text);
QString clipboardText();

}  // namespace quillmere::app
