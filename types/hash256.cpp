#include "types/hash256.hpp"

namespace quillmere::types {

std::string Hash256::to_hex() const {
  return types::to_hex(bytes);
}

}  // namespace quillmere::types
