#include "quillmere-crypto/stealth.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "quillmere-crypto/declassify.hpp"
#include "quillmere-crypto/group_batch.hpp"
#include "quillmere-crypto/hash.hpp"
#include "quillmere-crypto/labels.hpp"
#include "quillmere-crypto/random.hpp"
#include "quillmere-crypto/rangeproof.hpp"

namespace quillmere::crypto {

namespace {

constexpr std::size_t kValueSize = 8;
constexpr std::size_t kBlindSize = 32;
constexpr std::size_t kMemoSize = 64;
constexpr std::size_t kPlaintextSize = kValueSize + kBlindSize + kMemoSize;       // 104
constexpr std::size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;       // 16
constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;  // 24
static_assert(kTagSize == 16 && kNonceSize == 24);
static_assert(kPlaintextSize + kTagSize == stealth::PAYLOAD_BYTES);
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == 32);

using Plaintext = std::array<std::uint8_t, kPlaintextSize>;
using Nonce = std::array<std::uint8_t, kNonceSize>;

// The payload key; wiped however the scope is left.
class PayloadKey {
 public:
  explicit PayloadKey(const Bytes32& shared) : k_(hash_multi(labels::STEALTH_AEAD, {shared})) {}
  PayloadKey(const PayloadKey&) = delete;
  PayloadKey& operator=(const PayloadKey&) = delete;
  ~PayloadKey() { sodium_memzero(k_.data(), k_.size()); }
  const std::uint8_t* data() const { return k_.data(); }

 private:
  Bytes32 k_;
};

Bytes32 shared_secret(const Bytes32& shared_point) {
  return hash_multi(labels::STEALTH_SHARED, {shared_point});
}

Bytes32 shared_secret(const Point& shared_point) {
  return shared_secret(shared_point.compress());
}

Nonce payload_nonce(const Bytes32& shared) {
  const Bytes32 h = hash_multi(labels::STEALTH_NONCE, {shared});
  Nonce n;
  std::copy_n(h.begin(), n.size(), n.begin());
  return n;
}

std::uint8_t view_tag_of(const Bytes32& shared) {
  return hash_multi(labels::STEALTH_VIEW_TAG, {shared})[0];
}

Scalar key_offset_of(const Bytes32& shared) {
  return hash_to_scalar(labels::STEALTH_KEY_OFFSET, {shared});
}

Plaintext build_plaintext(std::uint64_t value, const Scalar& blind, types::ByteView memo) {
  Plaintext pt{};
  const auto v = types::u64_le(value);
  std::copy(v.begin(), v.end(), pt.begin());
  std::copy(blind.to_bytes().begin(), blind.to_bytes().end(), pt.begin() + kValueSize);
  const std::size_t n = std::min(memo.size(), kMemoSize);
  std::copy_n(memo.begin(), n, pt.begin() + kValueSize + kBlindSize);
  return pt;
}

void append_replacement(std::string& out) {
  out += "\xEF\xBF\xBD";  // U+FFFD
}

// UTF-8 with each maximal invalid subpart replaced by one U+FFFD.
std::string utf8_lossy(types::ByteView in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const std::uint8_t b0 = in[i];
    if (b0 < 0x80) {
      out.push_back(static_cast<char>(b0));
      ++i;
      continue;
    }
    std::size_t need;        // continuation bytes after the lead
    std::uint8_t lo = 0x80;  // allowed range of the first continuation byte
    std::uint8_t hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      need = 1;
    } else if (b0 == 0xE0) {
      need = 2;
      lo = 0xA0;
    } else if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) {
      need = 2;
    } else if (b0 == 0xED) {
      need = 2;
      hi = 0x9F;
    } else if (b0 == 0xF0) {
      need = 3;
      lo = 0x90;
    } else if (b0 >= 0xF1 && b0 <= 0xF3) {
      need = 3;
    } else if (b0 == 0xF4) {
      need = 3;
      hi = 0x8F;
    } else {
      append_replacement(out);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    std::size_t got = 0;
    while (got < need && j < in.size()) {
      const std::uint8_t b = in[j];
      const std::uint8_t l = got == 0 ? lo : 0x80;
      const std::uint8_t h = got == 0 ? hi : 0xBF;
      if (b < l || b > h) break;
      ++j;
      ++got;
    }
    if (got == need) {
      out.append(reinterpret_cast<const char*>(in.data() + i), j - i);
    } else {
      append_replacement(out);  // the byte that broke the sequence starts afresh
    }
    i = j;
  }
  return out;
}

