#pragma once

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

  // "invalid recovery phrase: <text>" or "expected 24 words, got <n>".
  std::string to_string() const;
  // "Invalid" or "WrongLength".
  const char* debug_name() const;

  const std::variant<Invalid, WrongLength>& kind() const { return v_; }

 private:
  std::variant<Invalid, WrongLength> v_;
};

}  // namespace quillmere::crypto
