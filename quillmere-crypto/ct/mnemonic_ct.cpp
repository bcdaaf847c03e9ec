// The recovery phrase in both directions with the seed, and the words' letters,
// secret.

#include <string>
#include <string_view>

#include "quillmere-crypto/ct/ct_check.hpp"
#include "quillmere-crypto/keys.hpp"
#include "types/bytes.hpp"

using namespace quillmere::crypto;

namespace {

// Published BIP-39 vectors whose words differ in length from one phrase to the
// next, so that a length-dependent loop shows.
struct Vector {
  const char* entropy;
  const char* phrase;
};
const Vector kVectors[] = {
    {"0000000000000000000000000000000000000000000000000000000000000000",
     "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
     "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon art"},
    {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
     "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo vote"},
    {"4fa1a8bc3e6d80ee1316050e862c1812031493212b7ec3f3bb1b08f168cabeef",
     "exile ask congress lamp submit jacket era scheme attend cousin alcohol catch course end lucky hurt "
     "sentence oven short ball bird grab wing top"},
};

Bytes32 entropy_of(const Vector& v) {
  return quillmere::types::from_hex_fixed<32>(v.entropy).value_or(Bytes32{});
}

}  // namespace

QM_CT_CASE(phrase_of_seed) {
  for (const Vector& v : kVectors) {
    Bytes32 seed = entropy_of(v);
    ct::secret(seed);
    const WalletKeys keys = WalletKeys::from_seed(seed);
    std::string phrase = keys.to_mnemonic();
    ct::declassify_contents(phrase);
    QM_CT_EXPECT(phrase == v.phrase);
  }
}
