// The hex texts of secrets: blinds and key offsets are written with to_hex, and
// their digits (and a plain seed file's) are read with hex_digit_value.

#include <array>
#include <string>

#include "quillmere-crypto/ct/ct_check.hpp"
#include "types/bytes.hpp"

namespace ct = quillmere::crypto::ct;
namespace types = quillmere::types;

QM_CT_CASE(hex_of_secret_bytes) {
  std::array<std::uint8_t, 32> secret{};
  for (std::size_t i = 0; i < secret.size(); ++i) secret[i] = static_cast<std::uint8_t>(37 * i + 11);
  ct::secret(secret);
  std::string text = types::to_hex(secret);

  std::array<std::uint8_t, 32> back{};
  int invalid = 0;
  for (std::size_t i = 0; i < back.size(); ++i) {
    const int hi = types::hex_digit_value(text[2 * i]);
    const int lo = types::hex_digit_value(text[2 * i + 1]);
    invalid |= hi | lo;
    back[i] = static_cast<std::uint8_t>(((hi & 0x0f) << 4) | (lo & 0x0f));
  }
  ct::declassify(invalid);
  ct::declassify(back);
  ct::declassify(secret);
  QM_CT_EXPECT(invalid >= 0);
  QM_CT_EXPECT(back == secret);
}
