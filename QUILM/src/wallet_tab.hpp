#pragma once

// Texts of the wallet tab's balance and network cards.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "QUILM/quillmere_mobile/records.hpp"

namespace quillmere::app {

// How many movements the wallet tab lists; "See all" leads to the rest.
inline constexpr std::size_t recentCount = 5;

// The big total: six bullets while hidden, else the formatted total ("—" with no balance yet).
std::string balanceTotalText(bool hide, const std::optional<BalanceView>& bal);
// "spendable A  ·  unlocking I", each amount four bullets while hidden.
std::string balanceSpendableLine(bool hide, const std::optional<BalanceView>& bal);
// The node's tip and the scanned height in plain digits, "—" with no balance yet.
std::string networkTipText(const std::optional<BalanceView>& bal);
std::string networkScannedText(const std::optional<BalanceView>& bal);
// The first few entries of the history, in the library's order (newest first).
std::span<const HistoryView> recentMovements(std::span<const HistoryView> hist);

}  // namespace quillmere::app
