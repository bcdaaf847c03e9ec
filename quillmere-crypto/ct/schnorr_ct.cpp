// Signing: the secret key and the nonce's random part secret, over both bases the
// wallet signs with (G for inputs and outputs, H for kernels; both through their
// fixed-base tables) and over another point.

#include <array>

#include "quillmere-crypto/commit.hpp"
#include "quillmere-crypto/ct/ct_check.hpp"
#include "quillmere-crypto/kernel.hpp"
#include "quillmere-crypto/schnorr.hpp"

using namespace quillmere::crypto;

QM_CT_CASE(schnorr_sign) {
  std::array<std::uint8_t, 64> bytes{};
  bytes[7] = 0x3c;
  const Point other = Point::from_uniform_bytes(bytes);
  const std::array<std::uint8_t, 5> message = {'q', 'u', 'i', 'l', 'l'};
  for (const Point* base : {&commit::generator_g(), &commit::generator_h(), &other}) {
    Scalar x = Scalar::random();
    const Bytes32 X = (x * *base).compress();
    ct::secret(x);
    Signature sig;
    {
      const ct::SecretRandomness secret_randomness;
      sig = schnorr::sign(x, *base, message);
    }
    ct::declassify(sig);
    QM_CT_EXPECT(schnorr::verify(sig, *base, X, message));
  }
}

QM_CT_CASE(kernel_excess_and_signature) {
  Scalar excess_blind = Scalar::random();
  const Bytes32 excess = commit::generator_h_table().mul(excess_blind).compress();
  ct::secret(excess_blind);
  TxKernel kernel;
  {
    const ct::SecretRandomness secret_randomness;
    kernel = kernel::build_kernel(Features::Plain, 2500, 0, 0, excess_blind);
  }
  ct::declassify(kernel);
  QM_CT_EXPECT(kernel.excess == excess);
  QM_CT_EXPECT(schnorr::verify(kernel.excess_sig, commit::generator_h(), excess, kernel.signing_message()));
}
