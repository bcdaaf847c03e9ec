#pragma once

#include <cstdint>
#include <string_view>

#include "quillmere-mobile/mobile_error.hpp"
#include "quillmere-wallet/network.hpp"
#include "types/result.hpp"

namespace quillmere::mobile {

// The network from its exact, case-sensitive name; the empty name is mainnet.
types::Result<wallet::Network, MobileError> parse_network(std::string_view name);

}  // namespace quillmere::mobile
