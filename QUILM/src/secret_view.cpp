#include "QUILM/src/secret_view.hpp"

#include <QCoreApplication>

#include <utility>

#include "QUILM/src/clipboard.hpp"
#include "QUILM/src/dispatch.hpp"
#include "QUILM/src/split_words.hpp"

namespace quillmere::app {

void SecretView::setGated(bool gated) {
  if (gated == gated_) return;
  gated_ = gated;
  emit changed();
}

void SecretView::setValue(const QString& value) {
  value_ = value;
  words_ = splitWords(value_);
  emit changed();
}

void SecretView::fetch(std::function<std::string()> call) {
  const unsigned ticket = ++fetches_;
  loading_ = true;
  emit changed();
  dispatch::userInitiated([view = QPointer<SecretView>(this), call = std::move(call), ticket] {
    std::string secret;
    try {
      secret = call();
    } catch (...) {
      // No message: the sheet shows the empty text instead.
    }
    dispatch::mainQueue(qApp, [view, ticket, secret = QString::fromStdString(secret)] {
      if (!view || view->fetches_ != ticket) return;
      view->loading_ = false;
      view->setValue(secret);
    });
  });
}

void SecretView::fetchFrom(HomeView* home, const QString& sheetId) {
  if (home == nullptr) return;
  const auto sheet = Sheet::fromId(sheetId.toStdString());
  if (!sheet || (*sheet != Sheet::seed && *sheet != Sheet::viewKey)) return;
  fetch([wallet = home->wallet(), seed = *sheet == Sheet::seed]() -> std::string {
    // A screen without a wallet has no secret to show, like a failed call.
    if (!wallet) return {};
    return seed ? wallet->recoveryPhrase() : wallet->viewKey();
  });
}

void SecretView::appear() {
  show_ = !gated_;
  emit changed();
}

void SecretView::reveal() {
  show_ = true;
  emit changed();
}

void SecretView::copyValue() {
  setClipboardText(value_);
  copied_ = true;
  emit changed();
}

}  // namespace quillmere::app
