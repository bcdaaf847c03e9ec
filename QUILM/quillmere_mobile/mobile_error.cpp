#include "QUILM/quillmere_mobile/mobile_error.hpp"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "QUILM/quillmere_mobile/canonical_text.hpp"
#include "QUILM/quillmere_mobile/value_hasher.hpp"

namespace quillmere::app {

namespace {

void appendUnicodeEscape(std::string& out, std::uint32_t scalar) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(scalar));
  out += hex;
}

}  // namespace

std::string quotedLiteral(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    switch (byte) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\0':
        out += "\\0";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      default:
        break;
    }
    if (byte < 0x20 || byte == 0x7f) {
      appendUnicodeEscape(out, byte);
    } else if (byte == 0xc2 && i + 1 < text.size() && static_cast<std::uint8_t>(text[i + 1]) >= 0x80 &&
               static_cast<std::uint8_t>(text[i + 1]) <= 0x9f) {
      // U+0080 to U+009F: the second set of control characters.
      appendUnicodeEscape(out, static_cast<std::uint8_t>(text[++i]));
    } else {
      out += static_cast<char>(byte);
    }
  }
  out += '"';
  return out;
}

MobileError::MobileError(Case errorCase, std::string msg)
    : case_(errorCase),
      msg_(std::move(msg)),
      description_("QUILM.MobileError.Failed(msg: " + quotedLiteral(msg_) + ")") {}

bool MobileError::operator==(const MobileError& other) const {
  return case_ == other.case_ && canonicallyEquivalent(msg_, other.msg_);
}

}  // namespace quillmere::app

std::size_t std::hash<quillmere::app::MobileError>::operator()(
    const quillmere::app::MobileError& error) const noexcept {
  quillmere::app::ValueHasher hasher;
  hasher.feed(static_cast<std::uint64_t>(error.errorCase()));
  hasher.feed(error.msg());
  return hasher.finish();
}
