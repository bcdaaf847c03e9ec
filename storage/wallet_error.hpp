#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "types/result.hpp"

namespace quillmere::storage {

using types::Err;

// The error value of the wallet engine and of the storage helpers: one message
// that callers show unchanged, and optionally a cause that is kept for
// diagnostics and never shown.
class WalletError {
 public:
  // How the error was made.
  enum class Form {
    Io,       // a file-system failure: the system's text and " (os error N)"
    Lower,    // the display text of a lower layer's error
    Message,  // a message of the engine's own
    Context,  // a context message over a hidden cause
  };

  // A failed system call, from its errno value.
  static WalletError io(int os_error);
  // Reading a text file whose bytes are not UTF-8.
  static WalletError invalid_utf8();
  static WalletError lower(std::string display_text);
  static WalletError plain(std::string text);
  static WalletError context(std::string text, std::string cause);

  // What callers show.
  const std::string& message() const { return message_; }
  const std::string& to_string() const { return message_; }
  Form form() const { return form_; }
  // The errno value of an Io error that came from the system.
  std::optional<int> os_error() const { return os_error_; }
  // Never part of the message.
  const std::optional<std::string>& cause() const { return cause_; }

 private:
  WalletError(Form form, std::string message) : form_(form), message_(std::move(message)) {}

  Form form_;
  std::string message_;
  std::optional<int> os_error_;
  std::optional<std::string> cause_;
};

// The system's description of an errno value followed by " (os error N)".
std::string os_error_text(int os_error);

}  // namespace quillmere::storage
