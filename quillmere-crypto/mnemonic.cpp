// The recovery phrase: the seed as BIP-39 entropy, 24 words of the English list.
// The phrase is as secret as the seed, so word look-ups run in time independent of the
// words, and every scratch buffer that holds bits of the seed is wiped on the way out.
#include <openssl/evp.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quillmere-crypto/declassify.hpp"
#include "quillmere-crypto/keys.hpp"
#include "quillmere-crypto/mnemonic.hpp"
#include "quillmere-crypto/mnemonic_error.hpp"
#include "quillmere-crypto/unicode.hpp"
#include "quillmere-crypto/wordlist.hpp"

namespace quillmere::crypto {

using types::Err;

namespace {

constexpr std::size_t kWords = 24;
constexpr std::size_t kBitsPerWord = 11;
constexpr std::size_t kTotalBits = kWords * kBitsPerWord;
constexpr std::size_t kChecksumBits = kTotalBits / 33;
constexpr std::size_t kEntropyBytes = (kTotalBits - kChecksumBits) / 8;
constexpr std::size_t kMaxWordLen = 8;  // the longest word of the English list
constexpr std::size_t kListSize = mnemonic::ENGLISH_WORDS.size();
// Every word at its longest, each with a separator after it.
constexpr std::size_t kPhraseCapacity = kWords * (kMaxWordLen + 1);

using PhraseBits = std::array<std::uint8_t, (kTotalBits + 7) / 8>;

[[noreturn]] void fatal(const char* what) {
  std::fprintf(stderr, "quillmere: %s\n", what);
  std::abort();
}

void wipe_text(std::string& s) {
  s.resize(s.capacity());
  sodium_memzero(s.data(), s.size());
  s.clear();
}

// Wipes a scratch buffer on every path out of the scope that declares it.
class WipeOnExit {
 public:
  explicit WipeOnExit(std::span<std::uint8_t> bytes) : bytes_(bytes) {}
  explicit WipeOnExit(std::string& text) : text_(&text) {}
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;
  ~WipeOnExit() {
    if (text_) wipe_text(*text_);
    if (!bytes_.empty()) sodium_memzero(bytes_.data(), bytes_.size());
  }

 private:
  std::span<std::uint8_t> bytes_;
  std::string* text_ = nullptr;
};

// All ones when x is zero, else zero; without a branch.
std::uint64_t mask_if_zero(std::uint64_t x) {
  return ((x | (0 - x)) >> 63) - 1;
}

// The value unchanged, but unknown to the optimiser, which could otherwise count
// a masked loop in steps of a secret or cut it short where the masks turn zero.
std::uint64_t opaque(std::uint64_t v) {
  __asm__ volatile("" : "+r"(v));
  return v;
}

// A word of at most eight bytes as one little-endian integer, zero padded.
std::uint64_t pack(std::string_view word) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(word[i])) << (8 * i);
  }
  return v;
}

// The list in packed form, so a word is found or chosen by one pass over all of it.
struct PackedList {
  std::array<std::uint64_t, kListSize> word;
  std::array<std::uint64_t, kListSize> len;
};

const PackedList& packed_list() {
  static const PackedList list = [] {
    PackedList p{};
    for (std::size_t i = 0; i < kListSize; ++i) {
      const std::string_view w = mnemonic::ENGLISH_WORDS[i];
      if (w.empty() || w.size() > kMaxWordLen) fatal("the embedded word list is damaged");
      p.word[i] = pack(w);
      p.len[i] = w.size();
    }
    return p;
  }();
  return list;
}

// The word's index in the list, or nothing. Only the word's length (the shape of
// the typed text) and whether it is a list word steer the code.
std::optional<std::uint16_t> find_word(std::string_view word) {
  if (word.size() > kMaxWordLen) return std::nullopt;
  const PackedList& list = packed_list();
  const std::uint64_t w = pack(word);
  std::uint64_t found = 0, index = 0;
  for (std::size_t i = 0; i < kListSize; ++i) {
    const std::uint64_t m = mask_if_zero((w ^ list.word[i]) | (word.size() ^ list.len[i]));
    found |= m;
    index |= m & i;
  }
  // A copy, so that the loop's accumulator never has its address taken.
  std::uint64_t known = found;
  declassify(known);
  if (!known) return std::nullopt;
  return static_cast<std::uint16_t>(index);
}

// The phrase as written. Each word, with the space after it, goes in at a cursor
// that the words so far have moved by their secret lengths: one masked pass over
// the whole buffer, in which every byte takes the word's letter, the space or
// nothing by its distance from the cursor. Neither branches nor addresses follow
// the words' lengths.
class PhraseBuffer {
 public:
  PhraseBuffer() = default;
  PhraseBuffer(const PhraseBuffer&) = delete;
  PhraseBuffer& operator=(const PhraseBuffer&) = delete;
  ~PhraseBuffer() { sodium_memzero(buf_.data(), buf_.size()); }

