#pragma once

#include <cstdint>
#include <string_view>

namespace quillmere::wallet {

// The network a wallet is opened for, held as a byte.
enum class Network : std::uint8_t { Mainnet = 0, Testnet = 1, Devnet = 2 };

// The chain identifier bound into every range proof of the network.
std::string_view chain_id(Network network);

}  // namespace quillmere::wallet
