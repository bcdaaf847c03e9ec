#include "quillmere-crypto/schnorr.hpp"

#include <algorithm>

#include "quillmere-crypto/commit.hpp"
#include "quillmere-crypto/hash.hpp"
#include "quillmere-crypto/labels.hpp"
#include "quillmere-crypto/random.hpp"

namespace quillmere::crypto {

std::array<std::uint8_t, 64> Signature::to_bytes() const {
  std::array<std::uint8_t, 64> out{};
  std::copy(r.begin(), r.end(), out.begin());
  std::copy(s.begin(), s.end(), out.begin() + 32);
  return out;
}

namespace schnorr {

namespace {

Scalar challenge(const Bytes32& R, const Bytes32& X, types::ByteView message) {
  return hash_to_scalar(labels::SCHNORR, {R, X, message}, labels::SUFFIX_CHALLENGE);
}

// x·P, through a precomputed table when P is G or H (what every signer here
// signs over): about a quarter of the cost of a variable-base product.
Point times(const Scalar& x, const Point& P) {
  if (P == Point::base()) return Point::mul_base(x);
  if (P == commit::generator_h()) return commit::generator_h_table().mul(x);
  return x * P;
}

}  // namespace

Signature sign(const Scalar& x, const Point& P, types::ByteView message) {
  const Bytes32 X = times(x, P).compress();

  // The nonce must stay secret and unique even when the random source is broken,
  // so it is derived from the secret and the message, with z only as extra entropy.
  Bytes32 z{};
  (void)try_fill_random(z);
  const Scalar k = hash_to_scalar(labels::SCHNORR_NONCE, {x.to_bytes(), message, z}, labels::SUFFIX_NONCE);

  const Bytes32 R = times(k, P).compress();
  const Scalar c = challenge(R, X, message);
  const Scalar s = k + c * x;
  return Signature{R, s.to_bytes()};
}

bool verify(const Signature& sig, const Point& P, const Bytes32& X, types::ByteView message) {
  const auto R = Point::decompress(std::span<const std::uint8_t, 32>(sig.r));
  const auto Xp = Point::decompress(std::span<const std::uint8_t, 32>(X));
  const auto s = Scalar::from_canonical_bytes(std::span<const std::uint8_t, 32>(sig.s));
  if (!R || !Xp || !s) return false;
  const Scalar c = challenge(sig.r, X, message);
  return (*s * P).compress() == (*R + c * *Xp).compress();
}

}  // namespace schnorr
}  // namespace quillmere::crypto
