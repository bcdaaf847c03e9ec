#include "QUILM/src/settings_tab.hpp"

namespace quillmere::app {

std::string rescanDetail(const std::optional<WalletInfo>& info, const std::optional<BalanceView>& bal) {
  const std::uint64_t birth = info ? info->birthHeight : 0;
  const std::uint64_t scanned = info ? info->scannedTo : bal ? bal->scannedTo : 0;
  const std::uint32_t unspent = info ? info->outputs : 0;
  return "Birth " + std::to_string(birth) + " · scanned to " + std::to_string(scanned) + " · " +
         std::to_string(unspent) + " unspent";
}

std::string tipLine(const std::optional<BalanceView>& bal) {
  return "This phone believes this node. Tip " + std::to_string(bal ? bal->tipHeight : 0) + ".";
}

}  // namespace quillmere::app
