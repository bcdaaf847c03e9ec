#include "QUILM/src/wallet_tab.hpp"

#include <algorithm>

#include "QUILM/src/format_amount.hpp"

namespace quillmere::app {
namespace {

std::optional<std::string_view> amountOf(const std::optional<BalanceView>& bal,
                                         std::string BalanceView::*field) {
  if (!bal) return std::nullopt;
  return std::string_view(*bal.*field);
}

std::string heightText(const std::optional<BalanceView>& bal, std::uint64_t BalanceView::*field) {
  return bal ? std::to_string(*bal.*field) : std::string("—");
}

}  // namespace

std::string balanceTotalText(bool hide, const std::optional<BalanceView>& bal) {
  return hide ? "••••••" : formatAmount(amountOf(bal, &BalanceView::total));
}

std::string balanceSpendableLine(bool hide, const std::optional<BalanceView>& bal) {
  const auto shown = [&](std::string BalanceView::*field) {
    return hide ? std::string("••••") : formatAmount(amountOf(bal, field));
  };
  return "spendable " + shown(&BalanceView::available) + "  ·  unlocking " + shown(&BalanceView::immature);
}

std::string networkTipText(const std::optional<BalanceView>& bal) {
  return heightText(bal, &BalanceView::tipHeight);
}

std::string networkScannedText(const std::optional<BalanceView>& bal) {
  return heightText(bal, &BalanceView::scannedTo);
}

std::span<const HistoryView> recentMovements(std::span<const HistoryView> hist) {
  return hist.first(std::min(hist.size(), recentCount));
}

}  // namespace quillmere::app
