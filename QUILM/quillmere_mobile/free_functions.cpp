#include "QUILM/quillmere_mobile/free_functions.hpp"

#include "QUILM/quillmere_mobile/call.hpp"
#include "QUILM/quillmere_mobile/library_exports.hpp"

namespace quillmere::app {

namespace {

template <class Export>
std::string fixedText(Export exportFunction) {
  return nonThrowing([&] {
    entryGuard();
    return liftText(callWithoutError(exportFunction));
  });
}

}  // namespace

bool walletExists(std::string_view datadir) {
  return nonThrowing([&] {
    entryGuard();
    const WireBuffer datadirArg = lowerText(datadir);
    return callWithoutError(libraryExports().fn_func_wallet_exists, datadirArg) != 0;
  });
}

std::string defaultNode() {
  return fixedText(libraryExports().fn_func_default_node);
}

std::string defaultFee() {
  return fixedText(libraryExports().fn_func_default_fee);
}

std::string privacyWarning() {
  return fixedText(libraryExports().fn_func_privacy_warning);
}

std::uint64_t nodeTip(std::string_view node) {
  entryGuard();
  const WireBuffer nodeArg = lowerText(node);
  return callWithMobileError(libraryExports().fn_func_node_tip, nodeArg);
}

void wipeWallet(std::string_view datadir) {
  entryGuard();
  const WireBuffer datadirArg = lowerText(datadir);
  callWithMobileError(libraryExports().fn_func_wipe_wallet, datadirArg);
}

}  // namespace quillmere::app
