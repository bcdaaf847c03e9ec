#include "QUILM/quillmere_mobile/canonical_text.hpp"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "QUILM/quillmere_mobile/fatal.hpp"

namespace quillmere::app {
namespace {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

const UNormalizer2* nfc() {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* instance = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) fatalStop("the Unicode normalization data is missing");
  return instance;
}

// `text` as UTF-16, or nothing when it is not valid UTF-8.
bool toUtf16(std::string_view text, std::vector<UChar>& out) {
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = 0;
  const auto size = static_cast<std::int32_t>(text.size());
  u_strFromUTF8(nullptr, 0, &length, text.data(), size, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
  out.resize(static_cast<std::size_t>(length));
  status = U_ZERO_ERROR;
  u_strFromUTF8(out.data(), length, &length, text.data(), size, &status);
  return U_SUCCESS(status);
}

std::vector<UChar> normalized(const std::vector<UChar>& text) {
  const auto length = static_cast<std::int32_t>(text.size());
  std::vector<UChar> out(text.size());
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t written = unorm2_normalize(nfc(), text.data(), length, out.data(),
                                          static_cast<std::int32_t>(out.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {  // composed forms are rarely longer, but can be
    out.resize(static_cast<std::size_t>(written));
    status = U_ZERO_ERROR;
    written = unorm2_normalize(nfc(), text.data(), length, out.data(), written, &status);
  }
  if (U_FAILURE(status)) fatalStop("Unicode normalization failed");
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::string toUtf8(const std::vector<UChar>& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = 0;
  const auto size = static_cast<std::int32_t>(text.size());
  u_strToUTF8(nullptr, 0, &length, text.data(), size, &status);
  std::string out(static_cast<std::size_t>(length), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), length, &length, text.data(), size, &status);
  if (U_FAILURE(status)) fatalStop("Unicode normalization failed");
  return out;
}

}  // namespace

std::string canonicalForm(std::string_view text) {
  // ASCII is its own NFC. A text beyond the normalizer's 32-bit lengths (none crosses the
  // boundary) is compared by its bytes.
  if (isAscii(text) || text.size() > INT32_MAX / 4) return std::string(text);
  std::vector<UChar> utf16;
  if (!toUtf16(text, utf16)) return std::string(text);
  return toUtf8(normalized(utf16));
}

bool canonicallyEquivalent(std::string_view a, std::string_view b) {
  return a == b || canonicalForm(a) == canonicalForm(b);
}

}  // namespace quillmere::app
