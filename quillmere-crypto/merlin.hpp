#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "quillmere-crypto/group.hpp"
#include "types/bytes.hpp"

// Merlin transcripts: STROBE-128 over Keccak-f[1600], byte for byte what other
// implementations of the construction compute, so proofs made here verify there.
namespace quillmere::crypto::merlin {

// The bare Keccak-f[1600] permutation over 25 little-endian lanes.
void keccak_f1600(std::array<std::uint64_t, 25>& lanes);

// The subset of STROBE-128 that transcripts use: meta-AD, AD and PRF.
class Strobe128 {
 public:
  explicit Strobe128(types::ByteView protocol_label);
  ~Strobe128();
  Strobe128(const Strobe128&) = delete;
  Strobe128& operator=(const Strobe128&) = delete;

  void meta_ad(types::ByteView data, bool more);
  void ad(types::ByteView data, bool more);
  void prf(std::span<std::uint8_t> out, bool more);

 private:
  void begin_op(std::uint8_t flags, bool more);
  void absorb(types::ByteView data);
  void squeeze(std::span<std::uint8_t> out);
  void run_f();

  std::array<std::uint8_t, 200> state_{};
  std::uint8_t pos_ = 0;
  std::uint8_t pos_begin_ = 0;
  std::uint8_t cur_flags_ = 0;
};

// A public-coin transcript. Its state is wiped when it is dropped.
class Transcript {
 public:
  explicit Transcript(std::string_view label);

  void append_message(std::string_view label, types::ByteView message);
  void append_u64(std::string_view label, std::uint64_t value);
  void challenge_bytes(std::string_view label, std::span<std::uint8_t> out);

  // The encodings that proofs over Ristretto255 append.
  void append_point(std::string_view label, const types::Bytes32& compressed);
  // Refuses (appending nothing) the encoding of the identity.
  [[nodiscard]] bool validate_and_append_point(std::string_view label, const types::Bytes32& compressed);
  void append_scalar(std::string_view label, const Scalar& scalar);
  // 64 challenge bytes reduced modulo the group order.
  Scalar challenge_scalar(std::string_view label);

 private:
  Strobe128 strobe_;
};

}  // namespace quillmere::crypto::merlin
