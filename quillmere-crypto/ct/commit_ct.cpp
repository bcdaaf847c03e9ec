// A commitment to a secret value with a secret blind.

#include "quillmere-crypto/commit.hpp"
#include "quillmere-crypto/ct/ct_check.hpp"

using namespace quillmere::crypto;

QM_CT_CASE(commitment) {
  for (std::uint64_t v : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{0xfedc'ba98'7654'3210}}) {
    Scalar blind = Scalar::random();
    const Scalar kept_blind = blind;
    std::uint64_t value = v;
    ct::secret(value);
    ct::secret(blind);
    Bytes32 c = Commitment::new_(value, blind);
    ct::declassify(c);
    const Point expected = Scalar::from_u64(v) * commit::generator_g() + kept_blind * commit::generator_h();
    QM_CT_EXPECT(c == expected.compress());
  }
}
