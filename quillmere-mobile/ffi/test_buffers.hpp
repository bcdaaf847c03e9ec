#pragma once

#include <cstdint>
#include <string_view>

#include "quillmere-mobile/ffi/include/quillmere_mobile.h"

// What a test needs to hand texts to the exports and give buffers back, the
// way an app does: through the library's own buffer functions.
namespace quillmere::mobile::ffi::test {

inline WireBuffer text(std::string_view t) {
  CallStatus st{};
  return ffi_quillmere_mobile_buffer_from_bytes(
      {static_cast<std::int32_t>(t.size()), reinterpret_cast<const std::uint8_t*>(t.data())}, &st);
}

inline void drop(WireBuffer b) {
  CallStatus st{};
  ffi_quillmere_mobile_buffer_free(b, &st);
}

}  // namespace quillmere::mobile::ffi::test
