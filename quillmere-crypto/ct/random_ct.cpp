// The suite's own premise: bytes from the random source are secret inside a
// SecretRandomness scope and only there.

#include "quillmere-crypto/ct/ct_check.hpp"
#include "quillmere-crypto/random.hpp"
#include "types/bytes.hpp"

using namespace quillmere::crypto;

QM_CT_CASE(random_bytes_are_secret_where_they_enter) {
  quillmere::types::Bytes32 inside{}, outside{};
  {
    const ct::SecretRandomness secret_randomness;
    fill_random(inside);
  }
  fill_random(outside);
  const auto in = ct::is_secret(inside), out = ct::is_secret(outside);
  if (!in || !out) return;  // not under memcheck: nothing is tracked
  QM_CT_EXPECT(*in);
  QM_CT_EXPECT(!*out);
}
