#include "quillmere-mobile/ffi/wire.hpp"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "quillmere-mobile/ffi/fatal.hpp"

namespace quillmere::mobile::ffi {

static_assert(sizeof(std::size_t) >= sizeof(std::uint64_t), "buffer sizes are 64-bit");

namespace {

// The non-null data of a buffer with nothing allocated; never dereferenced.
std::uint8_t* dangling() {
  static std::uint8_t anchor;
  return &anchor;
}

std::uint8_t* allocate(std::size_t n) {
  auto* p = static_cast<std::uint8_t*>(std::malloc(n));
  if (p == nullptr) broken_invariant("out of memory");
  return p;
}

void check_buffer(const WireBuffer& buf) {
  if (buf.data == nullptr && (buf.capacity != 0 || buf.len != 0)) {
    broken_invariant("buffer without data has a size");
  }
  if (buf.len > buf.capacity) broken_invariant("buffer length exceeds its capacity");
}

constexpr std::size_t MAX_WIRE_LENGTH = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

}  // namespace

WireWriter::~WireWriter() {
  std::free(data_);
}

void WireWriter::append(const std::uint8_t* bytes, std::size_t n) {
  if (n == 0) return;
  if (cap_ - len_ < n) {
    std::size_t want = cap_ == 0 ? 64 : cap_ * 2;
    if (want - len_ < n) want = len_ + n;
    auto* p = static_cast<std::uint8_t*>(std::realloc(data_, want));
    if (p == nullptr) broken_invariant("out of memory");
    data_ = p;
    cap_ = want;
  }
  std::memcpy(data_ + len_, bytes, n);
  len_ += n;
}

void WireWriter::put_u8(std::uint8_t v) {
  append(&v, 1);
}

void WireWriter::put_u32(std::uint32_t v) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                             static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
  append(b, sizeof b);
}

void WireWriter::put_i32(std::int32_t v) {
  put_u32(static_cast<std::uint32_t>(v));
}

void WireWriter::put_u64(std::uint64_t v) {
  put_u32(static_cast<std::uint32_t>(v >> 32));
  put_u32(static_cast<std::uint32_t>(v));
}

void WireWriter::put_length(std::size_t n) {
  if (n > MAX_WIRE_LENGTH) broken_invariant("length does not fit in 31 bits");
  put_i32(static_cast<std::int32_t>(n));
}

void WireWriter::put_text(std::string_view text) {
  put_length(text.size());
  append(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void WireWriter::put_count(std::size_t count) {
  put_length(count);
}

WireBuffer WireWriter::into_buffer() && {
  WireBuffer out{cap_, len_, cap_ == 0 ? dangling() : data_};
  data_ = nullptr;
  len_ = cap_ = 0;
  return out;
}

OwnedBytes::OwnedBytes(WireBuffer buf) {
  check_buffer(buf);
  data_ = buf.data;
  len_ = static_cast<std::size_t>(buf.len);
  cap_ = static_cast<std::size_t>(buf.capacity);
}

OwnedBytes::~OwnedBytes() {
  if (cap_ != 0) std::free(data_);
}

std::string_view OwnedBytes::text() const {
  if (len_ == 0) return {};
  return {reinterpret_cast<const char*>(data_), len_};
}

WireBuffer text_buffer(std::string_view text) {
  if (text.empty()) return {0, 0, dangling()};
  std::uint8_t* p = allocate(text.size());
  std::memcpy(p, text.data(), text.size());
  return {text.size(), text.size(), p};
}

WireBuffer null_buffer() {
  return {0, 0, nullptr};
}

WireBuffer buffer_from_bytes(ByteSpan span) {
  if (span.len < 0) broken_invariant("byte span with a negative length");
  if (span.data == nullptr && span.len != 0) broken_invariant("byte span without data has a length");
  const auto n = static_cast<std::size_t>(span.len);
  if (n == 0) return {0, 0, dangling()};
  std::uint8_t* p = allocate(n);
  std::memcpy(p, span.data, n);
  return {n, n, p};
}

void release_buffer(WireBuffer buf) {
  [[maybe_unused]] const OwnedBytes taken{buf};
}

}  // namespace quillmere::mobile::ffi
