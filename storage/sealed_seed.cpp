/*
 * Turns a seed into a fixed-size file and back: a magic prefix, a version byte, a random nonce,
 * then the seed encrypted with XChaCha20-Poly1305 under the device key, its tag last. The magic
 * and version byte go in as associated data, so they are authenticated along with the seed.
 * Sealing asks the store for device_key, which may make a key; unsealing checks magic, version and
 * size first, then uses find_device_key, which never makes one.
 */
#include "storage/sealed_seed.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace quillmere::storage {

using types::Bytes;
using types::ByteView;
using types::Result;

namespace {

// Every failure to open a seed file names the way out (RESTORE_HINT).
WalletError cannot_open(std::string text) {
  return WalletError::plain(text.append(RESTORE_HINT));
}

constexpr std::size_t HEADER_SIZE = SEALED_SEED_MAGIC.size() + 1;

// The file layout relies on these sizes, so a mismatch with libsodium stops the build.
static_assert(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == SEALED_SEED_NONCE_SIZE);
static_assert(crypto_aead_xchacha20poly1305_ietf_ABYTES == SEALED_SEED_TAG_SIZE);
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == DEVICE_KEY_SIZE);

void init_sodium() {
  if (sodium_init() < 0) std::abort();
}

}  // namespace

bool is_sealed_seed(ByteView file) {
  return file.size() >= SEALED_SEED_MAGIC.size() &&
         std::equal(SEALED_SEED_MAGIC.begin(), SEALED_SEED_MAGIC.end(), file.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

Result<Bytes, WalletError> seal_seed(ByteView seed, KeyStore& store) {
  // A seed of any other size aborts rather than producing a file of the wrong size.
  if (seed.size() != SEALED_SEED_SIZE) std::abort();
  auto key = store.device_key();
  if (!key) return Err{key.error()};
  init_sodium();

  Bytes file(SEALED_SEED_FILE_SIZE);
  std::copy(SEALED_SEED_MAGIC.begin(), SEALED_SEED_MAGIC.end(), file.begin());
  file[SEALED_SEED_MAGIC.size()] = SEALED_SEED_VERSION;
  std::uint8_t* nonce = file.data() + HEADER_SIZE;
  randombytes_buf(nonce, SEALED_SEED_NONCE_SIZE);
  unsigned long long sealed_len = 0;
  // Ciphertext and tag are written right after the nonce; magic and version byte are the
  // associated data.
  crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + SEALED_SEED_NONCE_SIZE, &sealed_len, seed.data(),
                                             seed.size(), file.data(), HEADER_SIZE, nullptr, nonce,
                                             key->bytes().data());
  if (sealed_len != SEALED_SEED_SIZE + SEALED_SEED_TAG_SIZE) std::abort();
  return file;
}

Result<SecretBuffer, WalletError> unseal_seed(ByteView file, KeyStore& store) {
  // A file exactly as long as the magic passes is_sealed_seed but has no version byte; the second
  // test catches it.
  if (!is_sealed_seed(file) || file.size() < HEADER_SIZE) {
    return Err{cannot_open("seed file is damaged: its protected header is cut short")};
  }
  const std::uint8_t version = file[SEALED_SEED_MAGIC.size()];
  if (version != SEALED_SEED_VERSION) {
    return Err{WalletError::plain("seed file has protected format version " + std::to_string(version) +
                                  ", which this version of the wallet cannot read; update the wallet, or "
                                  "restore it from its recovery phrase")};
  }
  if (file.size() != SEALED_SEED_FILE_SIZE) {
    return Err{cannot_open("seed file is damaged: its protected form has " + std::to_string(file.size()) +
                           " bytes, expected " + std::to_string(SEALED_SEED_FILE_SIZE))};
  }
  // A missing key is reported rather than made: a new key could not open this file.
  auto key = store.find_device_key();
  if (!key) return Err{key.error()};
  if (!key->has_value()) {
    return Err{cannot_open("seed file is protected by a device key that this device does not have")};
  }
  init_sodium();

  const std::uint8_t* nonce = file.data() + HEADER_SIZE;
  const std::uint8_t* sealed = nonce + SEALED_SEED_NONCE_SIZE;
  SecretBuffer seed(SEALED_SEED_SIZE);
  unsigned long long seed_len = 0;
  // Fails on a wrong key or on any change to header, nonce, ciphertext or tag; the partly filled
  // seed buffer is then dropped.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(seed.data(), &seed_len, nullptr, sealed,
                                                 SEALED_SEED_SIZE + SEALED_SEED_TAG_SIZE, file.data(),
                                                 HEADER_SIZE, nonce, (*key)->bytes().data()) != 0 ||
      seed_len != SEALED_SEED_SIZE) {
    return Err{cannot_open("seed file cannot be opened: it is damaged or was protected by another device key")};
  }
  return seed;
}

}  // namespace quillmere::storage
