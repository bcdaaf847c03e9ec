#include "quillmere-wallet/commit_set.hpp"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace quillmere::wallet {

namespace {

const std::array<unsigned char, crypto_shorthash_KEYBYTES>& hash_key() {
  static const auto key = [] {
    if (sodium_init() < 0) std::abort();
    std::array<unsigned char, crypto_shorthash_KEYBYTES> k{};
    randombytes_buf(k.data(), k.size());
    return k;
  }();
  return key;
}

}  // namespace

std::size_t CommitHash::operator()(const types::Bytes32& commit) const {
  unsigned char out[crypto_shorthash_BYTES];
  crypto_shorthash(out, commit.data(), commit.size(), hash_key().data());
  std::size_t h;
  std::memcpy(&h, out, sizeof h);
  return h;
}

}  // namespace quillmere::wallet
