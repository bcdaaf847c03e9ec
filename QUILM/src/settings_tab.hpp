#pragma once

// Texts of the settings tab that come from the wallet's state.

#include <optional>
#include <string>

#include "QUILM/quillmere_mobile/records.hpp"

namespace quillmere::app {

// "Birth B · scanned to S · N unspent"; without wallet information birth and unspent read 0
// and the scanned height comes from the balance, or is 0 too.
std::string rescanDetail(const std::optional<WalletInfo>& info, const std::optional<BalanceView>& bal);
// "This phone believes this node. Tip T." with the balance's tip, 0 without a balance.
std::string tipLine(const std::optional<BalanceView>& bal);

}  // namespace quillmere::app
