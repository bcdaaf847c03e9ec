#pragma once

// The app's view of the library's byte buffer: made and freed only by the library, read in place
// by the app.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "quillmere_mobile.h"

namespace quillmere::app {

// The same three fields as the C record, so it passes to the exports as it is.
struct WireBuffer : ::WireBuffer {
  WireBuffer() : ::WireBuffer{0, 0, nullptr} {}
  WireBuffer(const ::WireBuffer& raw) : ::WireBuffer(raw) {}  // NOLINT: returned by the exports

  // A new library buffer holding a copy of `bytes`.
  static WireBuffer fromBytes(std::span<const std::uint8_t> bytes);

  // Hands the buffer back to the library; the value is left empty.
  void release();

  // The `len` bytes in use (none when there is no data).
  std::span<const std::uint8_t> bytes() const;
};

// A text argument: its UTF-8 bytes, every one of them, without a length or a terminator.
WireBuffer lowerText(std::string_view text);

// A text result: the buffer's bytes as UTF-8 (a buffer without data is the empty text). The buffer
// is released in every case.
std::string liftText(WireBuffer buffer);

bool isValidUtf8(std::string_view bytes);

}  // namespace quillmere::app
