#pragma once

// The library's half of the boundary's byte format: a growable byte vector whose storage is
// handed over as a WireBuffer without a copy, and the take-over of argument buffers back into
// owned bytes, also without a copy. Integers are big-endian; a text nested in a record, sequence
// or error carries a signed 32-bit length, a text on its own fills its whole buffer.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quillmere-mobile/ffi/include/quillmere_mobile.h"

namespace quillmere::mobile::ffi {

class WireWriter {
 public:
  WireWriter() = default;
  ~WireWriter();
  WireWriter(const WireWriter&) = delete;
  WireWriter& operator=(const WireWriter&) = delete;

  void put_u8(std::uint8_t v);
  void put_i32(std::int32_t v);
  void put_u32(std::uint32_t v);
  void put_u64(std::uint64_t v);
  // A text inside a record, sequence or error: its length, then its bytes.
  void put_text(std::string_view text);
  // The element count in front of a sequence.
  void put_count(std::size_t count);

  std::size_t size() const { return len_; }

  // Hands the storage over as it is (capacity included); the writer is empty afterwards.
  WireBuffer into_buffer() &&;

 private:
  void append(const std::uint8_t* bytes, std::size_t n);
  void put_length(std::size_t n);

  std::uint8_t* data_ = nullptr;
  std::size_t len_ = 0;
  std::size_t cap_ = 0;
};

// An argument buffer taken over by the library: freed when this goes out of scope.
class OwnedBytes {
 public:
  // Ends the process when `buf` breaks the buffer invariants.
  explicit OwnedBytes(WireBuffer buf);
  ~OwnedBytes();
  OwnedBytes(const OwnedBytes&) = delete;
  OwnedBytes& operator=(const OwnedBytes&) = delete;

  // The bytes as text. Not validated: the app sends only the UTF-8 of its own texts.
  std::string_view text() const;
  std::size_t size() const { return len_; }

 private:
  std::uint8_t* data_;
  std::size_t len_;
  std::size_t cap_;
};

// A fresh buffer holding a copy of `text`'s bytes, without a prefix.
WireBuffer text_buffer(std::string_view text);

// The placeholder result of a failed call: no data at all.
WireBuffer null_buffer();

// Exactly `span.len` bytes copied into a new buffer; a negative length or missing data ends the process.
WireBuffer buffer_from_bytes(ByteSpan span);

// Releases a buffer the library made; an inconsistent buffer ends the process.
void release_buffer(WireBuffer buf);

}  // namespace quillmere::mobile::ffi
