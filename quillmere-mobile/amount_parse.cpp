#include "quillmere-mobile/amount_parse.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "types/amount.hpp"

namespace quillmere::mobile {
namespace {

// UTF-8 forms of the characters with the Unicode White_Space property.
constexpr std::array<std::string_view, 25> WHITE_SPACE = {
    "\t",           "\n",           "\v",           "\f",           "\r",           " ",
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80",
};

std::size_t leading_space(std::string_view s) {
  for (auto ws : WHITE_SPACE)
    if (s.starts_with(ws)) return ws.size();
  return 0;
}

std::size_t trailing_space(std::string_view s) {
  for (auto ws : WHITE_SPACE)
    if (s.ends_with(ws)) return ws.size();
  return 0;
}

std::string_view trim_white_space(std::string_view s) {
  while (std::size_t n = leading_space(s)) s.remove_prefix(n);
  while (std::size_t n = trailing_space(s)) s.remove_suffix(n);
  return s;
}

// An optional "+" and at least one decimal digit, within 64 bits.
std::optional<std::uint64_t> parse_u64(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto d = static_cast<std::uint64_t>(c - '0');
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

MobileError amount_error(const char* text) {
  return MobileError::failed(text);
}

}  // namespace

types::Result<std::uint64_t, MobileError> parse_amount(std::string_view amount) {
  std::string text(trim_white_space(amount));
  for (char& c : text)
    if (c == ',') c = '.';
  if (text.empty() || text.front() == '-') return types::Err{amount_error("enter a positive amount")};

  const std::size_t point = text.find('.');
  const std::string_view all(text);
  const std::string_view whole_text = all.substr(0, point);
  std::string fraction_text(point == std::string::npos ? std::string_view{} : all.substr(point + 1));
  if (fraction_text.size() > 8) return types::Err{amount_error("at most 8 decimal places")};

  std::uint64_t whole = 0;
  if (!whole_text.empty()) {
    auto w = parse_u64(whole_text);
    if (!w) return types::Err{amount_error("not a number")};
    whole = *w;
  }
  fraction_text.append(8 - fraction_text.size(), '0');
  auto fraction = parse_u64(fraction_text);
  if (!fraction) return types::Err{amount_error("not a number")};

  std::uint64_t motes = 0;
  if (__builtin_mul_overflow(whole, types::Amount::MOTES_PER_QUILM, &motes) ||
      __builtin_add_overflow(motes, *fraction, &motes) || motes == 0)
    return types::Err{amount_error("amount too small or too large")};
  return motes;
}

}  // namespace quillmere::mobile
