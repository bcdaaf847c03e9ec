#include "quillmere-crypto/commit.hpp"

#include <openssl/evp.h>

#include <array>
#include <cstdlib>

namespace quillmere::crypto {

namespace commit {

namespace {

// SHA3-512 of the compressed base point, mapped into the group: the blinding
// generator shared with the range-proof construction.
Point derive_h() {
  const Bytes32 g = Point::base().compress();
  std::array<std::uint8_t, 64> digest{};
  unsigned int len = 0;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  const bool ok = ctx != nullptr && EVP_DigestInit_ex(ctx, EVP_sha3_512(), nullptr) == 1 &&
                  EVP_DigestUpdate(ctx, g.data(), g.size()) == 1 &&
                  EVP_DigestFinal_ex(ctx, digest.data(), &len) == 1 && len == digest.size();
  EVP_MD_CTX_free(ctx);
  if (!ok) std::abort();  // a constant of the system cannot be made: nothing can go on
  return Point::from_uniform_bytes(digest);
}

}  // namespace

const Point& generator_g() {
  static const Point g = Point::base();
  return g;
}

const Point& generator_h() {
  static const Point h = derive_h();
  return h;
}

const FixedBase& generator_h_table() {
  static const FixedBase table(generator_h());
  return table;
}

}  // namespace commit

Bytes32 Commitment::new_(std::uint64_t value, const Scalar& blind) {
  // Both products from fixed-base tables: scanning opens a commitment per candidate.
  return (Point::mul_base(Scalar::from_u64(value)) + commit::generator_h_table().mul(blind)).compress();
}

}  // namespace quillmere::crypto
