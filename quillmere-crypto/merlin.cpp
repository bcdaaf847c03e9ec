#include "quillmere-crypto/merlin.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace quillmere::crypto::merlin {

namespace {

constexpr std::array<std::uint64_t, 24> kRoundConstants = {
    0x0000000000000001ULL, 0x0000000000008082ULL, 0x800000000000808AULL, 0x8000000080008000ULL,
    0x000000000000808BULL, 0x0000000080000001ULL, 0x8000000080008081ULL, 0x8000000000008009ULL,
    0x000000000000008AULL, 0x0000000000000088ULL, 0x0000000080008009ULL, 0x000000008000000AULL,
    0x000000008000808BULL, 0x800000000000008BULL, 0x8000000000008089ULL, 0x8000000000008003ULL,
    0x8000000000008002ULL, 0x8000000000000080ULL, 0x000000000000800AULL, 0x800000008000000AULL,
    0x8000000080008081ULL, 0x8000000000008080ULL, 0x0000000080000001ULL, 0x8000000080008008ULL};

// Rotation amounts and destination lanes of the combined rho and pi steps, in
// the order in which the lane chain starting at lane 1 visits them.
constexpr std::array<unsigned, 24> kRho = {1,  3,  6,  10, 15, 21, 28, 36, 45, 55, 2,  14,
                                           27, 41, 56, 8,  25, 43, 62, 18, 39, 61, 20, 44};
constexpr std::array<unsigned, 24> kPi = {10, 7,  11, 17, 18, 3, 5,  16, 8,  21, 24, 4,
                                          15, 23, 19, 13, 12, 2, 20, 14, 22, 9,  6,  1};

constexpr std::uint64_t rotl(std::uint64_t x, unsigned n) {
  return (x << n) | (x >> (64 - n));
}

constexpr std::uint8_t kStrobeR = 166;
constexpr std::uint8_t kFlagI = 1;
constexpr std::uint8_t kFlagA = 1 << 1;
constexpr std::uint8_t kFlagC = 1 << 2;
constexpr std::uint8_t kFlagM = 1 << 4;
constexpr std::uint8_t kFlagK = 1 << 5;

constexpr std::string_view kMerlinProtocol = "Merlin v1.0";

// Lengths enter the transcript as 32-bit little-endian; nothing longer is ever framed.
std::array<std::uint8_t, 4> u32_le(std::size_t n) {
  if (n > std::numeric_limits<std::uint32_t>::max()) std::abort();
  return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
          static_cast<std::uint8_t>(n >> 24)};
}

}  // namespace

void keccak_f1600(std::array<std::uint64_t, 25>& st) {
  for (const std::uint64_t rc : kRoundConstants) {
    std::array<std::uint64_t, 5> c{};
    for (std::size_t x = 0; x < 5; ++x) c[x] = st[x] ^ st[x + 5] ^ st[x + 10] ^ st[x + 15] ^ st[x + 20];
    for (std::size_t x = 0; x < 5; ++x) {
      const std::uint64_t d = c[(x + 4) % 5] ^ rotl(c[(x + 1) % 5], 1);
      for (std::size_t y = 0; y < 25; y += 5) st[y + x] ^= d;
    }

    std::uint64_t carried = st[1];
    for (std::size_t i = 0; i < 24; ++i) {
      const std::uint64_t next = st[kPi[i]];
      st[kPi[i]] = rotl(carried, kRho[i]);
      carried = next;
    }

    for (std::size_t y = 0; y < 25; y += 5) {
      const std::array<std::uint64_t, 5> row = {st[y], st[y + 1], st[y + 2], st[y + 3], st[y + 4]};
      for (std::size_t x = 0; x < 5; ++x) st[y + x] = row[x] ^ (~row[(x + 1) % 5] & row[(x + 2) % 5]);
    }

    st[0] ^= rc;
  }
}

// ---- Strobe128 ----

namespace {

void permute_bytes(std::array<std::uint8_t, 200>& bytes) {
  std::array<std::uint64_t, 25> lanes;
  for (std::size_t i = 0; i < 25; ++i) lanes[i] = types::read_u64_le(&bytes[8 * i]);
  keccak_f1600(lanes);
  for (std::size_t i = 0; i < 25; ++i) {
    const auto le = types::u64_le(lanes[i]);
    for (std::size_t j = 0; j < 8; ++j) bytes[8 * i + j] = le[j];
  }
  sodium_memzero(lanes.data(), sizeof lanes);
}

}  // namespace

