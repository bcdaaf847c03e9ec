#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::types {

using Bytes = std::vector<std::uint8_t>;
using Bytes32 = std::array<std::uint8_t, 32>;
using ByteView = std::span<const std::uint8_t>;

// Lowercase hexadecimal, byte 0 first, high nibble first. Constant time in the
// bytes: blinds and key offsets are written this way.
std::string to_hex(ByteView bytes);

// The value of one hexadecimal digit (either case), or -1. Constant time in the
// character: seed digits pass through here.
int hex_digit_value(char c);

// Two digits per byte, either letter case. Nothing on an odd length or a non-digit.
// Constant time in the digits; only the length and the final verdict are public.
std::optional<Bytes> from_hex(std::string_view text);

// Exactly N bytes of hexadecimal, or nothing.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> from_hex_fixed(std::string_view text) {
  if (text.size() != 2 * N) return std::nullopt;
  auto v = from_hex(text);
  if (!v) return std::nullopt;
  std::array<std::uint8_t, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = (*v)[i];
  return out;
}

inline ByteView as_bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Unsigned 64-bit little-endian, the form of integers inside hashed or encrypted data.
inline std::array<std::uint8_t, 8> u64_le(std::uint64_t v) {
  std::array<std::uint8_t, 8> out{};
  for (std::size_t i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
  return out;
}

inline std::uint64_t read_u64_le(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

}  // namespace quillmere::types
