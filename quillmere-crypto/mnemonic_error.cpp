#include "quillmere-crypto/mnemonic_error.hpp"

namespace quillmere::crypto {

namespace {
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;
}  // namespace

MnemonicError MnemonicError::wrong_length(std::uint64_t found) {
  return WrongLength{found};
}

MnemonicError MnemonicError::unknown_word(std::size_t word) {
  return Invalid{"mnemonic contains an unknown word (word " + std::to_string(word) + ")"};
}

MnemonicError MnemonicError::invalid_checksum() {
  return Invalid{"the mnemonic has an invalid checksum"};
}

MnemonicError MnemonicError::entropy_size(std::size_t bytes) {
  return Invalid{"phrase carries " + std::to_string(bytes) + " bytes of entropy, expected 32"};
}

std::string MnemonicError::to_string() const {
  return std::visit(
      Overloaded{
          [](const Invalid& e) { return "invalid recovery phrase: " + e.text; },
          [](const WrongLength& e) { return "expected 24 words, got " + std::to_string(e.found); },
      },
      v_);
}

const char* MnemonicError::debug_name() const {
  return std::holds_alternative<Invalid>(v_) ? "Invalid" : "WrongLength";
}

}  // namespace quillmere::crypto
