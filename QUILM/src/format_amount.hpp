#pragma once

// The display form of the library's amount texts ("1234.50000000" shows as "1,234.5").

#include <optional>
#include <string>
#include <string_view>

namespace quillmere::app {

// "—" for no text or the empty text; otherwise the integer part grouped by threes with ",", and
// the fraction without trailing zeros, or ".00" when nothing of it is left. The same separators
// whatever the locale.
std::string formatAmount(std::optional<std::string_view> amount);

}  // namespace quillmere::app
