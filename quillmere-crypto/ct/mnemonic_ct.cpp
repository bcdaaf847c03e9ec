// The recovery phrase in both directions: written from a secret seed, and read
// from words whose letters are secret. Reading is checked from the split,
// lowercased words on: the text steps before it branch on where the typed text
// has white space and non-ASCII characters, the shape of what was typed, which
// the typing itself shows; the letters that carry the seed are looked up in
// constant time.

#include <string>
#include <string_view>
#include <vector>

#include "quillmere-crypto/bip39_vectors.hpp"
#include "quillmere-crypto/ct/ct_check.hpp"
#include "quillmere-crypto/keys.hpp"
#include "quillmere-crypto/mnemonic.hpp"
#include "quillmere-crypto/unicode.hpp"
#include "types/bytes.hpp"

using namespace quillmere::crypto;
using quillmere::crypto::testing::Bip39Vector;
using quillmere::crypto::testing::kBip39Vectors;

namespace {

Bytes32 entropy_of(const Bip39Vector& v) {
  return quillmere::types::from_hex_fixed<32>(v.entropy).value_or(Bytes32{});
}

// A phrase's words as views into a copy whose bytes are secret; where the words
// start and how long they are stays public.
class SecretWords {
 public:
  explicit SecretWords(std::string_view phrase) : text_(phrase) {
    for (const std::string_view w : unicode::split_white_space(phrase)) {
      views_.emplace_back(text_.data() + (w.data() - phrase.data()), w.size());
    }
    ct::secret_contents(text_);
  }
  const std::vector<std::string_view>& views() const { return views_; }

 private:
  std::string text_;
  std::vector<std::string_view> views_;
};

}  // namespace

QM_CT_CASE(phrase_of_seed) {
  for (const Bip39Vector& v : kBip39Vectors) {
    Bytes32 seed = entropy_of(v);
    ct::secret(seed);
    const WalletKeys keys = WalletKeys::from_seed(seed);
    std::string phrase = keys.to_mnemonic();
    ct::declassify_contents(phrase);
    QM_CT_EXPECT(phrase == v.phrase);
  }
}

QM_CT_CASE(keys_of_phrase) {
  for (const Bip39Vector& v : kBip39Vectors) {
    const SecretWords words(v.phrase);
    auto keys = mnemonic::keys_from_words(words.views());
    bool ok = keys.ok();
    ct::declassify(ok);
    QM_CT_EXPECT(ok);
    if (!ok) continue;
    Bytes32 seed = keys->seed;
    ct::declassify(seed);
    QM_CT_EXPECT(seed == entropy_of(v));
  }
}

QM_CT_CASE(phrase_refusals) {
  // What the user is told (an unknown word's position, a bad checksum) is public;
  // the letters that led to it are not.
  const std::string exile = kBip39Vectors[6].phrase;
  struct Refusal {
    std::string phrase;
    const char* text;
  };
  const Refusal refusals[] = {
      {"ask exile" + exile.substr(exile.find(" congress")),
       "invalid recovery phrase: the mnemonic has an invalid checksum"},
      {exile.substr(0, exile.find(" lamp")) + " lamps" + exile.substr(exile.find(" submit")),
       "invalid recovery phrase: mnemonic contains an unknown word (word 3)"},
  };
  for (const Refusal& r : refusals) {
    const SecretWords words(r.phrase);
    auto keys = mnemonic::keys_from_words(words.views());
    bool ok = keys.ok();
    ct::declassify(ok);
    QM_CT_EXPECT(!ok);
    if (!ok) QM_CT_EXPECT(keys.error().to_string() == r.text);
  }
}

QM_CT_CASE(phrase_of_new_wallet) {
  // The seed of a new wallet is secret from the moment the random source fills it.
  std::string phrase;
  Bytes32 seed{};
  {
    const ct::SecretRandomness secret_randomness;
    const WalletKeys keys = WalletKeys::generate();
    phrase = keys.to_mnemonic();
    seed = keys.seed;
  }
  ct::declassify_contents(phrase);
  ct::declassify(seed);
  QM_CT_EXPECT(phrase == WalletKeys::from_seed(seed).to_mnemonic());
}
