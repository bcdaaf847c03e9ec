#pragma once

#include <string>

namespace quillmere::types {

// Appends the UTF-8 encoding of one code point (at most U+10FFFF; surrogates are
// the caller's to exclude).
void append_utf8(char32_t cp, std::string& out);

}  // namespace quillmere::types
