// Key derivation from a secret seed and the two key texts: the address is public
// once made, the view-key text carries the scan secret.

#include <string>

#include "quillmere-crypto/ct/ct_check.hpp"
#include "quillmere-crypto/keys.hpp"

using namespace quillmere::crypto;

QM_CT_CASE(keys_of_seed_and_their_texts) {
  Bytes32 seed{};
  for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(0x9d * i + 3);
  const WalletKeys kept = WalletKeys::from_seed(seed);
  ct::secret(seed);

  const WalletKeys keys = WalletKeys::from_seed(seed);
  Scalar scan = keys.scan_secret, spend = keys.spend_secret;
  Address address = keys.address();
  std::string view_text = keys.view_key().encode();

  ct::declassify(scan);
  ct::declassify(spend);
  ct::declassify(address);
  ct::declassify_contents(view_text);
  QM_CT_EXPECT(scan == kept.scan_secret);
  QM_CT_EXPECT(spend == kept.spend_secret);
  QM_CT_EXPECT(address == kept.address());
  QM_CT_EXPECT(address.encode() == kept.address().encode());
  QM_CT_EXPECT(view_text == kept.view_key().encode());
}
