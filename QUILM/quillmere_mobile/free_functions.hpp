#pragma once

// The wallet library's functions that need no wallet object.

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere::app {

// Whether a wallet is kept in `datadir`. Cannot fail.
bool walletExists(std::string_view datadir);
// The node the library uses when the settings name none. Cannot fail.
std::string defaultNode();
// The fixed fee of every payment, as an amount text. Cannot fail.
std::string defaultFee();
// What trusting a node means for the user's privacy. Cannot fail.
std::string privacyWarning();
// The node's tip height. Throws MobileError when the node cannot be asked.
std::uint64_t nodeTip(std::string_view node);
// Removes the wallet kept in `datadir`. Throws MobileError when that fails.
void wipeWallet(std::string_view datadir);

}  // namespace quillmere::app
