#pragma once

// What the group's tests share: hexadecimal fixtures, a reproducible random source, libsodium
// as the reference and the RFC 9496 multiples of the base point. Test code only.

#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>

#include "quillmere-crypto/edwards.hpp"
#include "quillmere-crypto/field25519.hpp"
#include "quillmere-crypto/group.hpp"
#include "types/bytes.hpp"

namespace quillmere::crypto::testing {

inline Bytes32 hex32(const std::string& h) {
  auto v = types::from_hex_fixed<32>(h);
  EXPECT_TRUE(v.has_value()) << h;
  return v.value_or(Bytes32{});
}

// Reproducible pseudo-random bytes: libsodium's seeded generator.
class Rng {
 public:
  explicit Rng(std::uint8_t tag) { seed_[0] = tag; }
  template <std::size_t N>
  std::array<std::uint8_t, N> bytes() {
    std::array<std::uint8_t, N> out;
    ++seed_[1];
    if (seed_[1] == 0) ++seed_[2];
    randombytes_buf_deterministic(out.data(), N, seed_.data());
    return out;
  }
  Scalar scalar() { return Scalar::from_bytes_wide(bytes<64>()); }
  Point point() { return Point::from_uniform_bytes(bytes<64>()); }

 private:
  std::array<std::uint8_t, randombytes_SEEDBYTES> seed_{};
};

// s·P by libsodium, with the identity as its all-zero encoding (libsodium reports it as a failure).
inline Bytes32 sodium_scalarmult(const Scalar& s, const Bytes32& p) {
  Bytes32 out{};
  if (crypto_scalarmult_ristretto255(out.data(), s.to_bytes().data(), p.data()) != 0) out.fill(0);
  return out;
}

// The points of order dividing 4: P plus any of them is P again as a group element.
inline std::array<detail::EdwardsPoint, 4> four_torsion() {
  using namespace detail;
  const Fe zero = kFeZero, one = kFeOne, minus_one = fe_neg(kFeOne);
  return {EdwardsPoint{zero, one, one, zero}, EdwardsPoint{zero, minus_one, one, zero},
          EdwardsPoint{kSqrtM1, zero, one, zero}, EdwardsPoint{fe_neg(kSqrtM1), zero, one, zero}};
}

// RFC 9496, Appendix A: the encodings of 0·B to 15·B.
inline constexpr const char* kMultiplesOfBase[16] = {
    "0000000000000000000000000000000000000000000000000000000000000000",
    "e2f2ae0a6abc4e71a884a961c500515f58e30b6aa582dd8db6a65945e08d2d76",
    "6a493210f7499cd17fecb510ae0cea23a110e8d5b901f8acadd3095c73a3b919",
    "94741f5d5d52755ece4f23f044ee27d5d1ea1e2bd196b462166b16152a9d0259",
    "da80862773358b466ffadfe0b3293ab3d9fd53c5ea6c955358f568322daf6a57",
    "e882b131016b52c1d3337080187cf768423efccbb517bb495ab812c4160ff44e",
    "f64746d3c92b13050ed8d80236a7f0007c3b3f962f5ba793d19a601ebb1df403",
    "44f53520926ec81fbd5a387845beb7df85a96a24ece18738bdcfa6a7822a176d",
    "903293d8f2287ebe10e2374dc1a53e0bc887e592699f02d077d5263cdd55601c",
    "02622ace8f7303a31cafc63f8fc48fdc16e1c8c8d234b2f0d6685282a9076031",
    "20706fd788b2720a1ed2a5dad4952b01f413bcf0e7564de8cdc816689e2db95f",
    "bce83f8ba5dd2fa572864c24ba1810f9522bc6004afe95877ac73241cafdab42",
    "e4549ee16b9aa03099ca208c67adafcafa4c3f3e4e5303de6026e3ca8ff84460",
    "aa52e000df2e16f55fb1032fc33bc42742dad6bd5a8fc0be0167436c5948501f",
    "46376b80f409b29dc2b5f6f0c52591990896e5716f41477cd30085ab7f10301e",
    "e0c418f7c8d9c4cdd7395b93ea124f3ad99021bb681dfc3302a9d99a2e53e64e",
};

}  // namespace quillmere::crypto::testing
