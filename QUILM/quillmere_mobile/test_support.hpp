#pragma once

// Helpers shared by the bridge's tests.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "QUILM/quillmere_mobile/wire_buffer.hpp"

namespace quillmere::app::test {

using Bytes = std::vector<std::uint8_t>;

// Bytes in the boundary's layout, spelled out by hand so the tests do not trust the writer.
class ByteBuilder {
 public:
  ByteBuilder& u8(std::uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  ByteBuilder& u32(std::uint32_t v) { return be(v, 4); }
  ByteBuilder& u64(std::uint64_t v) { return be(v, 8); }
  ByteBuilder& text(std::string_view t) {
    u32(static_cast<std::uint32_t>(t.size()));
    bytes.insert(bytes.end(), t.begin(), t.end());
    return *this;
  }
  ByteBuilder& raw(std::initializer_list<std::uint8_t> b) {
    bytes.insert(bytes.end(), b);
    return *this;
  }
  // A library buffer holding the bytes, as a result or an error buffer would.
  WireBuffer buffer() const { return WireBuffer::fromBytes(bytes); }

  Bytes bytes;

 private:
  ByteBuilder& be(std::uint64_t v, int width) {
    for (int i = width - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
};

inline Bytes bytesOf(const WireBuffer& b) {
  const auto s = b.bytes();
  return {s.begin(), s.end()};
}

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-app-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string str() const { return path.string(); }
};

}  // namespace quillmere::app::test
