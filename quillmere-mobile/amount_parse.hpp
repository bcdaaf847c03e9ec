#pragma once

#include <cstdint>
#include <string_view>

#include "quillmere-mobile/mobile_error.hpp"
#include "types/result.hpp"

namespace quillmere::mobile {

// Motes from the user's amount text: a decimal point or comma, at most eight decimals.
types::Result<std::uint64_t, MobileError> parse_amount(std::string_view amount);

}  // namespace quillmere::mobile
