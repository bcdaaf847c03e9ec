#include "QUILM/src/format_amount.hpp"

namespace quillmere::app {
namespace {

std::string grouped(std::string_view digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    out += digits[i];
    const std::size_t after = digits.size() - i - 1;
    if (after != 0 && after % 3 == 0) out += ',';
  }
  return out;
}

}  // namespace

std::string formatAmount(std::optional<std::string_view> amount) {
  if (!amount || amount->empty()) return "—";
  const std::size_t point = amount->find('.');
  const std::string_view whole = amount->substr(0, point);
  std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : amount->substr(point + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  return grouped(whole) + "." + (fraction.empty() ? std::string("00") : std::string(fraction));
}

}  // namespace quillmere::app
