#include "quillmere-wallet/seed_file.hpp"

#include <sodium.h>

#include <string>
#include <string_view>

#include "storage/files.hpp"
#include "types/bytes.hpp"
#include "storage/sealed_seed.hpp"
#include "storage/secret_file.hpp"

namespace quillmere::wallet {

namespace fs = std::filesystem;
using storage::SecretBuffer;
using storage::WalletError;
using types::Err;
using types::Result;
using types::Unit;

namespace {

constexpr std::size_t SEED_SIZE = 32;

// The code point of the UTF-8 sequence that starts at p (input already known
// to be well-formed), and its length.
char32_t decode_at(const unsigned char* p, std::size_t& len) {
  if (p[0] < 0x80) {
    len = 1;
    return p[0];
  }
  if (p[0] < 0xE0) {
    len = 2;
    return static_cast<char32_t>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
  }
  if (p[0] < 0xF0) {
    len = 3;
    return static_cast<char32_t>(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
  }
  len = 4;
  return static_cast<char32_t>(((p[0] & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) |
                               (p[3] & 0x3F));
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The text without Unicode White_Space at either end; `text` is valid UTF-8.
std::string_view trim_white_space(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t begin = 0, end = text.size();
  while (begin < end) {
    std::size_t len;
    if (!is_white_space(decode_at(p + begin, len))) break;
    begin += len;
  }
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (p[start] & 0xC0) == 0x80) --start;
    std::size_t len;
    if (!is_white_space(decode_at(p + start, len))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

Result<SecretBuffer, WalletError> decode_plain_seed(std::string_view digits) {
  if (digits.size() % 2 != 0)
    return Err{WalletError::context("seed file is not hex", "odd number of digits")};
  SecretBuffer seed(digits.size() / 2);
  for (std::size_t i = 0; i < seed.size(); ++i) {
    const int hi = types::hex_digit_value(digits[2 * i]);
    const int lo = types::hex_digit_value(digits[2 * i + 1]);
    if (hi < 0 || lo < 0) {
      const std::size_t at = hi < 0 ? 2 * i : 2 * i + 1;
      return Err{WalletError::context("seed file is not hex",
                                      "invalid character at position " + std::to_string(at))};
    }
    seed.data()[i] = static_cast<std::uint8_t>((hi << 4) | lo);  // both valid here
  }
  return seed;
}

Result<SecretBuffer, WalletError> seed_bytes(const SecretBuffer& file, storage::KeyStore& store) {
  if (storage::is_sealed_seed(file.span())) return storage::unseal_seed(file.span(), store);
  const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
  if (!storage::is_utf8(text)) return Err{WalletError::invalid_utf8()};
  auto seed = decode_plain_seed(trim_white_space(text));
  if (!seed) return seed;
  if (seed->size() != SEED_SIZE) return Err{WalletError::plain("seed must be 32 bytes of hex")};
  return seed;
}

}  // namespace

Result<crypto::WalletKeys, WalletError> seed_file_keys(const SecretBuffer& content, storage::KeyStore& store) {
  auto seed = seed_bytes(content, store);
  if (!seed) return Err{seed.error()};
  types::Bytes32 raw{};
  for (std::size_t i = 0; i < SEED_SIZE; ++i) raw[i] = seed->data()[i];
  auto keys = crypto::WalletKeys::from_seed(raw);
  sodium_memzero(raw.data(), raw.size());
  return keys;
}

Result<crypto::WalletKeys, WalletError> read_seed_file(const fs::path& path, storage::KeyStore& store) {
  auto file = storage::read_secret_buffer(path);
  if (!file) return Err{file.error()};
  auto keys = seed_file_keys(*file, store);
  if (!keys) return keys;
  (void)storage::harden_permissions(path);
  return keys;
}

Result<types::Bytes, WalletError> new_seed_file_content(const types::Bytes32& seed, storage::KeyStore& store) {
  return storage::seal_seed(seed, store);
}

Result<Unit, WalletError> write_seed_file(const fs::path& path, const types::Bytes32& seed,
                                          storage::KeyStore& store) {
  auto sealed = new_seed_file_content(seed, store);
  if (!sealed) return Err{sealed.error()};
  return storage::create_secret_file(path, *sealed);
}

}  // namespace quillmere::wallet
