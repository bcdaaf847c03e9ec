#include "types/amount.hpp"

#include <cstdio>

namespace quillmere::types {

std::string Amount::decimal_string() const {
  char buf[40];
  const int n =
      std::snprintf(buf, sizeof buf, "%llu.%08llu", static_cast<unsigned long long>(motes / MOTES_PER_QUILM),
                    static_cast<unsigned long long>(motes % MOTES_PER_QUILM));
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string Amount::display_string() const {
  return decimal_string() + " QUILM";
}

std::ostream& operator<<(std::ostream& os, const Amount& a) {
  return os << a.display_string();
}

}  // namespace quillmere::types
