#pragma once

// The published BIP-39 English vectors (Trezor's python-mnemonic vectors.json) with 256-bit
// entropy: entropy and phrase only, since this wallet's seed is the entropy. Their words differ
// in length from one phrase to the next. Test code only.

namespace quillmere::crypto::testing {

struct Bip39Vector {
  const char* entropy;
  const char* phrase;
};

inline constexpr Bip39Vector kBip39Vectors[] = {
    {"0000000000000000000000000000000000000000000000000000000000000000",
     "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
     "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon art"},
    {"7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f",
     "legal winner thank year wave sausage worth useful legal winner thank year wave sausage worth "
     "useful legal winner thank year wave sausage worth title"},
    {"8080808080808080808080808080808080808080808080808080808080808080",
     "letter advice cage absurd amount doctor acoustic avoid letter advice cage absurd amount doctor "
     "acoustic avoid letter advice cage absurd amount doctor acoustic bless"},
    {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
     "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo vote"},
    {"3e141609b97933b66a060dcddc71fad1d91677db872031e85f4c015c5e7e8982",
     "dignity pass list indicate nasty swamp pool script soccer toe leaf photo multiply desk host tomato "
     "cradle drill spread actor shine dismiss champion exotic"},
    {"2c85efc7f24ee4573d2b81a6ec66cee209b2dcbd09d8eddc51e0215b0b68e416",
     "clutch control vehicle tonight unusual clog visa ice plunge glimpse recipe series open hour "
     "vintage deposit universe tip job dress radar refuse motion taste"},
    {"4fa1a8bc3e6d80ee1316050e862c1812031493212b7ec3f3bb1b08f168cabeef",
     "exile ask congress lamp submit jacket era scheme attend cousin alcohol catch course end lucky hurt "
     "sentence oven short ball bird grab wing top"},
    {"15da872c95a13dd738fbf50e427583ad61f18fd99f628c417a61cf8343c90419",
     "beyond stage sleep clip because twist token leaf atom beauty genius food business side grid "
     "unable middle armed observe pair crouch tonight away coconut"},
};

}  // namespace quillmere::crypto::testing
