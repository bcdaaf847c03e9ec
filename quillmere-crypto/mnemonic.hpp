#pragma once

#include <span>
#include <string_view>

#include "quillmere-crypto/keys.hpp"
#include "quillmere-crypto/mnemonic_error.hpp"
#include "types/result.hpp"

namespace quillmere::crypto::mnemonic {

// The step of reading a phrase where its letters become the seed: the words as
// split and lowercased by WalletKeys::from_mnemonic, looked up, checked and turned
// into keys. The text steps before it branch on where the white space falls; from
// here on nothing depends on a word's letters but the two outcomes the user is
// told (an unknown word's position, a checksum mismatch).
types::Result<WalletKeys, MnemonicError> keys_from_words(std::span<const std::string_view> words);

}  // namespace quillmere::crypto::mnemonic
