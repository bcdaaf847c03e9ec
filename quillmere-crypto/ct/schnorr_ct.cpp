// Signing with a secret key over G, over H (both through their fixed-base
// tables) and over another point.

#include <array>

#include "quillmere-crypto/commit.hpp"
#include "quillmere-crypto/ct/ct_check.hpp"
#include "quillmere-crypto/schnorr.hpp"

using namespace quillmere::crypto;

QM_CT_CASE(schnorr_sign) {
  std::array<std::uint8_t, 64> bytes{};
  bytes[7] = 0x3c;
  const Point other = Point::from_uniform_bytes(bytes);
  const std::array<std::uint8_t, 5> message = {'h', 'e', 'l', 'l', 'o'};
  for (const Point* P : {&commit::generator_g(), &commit::generator_h(), &other}) {
    Scalar x = Scalar::random();
    const Scalar kept = x;
    ct::secret(x);
    Signature sig = schnorr::sign(x, *P, message);
    ct::declassify(sig);
    QM_CT_EXPECT(schnorr::verify(sig, *P, (kept * *P).compress(), message));
  }
}
