#pragma once

#include <compare>
#include <cstdint>
#include <ostream>
#include <string>

namespace quillmere::types {

// A count of motes; 100,000,000 motes make one QUILM.
struct Amount {
  static constexpr std::uint64_t MOTES_PER_QUILM = 100'000'000;

  std::uint64_t motes = 0;

  constexpr Amount() = default;
  constexpr explicit Amount(std::uint64_t m) : motes(m) {}

  // Whole units, a point, and exactly eight fractional digits: "1234.56789012".
  std::string decimal_string() const;
  // decimal_string followed by " QUILM".
  std::string display_string() const;

  friend constexpr auto operator<=>(const Amount&, const Amount&) = default;
};

std::ostream& operator<<(std::ostream& os, const Amount& a);

}  // namespace quillmere::types
