#include "quillmere-mobile/network.hpp"

#include <string>

namespace quillmere::mobile {

types::Result<wallet::Network, MobileError> parse_network(std::string_view name) {
  if (name.empty() || name == "mainnet") return wallet::Network::Mainnet;
  if (name == "testnet") return wallet::Network::Testnet;
  if (name == "devnet") return wallet::Network::Devnet;
  return types::Err{MobileError::failed("unknown network " + std::string(name))};
}

}  // namespace quillmere::mobile
