#pragma once

// Feeds a value's fields, in order, into one hash: what the records and MobileError hash with.
// Texts are hashed by their canonical form, so texts that compare equal hash alike.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "QUILM/quillmere_mobile/canonical_text.hpp"

namespace quillmere::app {

class ValueHasher {
 public:
  void feed(std::string_view text) {
    const std::string canonical = canonicalForm(text);
    // The length first, so that ("a", "bc") and ("ab", "c") differ.
    feed(static_cast<std::uint64_t>(canonical.size()));
    for (char c : canonical) byte(static_cast<std::uint8_t>(c));
  }
  void feed(std::uint64_t value) {
    for (int shift = 56; shift >= 0; shift -= 8) byte(static_cast<std::uint8_t>(value >> shift));
  }
  void feed(std::uint32_t value) { feed(static_cast<std::uint64_t>(value)); }
  void feed(bool value) { byte(value ? 1 : 0); }
  void feed(const std::optional<std::uint64_t>& value) {
    byte(value ? 1 : 0);
    if (value) feed(*value);
  }

  std::size_t finish() const { return static_cast<std::size_t>(state_); }

 private:
  void byte(std::uint8_t b) {
    state_ ^= b;
    state_ *= 0x100000001b3ULL;
  }

  std::uint64_t state_ = 0xcbf29ce484222325ULL;
};

}  // namespace quillmere::app
