#pragma once

#include <string_view>

#include "quillmere-crypto/group.hpp"
#include "storage/wallet_error.hpp"
#include "types/result.hpp"

namespace quillmere::wallet {

// A stored scalar: 64 hexadecimal digits (either case) of a canonical
// 32-byte scalar.
types::Result<crypto::Scalar, storage::WalletError> scalar_from_hex(std::string_view text);

}  // namespace quillmere::wallet