// Steps of the scan after the shared secret: the view tag, the output key, the
// payload and the commitment, each refusing the candidate at once. The wallet's
// spend point is decoded here when the caller has not decoded it already: almost
// no candidate of someone else's gets past the view tag, so a scan of one
// candidate seldom needs it.
std::optional<ScannedOutput> open_candidate(const ViewKey& view_key, const Point* spend_point,
                                            const ScanCandidate& candidate, const Bytes32& shared) {
  // Whether the candidate may be the wallet's, and then whether it is, are the
  // answers the scan gives, so they are public; the values they come from are not,
  // and the output key is compared in full rather than up to its first difference.
  auto tag_matches = static_cast<std::uint8_t>(view_tag_of(shared) == candidate.view_tag);
  declassify(tag_matches);
  if (!tag_matches) return std::nullopt;

  std::optional<Point> decoded;
  if (spend_point == nullptr) {
    decoded = Point::decompress(std::span<const std::uint8_t, 32>(view_key.spend_pk));
    if (!decoded) return std::nullopt;
    spend_point = &*decoded;
  }
  const Scalar key_offset = key_offset_of(shared);
  const Bytes32 output_pk = (Point::mul_base(key_offset) + *spend_point).compress();
  auto key_matches =
      static_cast<std::uint8_t>(sodium_memcmp(output_pk.data(), candidate.output_pk.data(), 32) == 0);
  declassify(key_matches);
  if (!key_matches) return std::nullopt;

  ensure_sodium();
  const PayloadKey key(shared);
  const Nonce nonce = payload_nonce(shared);
  const auto& payload = candidate.payload;
  if (payload.size() < kTagSize) return std::nullopt;
  const std::size_t clen = payload.size() - kTagSize;
  types::Bytes pt(clen);
  // Checks all 16 tag bytes in constant time before anything is decrypted.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached(pt.data(), nullptr, payload.data(), clen,
                                                          payload.data() + clen, nullptr, 0, nonce.data(),
                                                          key.data()) != 0) {
    return std::nullopt;
  }
  if (pt.size() != kPlaintextSize) return std::nullopt;

  const std::uint64_t value = types::read_u64_le(pt.data());
  const auto blind = Scalar::from_canonical_bytes(types::ByteView(pt.data() + kValueSize, kBlindSize));
  if (!blind) return std::nullopt;
  if (Commitment::new_(value, *blind) != candidate.commit) return std::nullopt;

  ScannedOutput found;
  found.memo =
      stealth::trim_memo(utf8_lossy(types::ByteView(pt.data() + kValueSize + kBlindSize, kMemoSize)));
  found.value = value;
  found.blind = *blind;
  found.key_offset = key_offset;
  found.commit = candidate.commit;
  found.output_pk = candidate.output_pk;
  return found;
}

}  // namespace

