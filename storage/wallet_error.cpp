#include "storage/wallet_error.hpp"

#include <cstring>
#include <system_error>

namespace quillmere::storage {

std::string os_error_text(int os_error) {
  return std::system_category().message(os_error) + " (os error " + std::to_string(os_error) + ")";
}

WalletError WalletError::io(int os_error) {
  WalletError e(Form::Io, os_error_text(os_error));
  e.os_error_ = os_error;
  return e;
}

WalletError WalletError::invalid_utf8() {
  return WalletError(Form::Io, "stream did not contain valid UTF-8");
}

WalletError WalletError::lower(std::string display_text) {
  return WalletError(Form::Lower, std::move(display_text));
}

WalletError WalletError::plain(std::string text) {
  return WalletError(Form::Message, std::move(text));
}

WalletError WalletError::context(std::string text, std::string cause) {
  WalletError e(Form::Context, std::move(text));
  e.cause_ = std::move(cause);
  return e;
}

}  // namespace quillmere::storage
