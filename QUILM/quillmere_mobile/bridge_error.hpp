#pragma once

// Faults of the boundary itself, as opposed to failures the wallet library reports (MobileError).

#include <exception>
#include <string>

namespace quillmere::app {

class BridgeError : public std::exception {
 public:
  enum class Kind {
    libraryPanic,
    bufferOverflow,
    incompleteData,
    unexpectedOptionalTag,
    unexpectedEnumCase,
    unexpectedCallStatusCode,
    unexpectedCallError,
  };

  static BridgeError libraryPanic(std::string message) {
    return BridgeError(Kind::libraryPanic, std::move(message));
  }
  static BridgeError bufferOverflow() { return BridgeError(Kind::bufferOverflow); }
  static BridgeError incompleteData() { return BridgeError(Kind::incompleteData); }
  static BridgeError unexpectedOptionalTag() { return BridgeError(Kind::unexpectedOptionalTag); }
  static BridgeError unexpectedEnumCase() { return BridgeError(Kind::unexpectedEnumCase); }
  static BridgeError unexpectedCallStatusCode() { return BridgeError(Kind::unexpectedCallStatusCode); }
  static BridgeError unexpectedCallError() { return BridgeError(Kind::unexpectedCallError); }

  Kind kind() const { return kind_; }
  // The message a libraryPanic carries; empty for every other kind.
  const std::string& message() const { return message_; }
  // The text the screens show for this error.
  std::string localizedDescription() const;
  const char* what() const noexcept override { return description_.c_str(); }

  bool operator==(const BridgeError& other) const {
    return kind_ == other.kind_ && message_ == other.message_;
  }

 private:
  explicit BridgeError(Kind kind, std::string message = {});

  Kind kind_;
  std::string message_;
  std::string description_;
};

}  // namespace quillmere::app
