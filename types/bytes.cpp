#include "types/bytes.hpp"

namespace quillmere::types {

namespace {
// '0'..'9' for 0..9 and 'a'..'f' for 10..15, without a branch or a table.
char hex_char(unsigned nibble) {
  const unsigned above_nine = (9u - nibble) >> 8 & 1u;  // 1 when nibble > 9
  return static_cast<char>('0' + nibble + above_nine * ('a' - '0' - 10));
}
}  // namespace

int hex_digit_value(char ch) {
  const unsigned c = static_cast<unsigned char>(ch);
  const unsigned num = c ^ 48u;                        // '0'..'9' -> 0..9
  const unsigned is_num = ((num - 10u) >> 8) & 0xffu;   // 0xff when num < 10
  const unsigned alpha = (c & ~32u) - 55u;              // 'A'..'F', 'a'..'f' -> 10..15
  const unsigned is_alpha = (((alpha - 10u) ^ (alpha - 16u)) >> 8) & 0xffu;
  const unsigned valid = is_num | is_alpha;
  const unsigned value = (is_num & num) | (is_alpha & alpha);
  // valid is 0 or 0xff: spread it to a full mask and select value or -1.
  const int mask = -static_cast<int>(valid & 1u);
  return (static_cast<int>(value) & mask) | ~mask;
}

std::string to_hex(ByteView bytes) {
  std::string out(bytes.size() * 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out[2 * i] = hex_char(bytes[i] >> 4);
    out[2 * i + 1] = hex_char(bytes[i] & 0x0fu);
  }
  return out;
}

std::optional<Bytes> from_hex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  Bytes out(text.size() / 2);
  int invalid = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int hi = hex_digit_value(text[2 * i]);
    const int lo = hex_digit_value(text[2 * i + 1]);
    invalid |= hi | lo;  // negative once any digit was not one
    out[i] = static_cast<std::uint8_t>(((hi & 0x0f) << 4) | (lo & 0x0f));
  }
  if (invalid < 0) return std::nullopt;
  return out;
}

}  // namespace quillmere::types
