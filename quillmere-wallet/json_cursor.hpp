#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A strict pull reader of JSON text for the state document's typed reader.
// Every method reports success; the first failure sticks (ok() turns false)
// and every later call fails too, so callers check once per record.
namespace quillmere::wallet::json {

class Cursor {
 public:
  // Deeper nesting is refused rather than recursed into.
  static constexpr int MAX_DEPTH = 128;

  explicit Cursor(std::string_view text) : s_(text) {}

  bool ok() const { return ok_; }
  bool fail() { return ok_ = false; }

  // The next byte after white space, or -1 at the end of the text.
  int peek();

  // A JSON number without sign, fraction or exponent, at most 2^64 - 1.
  bool read_u64(std::uint64_t& out);
  bool read_bool(bool& out);
  // A string with its escapes resolved; lone surrogates are refused.
  bool read_string(std::string& out);
  // Consumes a null if one is next; false (not a failure) otherwise.
  bool take_null();
  // Any well-formed value, discarded.
  bool skip_value();

  bool begin_array();
  // Before each element: true when an element follows, false at the closing
  // bracket (consumed) or on failure. `first` is the caller's per-array flag.
  bool next_element(bool& first);
  bool begin_object();
  // Before each member: reads its key and colon. False at the closing brace or
  // on failure. A lone surrogate escape in the key reads as U+FFFD.
  bool next_member(bool& first, std::string& key);

  // Only white space remains.
  bool at_end();

 private:
  void skip_ws();
  bool expect(char c);
  bool literal(std::string_view word);
  bool string_body(std::string* out, bool strict);
  bool hex4(std::uint32_t& out);
  bool skip_number();
  bool enter();

  std::string_view s_;
  std::size_t i_ = 0;
  int depth_ = 0;
  bool ok_ = true;
};

}  // namespace quillmere::wallet::json