types::Bytes Output::commitment_bytes() const {
  types::Bytes out;
  out.reserve(1 + 32 + 32 + 32 + 1 + range_proof.size() + payload.size());
  out.push_back(static_cast<std::uint8_t>(features));
  out.insert(out.end(), commit.begin(), commit.end());
  out.insert(out.end(), ephemeral_pk.begin(), ephemeral_pk.end());
  out.insert(out.end(), output_pk.begin(), output_pk.end());
  out.push_back(view_tag);
  out.insert(out.end(), range_proof.begin(), range_proof.end());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes32 Output::signing_message() const {
  const types::Bytes bytes = commitment_bytes();
  return hash_multi(labels::OUTPUT_SIG, {bytes});
}

namespace stealth {

types::Result<CreatedOutput, CryptoError> create_output_with_features(const Address& to, std::uint64_t value,
                                                                      types::ByteView memo,
                                                                      types::ByteView chain_id,
                                                                      Features features) {
  ensure_sodium();
  const auto A = Point::decompress(std::span<const std::uint8_t, 32>(to.scan_pk));
  if (!A) return types::Err{CryptoError::MalformedAddress};
  const auto B = Point::decompress(std::span<const std::uint8_t, 32>(to.spend_pk));
  if (!B) return types::Err{CryptoError::MalformedAddress};

  std::array<std::uint8_t, 64> wide{};
  if (!try_fill_random(wide)) return types::Err{CryptoError::EncryptionFailed};
  const Scalar r = Scalar::from_bytes_wide(wide);

  Output out;
  out.features = features;
  out.ephemeral_pk = Point::mul_base(r).compress();

  const Bytes32 shared = shared_secret(r * *A);
  const Scalar blind = hash_to_scalar(labels::STEALTH_BLIND, {shared});
  const Scalar key_offset = key_offset_of(shared);
  out.output_pk = (Point::mul_base(key_offset) + *B).compress();

  auto proof = rangeproof::prove(value, blind, chain_id);
  if (!proof) return types::Err{CryptoError::EncryptionFailed};
  out.commit = proof->commitment;
  out.range_proof.assign(proof->proof.begin(), proof->proof.end());

  const Plaintext pt = build_plaintext(value, blind, memo);
  const Nonce nonce = payload_nonce(shared);
  out.payload.resize(kPlaintextSize + kTagSize);
  int rc;
  {
    const PayloadKey key(shared);
    unsigned long long written = 0;
    rc = crypto_aead_xchacha20poly1305_ietf_encrypt(out.payload.data(), &written, pt.data(), pt.size(),
                                                    nullptr, 0, nullptr, nonce.data(), key.data());
    if (rc == 0 && written != out.payload.size()) rc = -1;
  }
  if (rc != 0) return types::Err{CryptoError::EncryptionFailed};

  out.view_tag = view_tag_of(shared);
  out.sender_sig = schnorr::sign(r, Point::base(), out.signing_message());
  return CreatedOutput{std::move(out), blind, value};
}

types::Result<CreatedOutput, CryptoError> create_output(const Address& to, std::uint64_t value,
                                                        types::ByteView memo, types::ByteView chain_id) {
  return create_output_with_features(to, value, memo, chain_id, Features::Plain);
}

std::optional<ScannedOutput> scan_candidate(const ViewKey& view_key, const ScanCandidate& candidate) {
  // Almost every candidate belongs to someone else: the view tag has to reject
  // it before anything beyond the one scalar multiplication is paid for.
  const auto R = Point::decompress(std::span<const std::uint8_t, 32>(candidate.ephemeral_pk));
  if (!R) return std::nullopt;
  return open_candidate(view_key, nullptr, candidate, shared_secret(view_key.scan_secret * *R));
}

void scan_candidates(const ViewKey& view_key, std::span<const ScanCandidate> candidates,
                     std::span<std::optional<ScannedOutput>> out) {
  const std::size_t n = std::min(candidates.size(), out.size());
  const auto B = Point::decompress(std::span<const std::uint8_t, 32>(view_key.spend_pk));
  if (!B) {
    for (std::size_t i = 0; i < n; ++i) out[i].reset();
    return;
  }
  // The shared points of a chunk are computed together; the chunk bounds the
  // scratch, which lives on the stack.
  constexpr std::size_t kChunk = 64;
  std::array<Bytes32, kChunk> ephemeral;
  std::array<std::optional<Bytes32>, kChunk> shared_points;
  for (std::size_t at = 0; at < n; at += kChunk) {
    const std::size_t m = std::min(kChunk, n - at);
    for (std::size_t i = 0; i < m; ++i) ephemeral[i] = candidates[at + i].ephemeral_pk;
    mul_compress_batch(view_key.scan_secret, std::span(ephemeral.data(), m),
                       std::span(shared_points.data(), m));
    for (std::size_t i = 0; i < m; ++i) {
      if (shared_points[i]) {
        out[at + i] = open_candidate(view_key, &*B, candidates[at + i], shared_secret(*shared_points[i]));
      } else {
        out[at + i].reset();
      }
    }
  }
}

std::string trim_memo(std::string_view text) {
  const std::size_t end = text.find_last_not_of('\0');
  return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

}  // namespace stealth
}  // namespace quillmere::crypto
