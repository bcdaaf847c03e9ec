#pragma once

#include "quillmere-crypto/group.hpp"
#include "types/bytes.hpp"

namespace quillmere::crypto {

// r, the compressed nonce point, then s, the canonical response scalar.
struct Signature {
  Bytes32 r{};
  Bytes32 s{};

  std::array<std::uint8_t, 64> to_bytes() const;
  friend bool operator==(const Signature&, const Signature&) = default;
};

namespace schnorr {
// A signature by x over the base P on message.
Signature sign(const Scalar& x, const Point& P, types::ByteView message);
// s·P == R + c·X, with X the signer's compressed public point. Used by the node
// stand-in and the tests; no wallet path verifies.
bool verify(const Signature& sig, const Point& P, const Bytes32& X, types::ByteView message);
}  // namespace schnorr

}  // namespace quillmere::crypto
