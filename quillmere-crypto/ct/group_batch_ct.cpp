// The scan's batched multiplication: the view scalar is secret, the points are
// public (the identity among them, whose double-and-encode state is all zero).

#include <array>
#include <optional>
#include <vector>

#include "quillmere-crypto/ct/ct_check.hpp"
#include "quillmere-crypto/group_batch.hpp"

using namespace quillmere::crypto;

QM_CT_CASE(mul_compress_batch) {
  std::vector<Bytes32> encodings;
  for (std::uint8_t i = 0; i < 5; ++i) {
    std::array<std::uint8_t, 64> bytes{};
    bytes[0] = i;
    bytes[33] = 0xa5;
    encodings.push_back(Point::from_uniform_bytes(bytes).compress());
  }
  encodings.push_back(Bytes32{});  // the identity
  Scalar s = Scalar::random();
  const Scalar kept = s;
  ct::secret(s);
  std::vector<std::optional<Bytes32>> out(encodings.size());
  mul_compress_batch(s, encodings, out);
  for (auto& o : out) ct::declassify(o);
  for (std::size_t i = 0; i < encodings.size(); ++i) {
    const auto p = Point::decompress(std::span<const std::uint8_t, 32>(encodings[i]));
    QM_CT_EXPECT(out[i].has_value() && *out[i] == (kept * *p).compress());
  }
}