  // The word at `index` of the list, then a space.
  void append_word(std::uint64_t index) {
    const PackedList& list = packed_list();
    std::uint64_t w = 0, len = 0;
    for (std::size_t i = 0; i < kListSize; ++i) {
      const std::uint64_t m = mask_if_zero(i ^ index);
      w |= list.word[i] & m;
      len |= list.len[i] & m;
    }
    for (std::size_t j = 0; j < buf_.size(); ++j) {
      // k: the byte's place in the word; negative before the cursor.
      const std::uint64_t k = opaque(j) - cursor_;
      const std::uint64_t in_word = (~k & (k - len)) >> 63;  // 0 <= k < len
      const std::uint64_t letter = 0 - in_word;
      const std::uint64_t space = mask_if_zero(k ^ len);
      const std::uint64_t byte = ((w >> (8 * (k & 7))) & 0xff & letter) | (std::uint64_t{' '} & space);
      buf_[j] = static_cast<std::uint8_t>(buf_[j] | byte);
    }
    cursor_ += len + 1;
  }

  // The phrase without its final space. Its length is the one fact about the
  // words that the text itself shows, so it is public from here on.
  std::string text() {
    std::uint64_t len = cursor_ - 1;
    declassify(len);
    return std::string(reinterpret_cast<const char*>(buf_.data()), len);
  }

 private:
  std::array<std::uint8_t, kPhraseCapacity> buf_{};
  std::uint64_t cursor_ = 0;
};

// Word n's 11 bits, most significant first.
std::uint64_t word_index(const PhraseBits& bits, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t b = 0; b < kBitsPerWord; ++b) {
    const std::size_t bit = n * kBitsPerWord + b;
    v = (v << 1) | ((bits[bit / 8] >> (7 - bit % 8)) & 1u);
  }
  return v;
}

void set_word_index(PhraseBits& bits, std::size_t n, std::uint64_t index) {
  for (std::size_t b = 0; b < kBitsPerWord; ++b) {
    const std::size_t bit = n * kBitsPerWord + b;
    const auto v = static_cast<std::uint8_t>((index >> (kBitsPerWord - 1 - b)) & 1u);
    bits[bit / 8] = static_cast<std::uint8_t>(bits[bit / 8] | (v << (7 - bit % 8)));
  }
}

void sha256(std::span<const std::uint8_t> data, Bytes32& out) {
  unsigned len = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &len, EVP_sha256(), nullptr) != 1 ||
      len != out.size()) {
    fatal("SHA-256 failed");
  }
}

// The words at white space, joined by single spaces. Sized before the first append so
// that the phrase is never copied into a buffer that is freed unwiped.
std::string normalise_spacing(std::string_view phrase) {
  const auto words = unicode::split_white_space(phrase);
  std::size_t size = words.size();
  for (const auto w : words) size += w.size();
  std::string out;
  out.reserve(size);
  for (const auto w : words) {
    if (!out.empty()) out.push_back(' ');
    out.append(w);
  }
  return out;
}

}  // namespace

std::string WalletKeys::to_mnemonic() const {
  PhraseBits bits{};
  Bytes32 digest{};
  const WipeOnExit wipe_bits(bits), wipe_digest(digest);
  std::copy(seed.begin(), seed.end(), bits.begin());
  sha256(seed, digest);
  bits[kEntropyBytes] = digest[0];

  PhraseBuffer phrase;
  for (std::size_t n = 0; n < kWords; ++n) phrase.append_word(word_index(bits, n));
  return phrase.text();
}

Result<WalletKeys, MnemonicError> WalletKeys::from_mnemonic(std::string_view phrase) {
  std::string spaced = normalise_spacing(phrase);
  const WipeOnExit wipe_spaced(spaced);
  std::string text = unicode::to_lower(spaced);
  const WipeOnExit wipe_lowered(text);
  const auto words = unicode::split_white_space(text);
  return mnemonic::keys_from_words(words);
}

Result<WalletKeys, MnemonicError> mnemonic::keys_from_words(std::span<const std::string_view> words) {
  if (words.size() != kWords) return Err{MnemonicError::wrong_length(words.size())};

  PhraseBits bits{};
  Bytes32 digest{}, entropy{};
  const WipeOnExit wipe_bits(bits), wipe_digest(digest), wipe_entropy(entropy);
  for (std::size_t n = 0; n < kWords; ++n) {
    const auto index = find_word(words[n]);
    if (!index) return Err{MnemonicError::unknown_word(n)};
    set_word_index(bits, n, *index);
  }

  sha256(std::span<const std::uint8_t>(bits.data(), kEntropyBytes), digest);
  constexpr auto kChecksumMask = static_cast<std::uint8_t>(0xFF << (8 - kChecksumBits));
  auto checksum_ok = static_cast<std::uint8_t>(((digest[0] ^ bits[kEntropyBytes]) & kChecksumMask) == 0);
  declassify(checksum_ok);
  if (!checksum_ok) return Err{MnemonicError::invalid_checksum()};

  if (kEntropyBytes != entropy.size()) return Err{MnemonicError::entropy_size(kEntropyBytes)};
  std::copy_n(bits.begin(), entropy.size(), entropy.begin());
  return WalletKeys::from_seed(entropy);
}

}  // namespace quillmere::crypto
