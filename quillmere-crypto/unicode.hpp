#pragma once

#include <string>
#include <string_view>
#include <vector>

// The little Unicode that reading user-typed keys and phrases needs: the White_Space
// property and the full lower-case mapping, over UTF-8 text. Bytes that are not valid
// UTF-8 are never white space and pass through unchanged.
namespace quillmere::crypto::unicode {

// The White_Space property.
bool is_white_space(char32_t c);

// `text` without the White_Space characters at either end.
std::string_view trim_white_space(std::string_view text);

// The pieces of `text` between runs of White_Space; never an empty piece.
std::vector<std::string_view> split_white_space(std::string_view text);

// The full lower-case mapping of every character, multi-character mappings and the
// final-sigma rule included. The result's buffer is allocated once and never grows,
// so a caller holding secret text can wipe the one copy it gets.
std::string to_lower(std::string_view text);

}  // namespace quillmere::crypto::unicode
