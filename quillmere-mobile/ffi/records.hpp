#pragma once

// Serialized forms of the values that operations return: the boundary records, the history
// sequence and MobileError, laid out field by field as interface.def declares them.

#include <vector>

#include "quillmere-mobile/ffi/include/quillmere_mobile.h"
#include "quillmere-mobile/mobile_wallet.hpp"

namespace quillmere::mobile::ffi {

WireBuffer lower(const BalanceView& v);
WireBuffer lower(const WalletInfo& v);
WireBuffer lower(const std::vector<HistoryView>& v);
WireBuffer lower(const MobileError& e);

}  // namespace quillmere::mobile::ffi
