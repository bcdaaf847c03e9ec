#include "quillmere-wallet/json_cursor.hpp"
#include "types/utf8.hpp"

namespace quillmere::wallet::json {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

void Cursor::skip_ws() {
  while (i_ < s_.size()) {
    const char c = s_[i_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++i_;
  }
}

int Cursor::peek() {
  if (!ok_) return -1;
  skip_ws();
  return i_ < s_.size() ? static_cast<unsigned char>(s_[i_]) : -1;
}

bool Cursor::expect(char c) {
  if (peek() != static_cast<unsigned char>(c)) return fail();
  ++i_;
  return true;
}

bool Cursor::literal(std::string_view word) {
  if (!ok_) return false;
  skip_ws();
  if (s_.substr(i_, word.size()) != word) return fail();
  i_ += word.size();
  return true;
}

bool Cursor::read_u64(std::uint64_t& out) {
  const int c = peek();
  if (c < 0 || !is_digit(static_cast<char>(c))) return fail();
  std::uint64_t v = 0;
  const std::size_t start = i_;
  while (i_ < s_.size() && is_digit(s_[i_])) {
    const std::uint64_t d = static_cast<std::uint64_t>(s_[i_] - '0');
    if (v > (UINT64_MAX - d) / 10) return fail();
    v = v * 10 + d;
    ++i_;
  }
  if (s_[start] == '0' && i_ - start > 1) return fail();  // leading zero
  // A fraction or an exponent makes it a float, which no field accepts.
  if (i_ < s_.size() && (s_[i_] == '.' || s_[i_] == 'e' || s_[i_] == 'E')) return fail();
  out = v;
  return true;
}

bool Cursor::read_bool(bool& out) {
  const int c = peek();
  if (c == 't') {
    out = true;
    return literal("true");
  }
  if (c == 'f') {
    out = false;
    return literal("false");
  }
  return fail();
}

bool Cursor::take_null() {
  if (peek() != 'n') return false;
  return literal("null");
}

bool Cursor::read_string(std::string& out) {
  out.clear();
  if (!expect('"')) return false;
  return string_body(&out, true);
}

bool Cursor::hex4(std::uint32_t& out) {
  if (s_.size() - i_ < 4) return fail();
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) {
    const char c = s_[i_++];
    std::uint32_t d;
    if (c >= '0' && c <= '9') {
      d = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      d = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      d = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return fail();
    }
    v = (v << 4) | d;
  }
  out = v;
  return true;
}

// After the opening quotation mark. A string read as a value (strict) may not
// hold lone surrogate escapes; any other may, and in what it gives each one
// stands as U+FFFD, so the result is always UTF-8.
bool Cursor::string_body(std::string* out, bool strict) {
  for (;;) {
    std::size_t run = i_;
    while (run < s_.size() && s_[run] != '"' && s_[run] != '\\' &&
           static_cast<unsigned char>(s_[run]) >= 0x20) {
      ++run;
    }
    if (out != nullptr) out->append(s_.data() + i_, run - i_);
    i_ = run;
    if (i_ >= s_.size()) return fail();
    const char c = s_[i_++];
    if (c == '"') return true;
    if (c != '\\') return fail();  // a raw control character
    if (i_ >= s_.size()) return fail();
    const char e = s_[i_++];
    char plain = 0;
    switch (e) {
      case '"':
        plain = '"';
        break;
      case '\\':
        plain = '\\';
        break;
      case '/':
        plain = '/';
        break;
      case 'b':
        plain = '\b';
        break;
      case 'f':
        plain = '\f';
        break;
      case 'n':
        plain = '\n';
        break;
      case 'r':
        plain = '\r';
        break;
      case 't':
        plain = '\t';
        break;
      case 'u': {
        std::uint32_t cp;
        if (!hex4(cp)) return false;
        constexpr std::uint32_t REPLACEMENT = 0xFFFD;
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
          if (strict) return fail();
          cp = REPLACEMENT;
        } else if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (s_.size() - i_ >= 2 && s_[i_] == '\\' && s_[i_ + 1] == 'u') {
            const std::size_t save = i_;
            i_ += 2;
            std::uint32_t lo;
            if (!hex4(lo)) return false;
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            } else if (strict) {
              return fail();
            } else {
              i_ = save;  // the next escape stands on its own
              cp = REPLACEMENT;
            }
          } else if (strict) {
            return fail();
          } else {
            cp = REPLACEMENT;
          }
        }
        if (out != nullptr) types::append_utf8(static_cast<char32_t>(cp), *out);
        continue;
      }
      default:
        return fail();
    }
    if (out != nullptr) *out += plain;
  }
}

bool Cursor::skip_number() {
  if (i_ < s_.size() && s_[i_] == '-') ++i_;
  if (i_ >= s_.size() || !is_digit(s_[i_])) return fail();
  if (s_[i_] == '0') {
    ++i_;
  } else {
    while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
  }
  if (i_ < s_.size() && s_[i_] == '.') {
    ++i_;
    if (i_ >= s_.size() || !is_digit(s_[i_])) return fail();
    while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
  }
  if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
    ++i_;
    if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
    if (i_ >= s_.size() || !is_digit(s_[i_])) return fail();
    while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
  }
  return true;
}

bool Cursor::skip_value() {
  const int c = peek();
  switch (c) {
    case '"':
      ++i_;
      return string_body(nullptr, false);
    case 't':
      return literal("true");
    case 'f':
      return literal("false");
    case 'n':
      return literal("null");
    case '[': {
      if (!begin_array()) return false;
      bool first = true;
      while (next_element(first)) {
        if (!skip_value()) return false;
      }
      return ok_;
    }
    case '{': {
      if (!begin_object()) return false;
      bool first = true;
      std::string key;
      while (next_member(first, key)) {
        if (!skip_value()) return false;
      }
      return ok_;
    }
    default:
      if (c == '-' || (c >= '0' && c <= '9')) return skip_number();
      return fail();
  }
}

bool Cursor::enter() {
  if (++depth_ > MAX_DEPTH) return fail();
  return true;
}

bool Cursor::begin_array() {
  return expect('[') && enter();
}

bool Cursor::begin_object() {
  return expect('{') && enter();
}

bool Cursor::next_element(bool& first) {
  const int c = peek();
  if (c == ']') {
    ++i_;
    --depth_;
    return false;
  }
  if (!first && !expect(',')) return false;
  if (!first && peek() == ']') return fail();  // a trailing comma
  first = false;
  return ok_;
}

bool Cursor::next_member(bool& first, std::string& key) {
  const int c = peek();
  if (c == '}') {
    ++i_;
    --depth_;
    return false;
  }
  if (!first && !expect(',')) return false;
  first = false;
  // A key is only ever compared with the names a record knows, none of which
  // holds a surrogate: an unknown key is skipped whatever its escapes, just as
  // its value is.
  key.clear();
  return expect('"') && string_body(&key, false) && expect(':');
}

bool Cursor::at_end() {
  if (!ok_) return false;
  skip_ws();
  return i_ == s_.size();
}

}  // namespace quillmere::wallet::json
