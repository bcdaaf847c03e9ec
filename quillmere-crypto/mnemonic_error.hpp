#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace quillmere::crypto {

// The error of reading a recovery phrase.
class MnemonicError {
 public:
  struct Invalid {
    std::string text;
  };
  struct WrongLength {
    std::uint64_t found;
  };

  MnemonicError(Invalid v) : v_(std::move(v)) {}
  MnemonicError(WrongLength v) : v_(v) {}

  // The errors that reading a phrase reports; `word` counts from 0.
  static MnemonicError wrong_length(std::uint64_t found);
  static MnemonicError unknown_word(std::size_t word);
  static MnemonicError invalid_checksum();
  static MnemonicError entropy_size(std::size_t bytes);

  // "invalid recovery phrase: <text>" or "expected 24 words, got <n>".
  std::string to_string() const;
  // "Invalid" or "WrongLength".
  const char* debug_name() const;

  const std::variant<Invalid, WrongLength>& kind() const { return v_; }

 private:
  std::variant<Invalid, WrongLength> v_;
};

}  // namespace quillmere::crypto
