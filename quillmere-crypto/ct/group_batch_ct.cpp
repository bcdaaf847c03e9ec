// The scan's batched multiplication: the view scalar is secret, the points are
// public (the identity among them, whose double-and-encode state is all zero).

#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "quillmere-crypto/ct/ct_check.hpp"
#include "quillmere-crypto/group_batch.hpp"

using namespace quillmere::crypto;

namespace {

// Eleven points fill one vector of eight lanes and part of another.
void check_path(detail::BatchPath path) {
  std::vector<Bytes32> encodings;
  for (std::uint8_t i = 0; i < 10; ++i) {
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
  detail::mul_compress_batch_on(path, s, encodings, out);
  for (auto& o : out) ct::declassify(o);
  for (std::size_t i = 0; i < encodings.size(); ++i) {
    const auto p = Point::decompress(std::span<const std::uint8_t, 32>(encodings[i]));
    QM_CT_EXPECT(out[i].has_value() && *out[i] == (kept * *p).compress());
  }
}

}  // namespace

QM_CT_CASE(mul_compress_batch) {
  check_path(detail::batch_path_selected());
  check_path(detail::BatchPath::serial);
}

// Valgrind models AVX2 but no AVX-512: memcheck checks the AVX2 lanes, and the
// virtual CPU it shows lacks the IFMA path, which the case then says rather than
// pass unseen. (Both lane paths share their curve code, backend/batch_lanes.inc.)
QM_CT_CASE(mul_compress_batch_ifma_lanes) {
  if (!detail::batch_path_supported(detail::BatchPath::ifma)) {
    std::printf("  (this CPU has no AVX-512 IFMA: lanes not checked)\n");
    return;
  }
  check_path(detail::BatchPath::ifma);
}

QM_CT_CASE(mul_compress_batch_avx2_lanes) {
  if (!detail::batch_path_supported(detail::BatchPath::avx2)) {
    std::printf("  (this CPU has no AVX2: lanes not checked)\n");
    return;
  }
  check_path(detail::BatchPath::avx2);
}