Strobe128::Strobe128(types::ByteView protocol_label) {
  constexpr std::array<std::uint8_t, 6> kParams = {1, kStrobeR + 2, 1, 0, 1, 96};
  constexpr std::string_view kVersion = "STROBEv1.0.2";
  std::copy(kParams.begin(), kParams.end(), state_.begin());
  std::copy(kVersion.begin(), kVersion.end(), state_.begin() + kParams.size());
  permute_bytes(state_);
  meta_ad(protocol_label, false);
}

Strobe128::~Strobe128() {
  sodium_memzero(state_.data(), state_.size());
  pos_ = pos_begin_ = cur_flags_ = 0;
}

void Strobe128::meta_ad(types::ByteView data, bool more) {
  begin_op(kFlagM | kFlagA, more);
  absorb(data);
}

void Strobe128::ad(types::ByteView data, bool more) {
  begin_op(kFlagA, more);
  absorb(data);
}

void Strobe128::prf(std::span<std::uint8_t> out, bool more) {
  begin_op(kFlagI | kFlagA | kFlagC, more);
  squeeze(out);
}

void Strobe128::begin_op(std::uint8_t flags, bool more) {
  if (more) {
    // Continuing an operation with other flags is a programming error.
    if (cur_flags_ != flags) std::abort();
    return;
  }
  const std::uint8_t old_begin = pos_begin_;
  pos_begin_ = static_cast<std::uint8_t>(pos_ + 1);
  cur_flags_ = flags;
  const std::array<std::uint8_t, 2> frame = {old_begin, flags};
  absorb(frame);
  if ((flags & (kFlagC | kFlagK)) != 0 && pos_ != 0) run_f();
}

void Strobe128::absorb(types::ByteView data) {
  for (const std::uint8_t b : data) {
    state_[pos_] ^= b;
    if (++pos_ == kStrobeR) run_f();
  }
}

void Strobe128::squeeze(std::span<std::uint8_t> out) {
  for (std::uint8_t& b : out) {
    b = state_[pos_];
    state_[pos_] = 0;
    if (++pos_ == kStrobeR) run_f();
  }
}

void Strobe128::run_f() {
  state_[pos_] ^= pos_begin_;
  state_[pos_ + 1] ^= 0x04;
  state_[kStrobeR + 1] ^= 0x80;
  permute_bytes(state_);
  pos_ = 0;
  pos_begin_ = 0;
}

// ---- Transcript ----

Transcript::Transcript(std::string_view label) : strobe_(types::as_bytes(kMerlinProtocol)) {
  append_message("dom-sep", types::as_bytes(label));
}

void Transcript::append_message(std::string_view label, types::ByteView message) {
  const auto len = u32_le(message.size());
  strobe_.meta_ad(types::as_bytes(label), false);
  strobe_.meta_ad(len, true);
  strobe_.ad(message, false);
}

void Transcript::append_u64(std::string_view label, std::uint64_t value) {
  const auto le = types::u64_le(value);
  append_message(label, le);
}

void Transcript::challenge_bytes(std::string_view label, std::span<std::uint8_t> out) {
  const auto len = u32_le(out.size());
  strobe_.meta_ad(types::as_bytes(label), false);
  strobe_.meta_ad(len, true);
  strobe_.prf(out, false);
}

void Transcript::append_point(std::string_view label, const types::Bytes32& compressed) {
  append_message(label, compressed);
}

bool Transcript::validate_and_append_point(std::string_view label, const types::Bytes32& compressed) {
  // The identity's encoding is all zero bytes; it is public data, so a plain test is fine.
  bool identity = true;
  for (const std::uint8_t b : compressed) identity = identity && b == 0;
  if (identity) return false;
  append_message(label, compressed);
  return true;
}

void Transcript::append_scalar(std::string_view label, const Scalar& scalar) {
  append_message(label, scalar.to_bytes());
}

Scalar Transcript::challenge_scalar(std::string_view label) {
  std::array<std::uint8_t, 64> wide{};
  challenge_bytes(label, wide);
  const Scalar s = Scalar::from_bytes_wide(wide);
  sodium_memzero(wide.data(), wide.size());
  return s;
}

}  // namespace quillmere::crypto::merlin
