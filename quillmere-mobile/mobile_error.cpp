#include "quillmere-mobile/mobile_error.hpp"

#include "storage/wallet_error.hpp"

namespace quillmere::mobile {

MobileError MobileError::failed(std::string msg) {
  return MobileError{Kind::Failed, std::move(msg)};
}

MobileError MobileError::from_wallet_error(const storage::WalletError& e) {
  return failed(e.message());
}

MobileError MobileError::from_http_error(std::string_view client_text) {
  std::string msg = "node: ";
  msg += client_text;
  return failed(std::move(msg));
}

}  // namespace quillmere::mobile
