#include "QUILM/quillmere_mobile/wire_buffer.hpp"

#include <limits>

#include "QUILM/quillmere_mobile/call.hpp"
#include "QUILM/quillmere_mobile/fatal.hpp"
#include "QUILM/quillmere_mobile/library_exports.hpp"

namespace quillmere::app {

WireBuffer WireBuffer::fromBytes(std::span<const std::uint8_t> bytes) {
  return nonThrowing([&] {
    entryGuard();
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      fatalStop("a text of 2147483648 bytes or more cannot cross to the wallet library");
    const ByteSpan span{static_cast<std::int32_t>(bytes.size()), bytes.data()};
    return WireBuffer(callWithoutError(libraryExports().bufferFromBytes, span));
  });
}

void WireBuffer::release() {
  const ::WireBuffer raw = *this;
  *this = WireBuffer();
  nonThrowing([&] {
    entryGuard();
    callWithoutError(libraryExports().bufferFree, raw);
  });
}

std::span<const std::uint8_t> WireBuffer::bytes() const {
  if (data == nullptr) return {};
  return {data, static_cast<std::size_t>(len)};
}

WireBuffer lowerText(std::string_view text) {
  return WireBuffer::fromBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string liftText(WireBuffer buffer) {
  const std::span<const std::uint8_t> bytes = buffer.bytes();
  std::string text(bytes.begin(), bytes.end());
  buffer.release();
  if (!isValidUtf8(text)) fatalStop("the wallet library returned a text that is not valid UTF-8");
  return text;
}

bool isValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    std::size_t extra = 0;
    std::uint32_t scalar = 0;
    std::uint32_t smallest = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xe0) == 0xc0) {
      extra = 1, scalar = lead & 0x1f, smallest = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
      extra = 2, scalar = lead & 0x0f, smallest = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
      extra = 3, scalar = lead & 0x07, smallest = 0x10000;
    } else {
      return false;
    }
    if (bytes.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<std::uint8_t>(bytes[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      scalar = (scalar << 6) | (next & 0x3f);
    }
    // Overlong forms, UTF-16 surrogates and values past the last scalar are not UTF-8.
    if (scalar < smallest || (scalar >= 0xd800 && scalar <= 0xdfff) || scalar > 0x10ffff) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace quillmere::app
