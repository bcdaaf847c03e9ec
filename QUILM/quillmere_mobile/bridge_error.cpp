#include "QUILM/quillmere_mobile/bridge_error.hpp"

#include <string_view>
#include <utility>

namespace quillmere::app {

namespace {

std::string_view fixedDescription(BridgeError::Kind kind) {
  switch (kind) {
    case BridgeError::Kind::libraryPanic:
      break;
    case BridgeError::Kind::bufferOverflow:
      return "Reading the requested value would read past the end of the buffer";
    case BridgeError::Kind::incompleteData:
      return "The buffer still has data after lifting its containing value";
    case BridgeError::Kind::unexpectedOptionalTag:
      return "Unexpected optional tag; should be 0 or 1";
    case BridgeError::Kind::unexpectedEnumCase:
      return "Raw enum value doesn't match any cases";
    case BridgeError::Kind::unexpectedCallStatusCode:
      return "The call status code is not one of the known codes";
    case BridgeError::Kind::unexpectedCallError:
      return "CALL_ERROR but no errorClass specified";
  }
  return {};
}

}  // namespace

BridgeError::BridgeError(Kind kind, std::string message)
    : kind_(kind),
      message_(std::move(message)),
      description_(kind == Kind::libraryPanic ? message_ : std::string(fixedDescription(kind))) {}

std::string BridgeError::localizedDescription() const {
  return description_;
}

}  // namespace quillmere::app
