#pragma once

#include <array>
#include <string_view>

namespace quillmere::crypto::mnemonic {

// The BIP-39 English word list, in list order (sorted, so it can be binary-searched).
extern const std::array<std::string_view, 2048> ENGLISH_WORDS;

}  // namespace quillmere::crypto::mnemonic
