#include "QUILM/src/onboard_view.hpp"

#include <limits>

#include "QUILM/quillmere_mobile/free_functions.hpp"

namespace quillmere::app {

std::uint64_t parseBirthHeight(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (kMax - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

void OnboardView::setRoot(ContentView* root) {
  if (root_ == root) return;
  root_ = root;
  const QPointer<ContentView> target(root);
  onCreate = [target] {
    if (target) target->createWallet();
  };
  onRestore = [target](const std::string& phrase, std::uint64_t birthHeight) {
    if (target) target->restoreWallet(phrase, birthHeight);
  };
  emit changed();
}

void OnboardView::setWords(const QString& words) {
  if (words_ == words) return;
  words_ = words;
  emit changed();
}

void OnboardView::setHeight(const QString& height) {
  if (height_ == height) return;
  height_ = height;
  emit changed();
}

void OnboardView::create() {
  if (onCreate) onCreate();
}

void OnboardView::toggleRestore() {
  showRestore_ = !showRestore_;
  emit changed();
}

void OnboardView::submitRestore() {
  const std::string phrase = words_.toStdString();
  const std::uint64_t birthHeight = parseBirthHeight(height_.toStdString());
  if (onRestore) onRestore(phrase, birthHeight);
}

QString OnboardView::privacyWarning() const {
  return QString::fromStdString(app::privacyWarning());
}

}  // namespace quillmere::app
