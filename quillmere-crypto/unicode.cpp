#include "quillmere-crypto/unicode.hpp"
#include "types/utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace quillmere::crypto::unicode {

namespace {

struct LowerRun {
  char32_t first;
  char32_t last;
  std::int32_t delta;
  std::uint8_t stride;
};

struct LowerSpecial {
  char32_t cp;
  std::string_view lower;
};

struct CodeRange {
  char32_t first;
  char32_t last;
};

#include "quillmere-crypto/unicode_tables.inc"

constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kSmallSigma = 0x03C3;
constexpr char32_t kFinalSigma = 0x03C2;

// One step through UTF-8 text: a code point, or one byte that is not valid UTF-8.
struct Unit {
  char32_t cp;
  std::size_t len;
  bool valid;
};

constexpr Unit kInvalidByte{0, 1, false};

Unit decode_at(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<std::uint8_t>(s[i]);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t n;
  char32_t cp, min;
  if ((b0 & 0xE0) == 0xC0) {
    n = 2, cp = b0 & 0x1Fu, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, cp = b0 & 0x0Fu, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, cp = b0 & 0x07u, min = 0x10000;
  } else {
    return kInvalidByte;
  }
  if (s.size() - i < n) return kInvalidByte;
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<std::uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) return kInvalidByte;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  // Overlong forms, surrogates and values past the last code point are not characters.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kInvalidByte;
  return {cp, n, true};
}

// The unit that ends at `end` (> 0).
Unit decode_before(std::string_view s, std::size_t end) {
  std::size_t start = end - 1;
  for (int back = 0; start > 0 && back < 3 && (static_cast<std::uint8_t>(s[start]) & 0xC0) == 0x80; ++back) {
    --start;
  }
  const Unit u = decode_at(s, start);
  if (u.valid && start + u.len == end) return u;
  return kInvalidByte;
}

template <std::size_t N>
bool in_ranges(const CodeRange (&table)[N], char32_t cp) {
  const auto it = std::upper_bound(std::begin(table), std::end(table), cp,
                                   [](char32_t c, const CodeRange& r) { return c < r.first; });
  return it != std::begin(table) && cp <= std::prev(it)->last;
}

bool is_cased(char32_t cp) {
  return in_ranges(CASED, cp);
}

bool is_case_ignorable(char32_t cp) {
  return in_ranges(CASE_IGNORABLE, cp);
}

// A capital sigma lowercases to the final form when it ends a word: a cased letter
// precedes it and none follows it, looking past case-ignorable characters both ways.
bool is_final_sigma(std::string_view s, std::size_t start, std::size_t end) {
  bool cased_before = false;
  for (std::size_t j = start; j > 0;) {
    const Unit u = decode_before(s, j);
    if (u.valid && is_case_ignorable(u.cp)) {
      j -= u.len;
      continue;
    }
    cased_before = u.valid && is_cased(u.cp);
    break;
  }
  if (!cased_before) return false;
  for (std::size_t j = end; j < s.size();) {
    const Unit u = decode_at(s, j);
    if (u.valid && is_case_ignorable(u.cp)) {
      j += u.len;
      continue;
    }
    return !(u.valid && is_cased(u.cp));
  }
  return true;
}

void append_lower(char32_t cp, std::string& out) {
  for (const auto& sp : LOWER_SPECIAL) {
    if (sp.cp == cp) {
      out.append(sp.lower);
      return;
    }
  }
  const auto it = std::upper_bound(std::begin(LOWER_RUNS), std::end(LOWER_RUNS), cp,
                                   [](char32_t c, const LowerRun& r) { return c < r.first; });
  if (it != std::begin(LOWER_RUNS)) {
    const LowerRun& r = *std::prev(it);
    if (cp <= r.last && (cp - r.first) % r.stride == 0) {
      cp = static_cast<char32_t>(static_cast<std::int64_t>(cp) + r.delta);
    }
  }
  types::append_utf8(cp, out);
}

// Without a branch on the letter, so typed secrets do not show in the timing.
char ascii_lower(std::uint8_t b) {
  const unsigned upper = static_cast<unsigned>(b - 'A') < 26u;
  return static_cast<char>(b | (upper << 5));
}

}  // namespace

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t b = 0;
  while (b < text.size()) {
    const Unit u = decode_at(text, b);
    if (!u.valid || !is_white_space(u.cp)) break;
    b += u.len;
  }
  text.remove_prefix(b);
  std::size_t e = text.size();
  while (e > 0) {
    const Unit u = decode_before(text, e);
    if (!u.valid || !is_white_space(u.cp)) break;
    e -= u.len;
  }
  return text.substr(0, e);
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t piece = 0;
  for (std::size_t i = 0; i < text.size();) {
    const Unit u = decode_at(text, i);
    if (u.valid && is_white_space(u.cp)) {
      if (i > piece) pieces.push_back(text.substr(piece, i - piece));
      piece = i + u.len;
    }
    i += u.len;
  }
  if (text.size() > piece) pieces.push_back(text.substr(piece));
  return pieces;
}

std::string to_lower(std::string_view text) {
  std::string out;
  // No mapping grows a character's UTF-8 form by more than half (the table generator
  // checks this), so this one allocation holds the whole result.
  out.reserve(text.size() + text.size() / 2);
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b < 0x80) {
      out.push_back(ascii_lower(b));
      ++i;
      continue;
    }
    const Unit u = decode_at(text, i);
    if (!u.valid) {
      out.push_back(text[i]);
    } else if (u.cp == kCapitalSigma) {
      types::append_utf8(is_final_sigma(text, i, i + u.len) ? kFinalSigma : kSmallSigma, out);
    } else {
      append_lower(u.cp, out);
    }
    i += u.len;
  }
  return out;
}

}  // namespace quillmere::crypto::unicode
