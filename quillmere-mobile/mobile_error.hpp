#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere::storage {
class WalletError;
}

namespace quillmere::mobile {

// The one error that crosses to the user interface: a message shown as it is.
struct MobileError {
  enum class Kind : std::uint8_t { Failed = 1 };

  Kind kind = Kind::Failed;
  std::string msg;

  static MobileError failed(std::string msg);
  // The engine's message, never the cause it may carry.
  static MobileError from_wallet_error(const storage::WalletError& e);
  // `client_text` is the HTTP client's own description of the failure.
  static MobileError from_http_error(std::string_view client_text);

  friend bool operator==(const MobileError&, const MobileError&) = default;
};

}  // namespace quillmere::mobile
