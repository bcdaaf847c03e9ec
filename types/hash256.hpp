#pragma once

#include <compare>
#include <string>

#include "types/bytes.hpp"

namespace quillmere::types {

// 32 bytes; transaction identifiers are Hash256 values.
struct Hash256 {
  Bytes32 bytes{};

  // 64 lowercase hexadecimal digits.
  std::string to_hex() const;

  friend auto operator<=>(const Hash256&, const Hash256&) = default;
};

}  // namespace quillmere::types
