#pragma once

// Texts as Unicode compares them: two texts are the same when they are canonically equivalent
// ("café" with a precomposed é and with e + U+0301), which is what their Normalization Form C
// (NFC) shows. The records and MobileError compare and hash their texts this way.

#include <string>
#include <string_view>

namespace quillmere::app {

// The NFC form of `text`, as UTF-8. Text that is not valid UTF-8 has no canonical form and is
// returned unchanged, so such a text is only ever equivalent to the same bytes.
std::string canonicalForm(std::string_view text);

// Whether `a` and `b` are canonically equivalent.
bool canonicallyEquivalent(std::string_view a, std::string_view b);

}  // namespace quillmere::app
