// The scan's batched multiplication, on every path this CPU has, against
// decompressing, multiplying and compressing one point at a time. The first 32 bytes give the scalar; then
// each record is a kind byte and 32 bytes taken as an encoding as they are,
// or (odd kind) 64 bytes mapped to a point, so that valid points are common.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "quillmere-crypto/group_batch.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere::crypto;
  if (size < 32) return 0;
  std::array<std::uint8_t, 64> wide{};
  std::memcpy(wide.data(), data, 32);
  const Scalar s = Scalar::from_bytes_wide(wide);
  std::vector<Bytes32> encodings;
  for (std::size_t at = 32; at < size;) {
    const bool mapped = data[at] & 1;
    const std::size_t need = mapped ? 64 : 32;
    if (size - at - 1 < need) break;
    Bytes32 e;
    if (mapped) {
      std::array<std::uint8_t, 64> uniform;
      std::memcpy(uniform.data(), data + at + 1, 64);
      e = Point::from_uniform_bytes(uniform).compress();
    } else {
      std::memcpy(e.data(), data + at + 1, 32);
    }
    encodings.push_back(e);
    at += 1 + need;
  }
  std::vector<std::optional<Bytes32>> out(encodings.size());
  mul_compress_batch(s, encodings, out);
  for (std::size_t i = 0; i < encodings.size(); ++i) {
    const auto p = Point::decompress(std::span<const std::uint8_t, 32>(encodings[i]));
    if (p.has_value() != out[i].has_value()) std::abort();
    if (p && (s * *p).compress() != *out[i]) std::abort();
  }
  for (const auto path : {detail::BatchPath::serial, detail::BatchPath::avx2, detail::BatchPath::ifma}) {
    if (!detail::batch_path_supported(path)) continue;
    std::vector<std::optional<Bytes32>> on_path(encodings.size());
    detail::mul_compress_batch_on(path, s, encodings, on_path);
    if (on_path != out) std::abort();
  }
  return 0;
}
