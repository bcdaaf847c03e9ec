#include "QUILM/src/send_sheet.hpp"

#include <QStringView>

#include <exception>
#include <utility>

#include "QUILM/src/dispatch.hpp"
#include "QUILM/src/error_text.hpp"

namespace quillmere::app {
namespace {

// The space separators (general category Zs) and the horizontal tab; all of them lie in the
// basic plane, so one UTF-16 unit is one character here.
bool isWhitespace(QChar c) {
  return c == u'\t' || c.category() == QChar::Separator_Space;
}

}  // namespace

bool canSend(const std::string& to, const std::string& amt) {
  return to.starts_with("qm1") && !amt.empty();
}

std::string trimWhitespaces(const std::string& text) {
  const QString s = QString::fromStdString(text);
  qsizetype begin = 0;
  qsizetype end = s.size();
  while (begin < end && isWhitespace(s[begin])) ++begin;
  while (end > begin && isWhitespace(s[end - 1])) --end;
  return QStringView(s).sliced(begin, end - begin).toUtf8().toStdString();
}

void SendSheet::setHome(HomeView* home) {
  if (home_ == home) return;
  if (home_) disconnect(home_, nullptr, this, nullptr);
  home_ = home;
  if (home_) connect(home_, &HomeView::changed, this, &SendSheet::changed);
  emit homeChanged();
  emit changed();
}

bool SendSheet::canSend() const {
  return home_ && app::canSend(home_->to(), home_->amt());
}

void SendSheet::performSend() {
  if (!home_ || sent_) return;
  sent_ = true;
  HomeView& home = *home_;
  home.setStatus("sending…");
  std::string to = trimWhitespaces(home.to());
  std::string amt = home.amt();
  std::string memo = home.memo();
  home.setSheet(std::nullopt);
  sendTask(home, std::move(to), std::move(amt), std::move(memo));
}

void SendSheet::close() {
  if (home_) home_->setSheet(std::nullopt);
}

void sendTask(HomeView& home, std::string to, std::string amt, std::string memo) {
  auto wallet = home.wallet();
  if (!wallet) return;
  dispatch::userInitiated([screen = QPointer<HomeView>(&home), wallet = std::move(wallet),
                           settings = home.settings(), to = std::move(to), amt = std::move(amt),
                           memo = std::move(memo)] {
    try {
      const std::string txid = wallet->send(settings.node(), to, amt, memo);
      HomeView::publish(screen, [txid](HomeView& h) {
        h.setStatus("sent " + txid);
        h.setTo("");
        h.setAmt("");
        h.setMemo("");
        h.refresh();
      });
    } catch (...) {
      HomeView::publish(screen, [err = errorText(std::current_exception())](HomeView& h) { h.setErr(err); });
    }
  });
}

}  // namespace quillmere::app
