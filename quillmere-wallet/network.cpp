#include "quillmere-wallet/network.hpp"

#include <cstdio>
#include <cstdlib>

#include "quillmere-crypto/labels.hpp"

namespace quillmere::wallet {

std::string_view chain_id(Network network) {
  switch (network) {
    case Network::Mainnet:
      return crypto::labels::CHAIN_MAINNET;
    case Network::Testnet:
      return crypto::labels::CHAIN_TESTNET;
    case Network::Devnet:
      return crypto::labels::CHAIN_DEVNET;
  }
  std::fputs("quillmere: network byte out of range\n", stderr);
  std::abort();
}

}  // namespace quillmere::wallet
