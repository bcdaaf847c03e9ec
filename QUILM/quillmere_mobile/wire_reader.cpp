#include "QUILM/quillmere_mobile/wire_reader.hpp"

#include <limits>

#include "QUILM/quillmere_mobile/bridge_error.hpp"
#include "QUILM/quillmere_mobile/fatal.hpp"

namespace quillmere::app {

namespace {

constexpr std::size_t largestLength = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

}  // namespace

WireReader::WireReader(const WireBuffer& buffer) {
  if (buffer.data == nullptr) fatalStop("a value to be read from the wallet library came without data");
  if (buffer.len > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    fatalStop("a buffer from the wallet library claims an impossible length");
  bytes_ = buffer.bytes();
}

std::uint8_t WireReader::readU8() {
  return static_cast<std::uint8_t>(readBigEndian(1));
}

std::uint32_t WireReader::readU32() {
  return static_cast<std::uint32_t>(readBigEndian(4));
}

std::uint64_t WireReader::readU64() {
  return readBigEndian(8);
}

std::span<const std::uint8_t> WireReader::readBytes(std::size_t count) {
  if (bytes_.size() - position_ < count) throw BridgeError::bufferOverflow();
  const auto run = bytes_.subspan(position_, count);
  position_ += count;
  return run;
}

std::string WireReader::readText() {
  const std::int32_t length = readI32();
  if (length < 0) fatalStop("a text from the wallet library has a negative length");
  const auto run = readBytes(static_cast<std::size_t>(length));
  std::string text(run.begin(), run.end());
  if (!isValidUtf8(text)) fatalStop("the wallet library returned a text that is not valid UTF-8");
  return text;
}

std::size_t WireReader::readCount() {
  const std::int32_t count = readI32();
  if (count < 0) fatalStop("a sequence from the wallet library has a negative count");
  return static_cast<std::size_t>(count);
}

std::uint64_t WireReader::readBigEndian(std::size_t width) {
  std::uint64_t value = 0;
  for (std::uint8_t byte : readBytes(width)) value = (value << 8) | byte;
  return value;
}

void WireWriter::writeText(std::string_view text) {
  writeCount(text.size());
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void WireWriter::writeCount(std::size_t count) {
  if (count > largestLength) fatalStop("a text or sequence too long for the boundary");
  writeI32(static_cast<std::int32_t>(count));
}

void WireWriter::writeBigEndian(std::uint64_t value, std::size_t width) {
  for (std::size_t i = width; i-- > 0;) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace quillmere::app
