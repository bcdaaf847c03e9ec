#include "quillmere-mobile/mobile_wallet.hpp"
#include "types/amount.hpp"

#ifndef QM_DEFAULT_NODE_HOST
#define QM_DEFAULT_NODE_HOST "127.0.0.1"
#endif

namespace quillmere::mobile {

std::string default_node() {
  return "http://" QM_DEFAULT_NODE_HOST ":" + std::to_string(DEFAULT_NODE_PORT);
}

std::string default_fee() {
  return types::Amount(FIXED_FEE_MOTES).decimal_string();
}

std::string privacy_warning() {
  return "This phone trusts a node for what it shows you. A hostile node can hide a payment or invent one on "
         "the screen. It cannot spend your coins \xE2\x80\x94 the seed never leaves the device. The node you "
         "send through is probably the first to see the transaction.";
}

}  // namespace quillmere::mobile
