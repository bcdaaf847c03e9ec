#pragma once

// Reading and writing the values that travel inside a buffer: big-endian integers, texts with a
// 32-bit length, optionals with a tag byte, sequences with a 32-bit count.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "QUILM/quillmere_mobile/wire_buffer.hpp"

namespace quillmere::app {

// A read position over a buffer's bytes, read in place. A read that needs more bytes than remain
// throws BridgeError::bufferOverflow.
class WireReader {
 public:
  // The buffer must hold data: the library never returns a record or an error without.
  explicit WireReader(const WireBuffer& buffer);

  std::uint8_t readU8();
  std::int32_t readI32() { return static_cast<std::int32_t>(readU32()); }
  std::uint32_t readU32();
  std::uint64_t readU64();
  std::span<const std::uint8_t> readBytes(std::size_t count);
  // A nested text: its length, then its UTF-8 bytes.
  std::string readText();
  // The element count in front of a sequence.
  std::size_t readCount();

  bool atEnd() const { return position_ == bytes_.size(); }

 private:
  std::uint64_t readBigEndian(std::size_t width);

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

class WireWriter {
 public:
  void writeU8(std::uint8_t value) { bytes_.push_back(value); }
  void writeI32(std::int32_t value) { writeU32(static_cast<std::uint32_t>(value)); }
  void writeU32(std::uint32_t value) { writeBigEndian(value, 4); }
  void writeU64(std::uint64_t value) { writeBigEndian(value, 8); }
  void writeText(std::string_view text);
  void writeCount(std::size_t count);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  void writeBigEndian(std::uint64_t value, std::size_t width);

  std::vector<std::uint8_t> bytes_;
};

}  // namespace quillmere::app
