#include "quillmere-crypto/hash.hpp"

#include <blake3.h>

#include <array>

namespace quillmere::crypto {

namespace {

void update_u64(blake3_hasher& h, std::uint64_t v) {
  const auto le = types::u64_le(v);
  blake3_hasher_update(&h, le.data(), le.size());
}

void update_part(blake3_hasher& h, ByteView part) {
  update_u64(h, part.size());
  blake3_hasher_update(&h, part.data(), part.size());
}

// Feeds label, count and parts; `extra` is one more part after `parts` when non-null.
blake3_hasher start(std::string_view label, std::span<const ByteView> parts, const ByteView* extra) {
  blake3_hasher h;
  blake3_hasher_init(&h);
  update_part(h, types::as_bytes(label));
  update_u64(h, parts.size() + (extra ? 1 : 0));
  for (const auto& p : parts) update_part(h, p);
  if (extra) update_part(h, *extra);
  return h;
}

Bytes32 finish(blake3_hasher& h) {
  Bytes32 out;
  blake3_hasher_finalize(&h, out.data(), out.size());
  return out;
}

}  // namespace

Bytes32 hash_multi(std::string_view label, std::span<const ByteView> parts) {
  auto h = start(label, parts, nullptr);
  return finish(h);
}

Bytes32 hash_multi(std::string_view label, std::initializer_list<ByteView> parts) {
  return hash_multi(label, std::span<const ByteView>(parts.begin(), parts.size()));
}

Scalar hash_to_scalar(std::string_view label, std::span<const ByteView> parts, labels::SuffixPair suffixes) {
  const ByteView s0 = types::as_bytes(suffixes.first);
  const ByteView s1 = types::as_bytes(suffixes.second);
  // Both hashes share everything up to the suffix, so the state is fed once and copied.
  blake3_hasher h0;
  blake3_hasher_init(&h0);
  update_part(h0, types::as_bytes(label));
  update_u64(h0, parts.size() + 1);
  for (const auto& p : parts) update_part(h0, p);
  blake3_hasher h1 = h0;
  update_part(h0, s0);
  update_part(h1, s1);
  std::array<std::uint8_t, 64> wide;
  blake3_hasher_finalize(&h0, wide.data(), 32);
  blake3_hasher_finalize(&h1, wide.data() + 32, 32);
  return Scalar::from_bytes_wide(wide);
}

Scalar hash_to_scalar(std::string_view label, std::initializer_list<ByteView> parts,
                      labels::SuffixPair suffixes) {
  return hash_to_scalar(label, std::span<const ByteView>(parts.begin(), parts.size()), suffixes);
}

}  // namespace quillmere::crypto
