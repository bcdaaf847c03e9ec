#include "quillmere-mobile/json.hpp"
#include "types/utf8.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>

namespace quillmere::mobile::json {

// ---------------------------------------------------------------------------------------------
// Value

Value::Value(Array a) noexcept : tag_(Tag::Array) {
  new (&a_) Array(std::move(a));
}
Value::Value(Object o) noexcept : tag_(Tag::Object) {
  new (&o_) Object(std::move(o));
}

Value::Value(const Value& o) {
  construct_from(o);
}
Value::Value(Value&& o) noexcept {
  construct_from(std::move(o));
}

Value& Value::operator=(const Value& o) {
  if (this == &o) return *this;
  Value copy(o);
  destroy();
  construct_from(std::move(copy));
  return *this;
}

Value& Value::operator=(Value&& o) noexcept {
  if (this == &o) return *this;
  Value moved(std::move(o));  // o may be a member of *this
  destroy();
  construct_from(std::move(moved));
  return *this;
}

void Value::destroy() noexcept {
  switch (tag_) {
    case Tag::String:
      s_.~basic_string();
      break;
    case Tag::Array:
      a_.~Array();
      break;
    case Tag::Object:
      o_.~Object();
      break;
    default:
      break;
  }
  tag_ = Tag::Null;
}

void Value::construct_from(Value&& o) noexcept {
  switch (o.tag_) {
    case Tag::Null:
      break;
    case Tag::Bool:
      b_ = o.b_;
      break;
    case Tag::U64:
      u_ = o.u_;
      break;
    case Tag::I64:
      i_ = o.i_;
      break;
    case Tag::F64:
      d_ = o.d_;
      break;
    case Tag::String:
      new (&s_) std::string(std::move(o.s_));
      break;
    case Tag::Array:
      new (&a_) Array(std::move(o.a_));
      break;
    case Tag::Object:
      new (&o_) Object(std::move(o.o_));
      break;
  }
  tag_ = o.tag_;
}

void Value::construct_from(const Value& o) {
  switch (o.tag_) {
    case Tag::String:
      new (&s_) std::string(o.s_);
      break;
    case Tag::Array:
      new (&a_) Array(o.a_);
      break;
    case Tag::Object:
      new (&o_) Object(o.o_);
      break;
    case Tag::Null:
      break;
    case Tag::Bool:
      b_ = o.b_;
      break;
    case Tag::U64:
      u_ = o.u_;
      break;
    case Tag::I64:
      i_ = o.i_;
      break;
    case Tag::F64:
      d_ = o.d_;
      break;
  }
  tag_ = o.tag_;
}

Kind Value::kind() const {
  switch (tag_) {
    case Tag::Null:
      return Kind::Null;
    case Tag::Bool:
      return Kind::Bool;
    case Tag::U64:
    case Tag::I64:
    case Tag::F64:
      return Kind::Number;
    case Tag::String:
      return Kind::String;
    case Tag::Array:
      return Kind::Array;
    case Tag::Object:
      return Kind::Object;
  }
  return Kind::Null;
}

bool operator==(const Value& a, const Value& b) {
  if (a.tag_ != b.tag_) return false;
  switch (a.tag_) {
    case Value::Tag::Null:
      return true;
    case Value::Tag::Bool:
      return a.b_ == b.b_;
    case Value::Tag::U64:
      return a.u_ == b.u_;
    case Value::Tag::I64:
      return a.i_ == b.i_;
    case Value::Tag::F64:
      return a.d_ == b.d_;
    case Value::Tag::String:
      return a.s_ == b.s_;
    case Value::Tag::Array:
      return a.a_ == b.a_;
    case Value::Tag::Object:
      return a.o_ == b.o_;
  }
  return false;
}

const Value* Value::get(std::string_view key) const {
  const auto* obj = as_object();
  if (obj == nullptr) return nullptr;
  auto it = obj->find(key);
  return it == obj->end() ? nullptr : &it->second;
}

Value* Value::get(std::string_view key) {
  auto* obj = as_object();
  if (obj == nullptr) return nullptr;
  auto it = obj->find(key);
  return it == obj->end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------------
// Writer

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void write_string(std::string_view s, std::string& out) {
  out.push_back('"');
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    out.push_back('\\');
    switch (c) {
      case '"':
        out.push_back('"');
        break;
      case '\\':
        out.push_back('\\');
        break;
      case '\b':
        out.push_back('b');
        break;
      case '\f':
        out.push_back('f');
        break;
      case '\n':
        out.push_back('n');
        break;
      case '\r':
        out.push_back('r');
        break;
      case '\t':
        out.push_back('t');
        break;
      default:
        out.append("u00");
        out.push_back(kHexDigits[c >> 4]);
        out.push_back(kHexDigits[c & 0xF]);
    }
  }
  out.append(s.data() + run, s.size() - run);
  out.push_back('"');
}

template <typename N>
void write_integer(N n, std::string& out) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

void write_double(double d, std::string& out) {
  // JSON has no form for these.
  if (!std::isfinite(d)) {
    out.append("null");
    return;
  }
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  out.append(text);
  // Keep a double recognisable as one when it is read back.
  if (text.find_first_of(".e") == std::string_view::npos) out.append(".0");
}

}  // namespace

void write_to(const Value& v, std::string& out) {
  switch (v.kind()) {
    case Kind::Null:
      out.append("null");
      return;
    case Kind::Bool:
      out.append(*v.as_bool() ? "true" : "false");
      return;
    case Kind::Number:
      if (auto u = v.as_u64()) {
        write_integer(*u, out);
      } else if (auto i = v.as_negative_i64()) {
        write_integer(*i, out);
      } else {
        write_double(*v.as_double(), out);
      }
      return;
    case Kind::String:
      write_string(*v.as_string(), out);
      return;
    case Kind::Array: {
      out.push_back('[');
      bool first = true;
      for (const auto& e : *v.as_array()) {
        if (!first) out.push_back(',');
        first = false;
        write_to(e, out);
      }
      out.push_back(']');
      return;
    }
    case Kind::Object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, member] : *v.as_object()) {
        if (!first) out.push_back(',');
        first = false;
        write_string(key, out);
        out.push_back(':');
        write_to(member, out);
      }
      out.push_back('}');
      return;
    }
  }
}

std::string write(const Value& v) {
  std::string out;
  write_to(v, out);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Reader

std::string ParseError::to_string() const {
  if (line == 0) return message;
  std::string s = message;
  s += " at line ";
  s += std::to_string(line);
  s += " column ";
  s += std::to_string(column);
  return s;
}

namespace {

enum class Code : std::uint8_t {
  EofWhileParsingList,
  EofWhileParsingObject,
  EofWhileParsingString,
  EofWhileParsingValue,
  ExpectedColon,
  ExpectedListCommaOrEnd,
  ExpectedObjectCommaOrEnd,
  ExpectedSomeIdent,
  ExpectedSomeValue,
  InvalidEscape,
  InvalidNumber,
  NumberOutOfRange,
  InvalidUnicodeCodePoint,
  ControlCharacterWhileParsingString,
  KeyMustBeAString,
  LoneLeadingSurrogateInHexEscape,
  TrailingComma,
  TrailingCharacters,
  UnexpectedEndOfHexEscape,
  RecursionLimitExceeded,
};

std::string_view code_text(Code c) {
  switch (c) {
    case Code::EofWhileParsingList:
      return "EOF while parsing a list";
    case Code::EofWhileParsingObject:
      return "EOF while parsing an object";
    case Code::EofWhileParsingString:
      return "EOF while parsing a string";
    case Code::EofWhileParsingValue:
      return "EOF while parsing a value";
    case Code::ExpectedColon:
      return "expected `:`";
    case Code::ExpectedListCommaOrEnd:
      return "expected `,` or `]`";
    case Code::ExpectedObjectCommaOrEnd:
      return "expected `,` or `}`";
    case Code::ExpectedSomeIdent:
      return "expected ident";
    case Code::ExpectedSomeValue:
      return "expected value";
    case Code::InvalidEscape:
      return "invalid escape";
    case Code::InvalidNumber:
      return "invalid number";
    case Code::NumberOutOfRange:
      return "number out of range";
    case Code::InvalidUnicodeCodePoint:
      return "invalid unicode code point";
    case Code::ControlCharacterWhileParsingString:
      return "control character (\\u0000-\\u001F) found while parsing a string";
    case Code::KeyMustBeAString:
      return "key must be a string";
    case Code::LoneLeadingSurrogateInHexEscape:
      return "lone leading surrogate in hex escape";
    case Code::TrailingComma:
      return "trailing comma";
    case Code::TrailingCharacters:
      return "trailing characters";
    case Code::UnexpectedEndOfHexEscape:
      return "unexpected end of hex escape";
    case Code::RecursionLimitExceeded:
      return "recursion limit exceeded";
  }
  return "";
}

// Bytes that end the plain run of a string: the quote, the backslash and control characters.
constexpr std::array<bool, 256> kStringStop = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = true;
  t['"'] = true;
  t['\\'] = true;
  return t;
}();

// Whether any of eight bytes would end a string's plain run: a quote, a
// backslash or a byte below 0x20 (exact as to whether there is one).
bool any_string_stop(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t highs = 0x8080808080808080ULL;
  const auto zero_byte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
  const std::uint64_t below_space = (w - ones * 0x20) & ~w & highs;
  return (below_space | zero_byte(w ^ (ones * '"')) | zero_byte(w ^ (ones * '\\'))) != 0;
}

// The end of the plain run that starts at p: eight bytes at a time while none
// of them stops it (the texts of a scan page are long hex runs).
const char* plain_run_end(const char* p, const char* end) {
  while (end - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if (any_string_stop(w)) break;
    p += 8;
  }
  while (p != end && !kStringStop[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

bool valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    // ASCII eight bytes at a time: hex texts are all of this.
    while (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      if ((w & 0x8080808080808080ULL) != 0) break;
      p += 8;
    }
    if (p == end) break;
    const unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    std::size_t n;
    std::uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (end - p <= static_cast<std::ptrdiff_t>(n)) return false;
    for (std::size_t i = 1; i <= n; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    p += n + 1;
  }
  return true;
}

int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A recursive-descent reader over pulled chunks. Positions count lines from 1 and, within a
// line, the bytes read so far; a failure found by looking at the next byte counts that byte too.
class Reader {
 public:
  explicit Reader(Source& src) : src_(src) {}

  types::Result<types::Unit, ParseError> run(Sink& sink) {
    if (!parse_value(sink) || !expect_end()) return types::Err{std::move(error_)};
    return types::Unit{};
  }

 private:
  static constexpr int kEof = -1;
  static constexpr int kFail = -2;  // the source failed; error_ is set

  // --- bytes ---------------------------------------------------------------------------------

  int peek() {
    if (p_ != end_) return static_cast<unsigned char>(*p_);
    return refill();
  }

  int refill() {
    while (!at_end_) {
      chunk_base_ += static_cast<std::uint64_t>(end_ - begin_);
      begin_ = p_ = end_ = nullptr;
      auto r = src_.next();
      if (!r) {
        source_failed(r.error());
        return kFail;
      }
      std::string_view chunk = *r;
      if (chunk.empty()) {
        at_end_ = true;
        break;
      }
      begin_ = p_ = chunk.data();
      end_ = chunk.data() + chunk.size();
      return static_cast<unsigned char>(*p_);
    }
    return kEof;
  }

  void eat() { ++p_; }

  // The next byte, consumed.
  int next() {
    int c = peek();
    if (c >= 0) ++p_;
    return c;
  }

  std::uint64_t offset() const { return chunk_base_ + static_cast<std::uint64_t>(p_ - begin_); }

  // Skips blanks, tabs, line feeds and carriage returns; returns the next byte, kEof or kFail.
  int skip_ws() {
    for (;;) {
      int c = peek();
      switch (c) {
        case ' ':
        case '\t':
        case '\r':
          eat();
          break;
        case '\n':
          eat();
          ++line_;
          line_start_ = offset();
          break;
        default:
          return c;
      }
    }
  }

  // --- failures ------------------------------------------------------------------------------

  // At the bytes read so far; `last` is the byte just read, when a line feed moves the position.
  bool fail(Code code, int last = 0) {
    std::uint64_t line = line_;
    std::uint64_t column = offset() - line_start_;
    if (last == '\n') {
      ++line;
      column = 0;
    }
    error_ = ParseError{ParseError::Kind::Syntax, std::string(code_text(code)), line, column};
    return false;
  }

  // At the byte looked at but not read (which is counted), or at the end.
  bool fail_peek(Code code) {
    int c = peek();
    if (c == kFail) return false;
    if (c == kEof) return fail(code);
    if (c == '\n') return fail(code, '\n');
    std::uint64_t column = offset() - line_start_ + 1;
    error_ = ParseError{ParseError::Kind::Syntax, std::string(code_text(code)), line_, column};
    return false;
  }

  void source_failed(const ReadError& e) {
    error_.kind = e.timed_out ? ParseError::Kind::TimedOut : ParseError::Kind::Io;
    error_.message = e.text;
    // A failure before the value began carries no position.
    if (began_) {
      error_.line = line_;
      error_.column = offset() - line_start_;
    } else {
      error_.line = 0;
      error_.column = 0;
    }
  }

  // --- values --------------------------------------------------------------------------------

  bool parse_value(Sink& out) {
    int c = skip_ws();
    if (c == kFail) return false;
    if (c == kEof) return fail_peek(Code::EofWhileParsingValue);
    began_ = true;
    switch (c) {
      case 'n':
        eat();
        if (!parse_ident("ull")) return false;
        out.null();
        return true;
      case 't':
        eat();
        if (!parse_ident("rue")) return false;
        out.boolean(true);
        return true;
      case 'f':
        eat();
        if (!parse_ident("alse")) return false;
        out.boolean(false);
        return true;
      case '-':
        eat();
        return parse_number(false, out);
      case '"':
        eat();
        text_.clear();
        if (!parse_string(text_)) return false;
        out.text(text_);
        return true;
      case '[':
        return parse_array(out);
      case '{':
        return parse_object(out);
      default:
        if (c >= '0' && c <= '9') return parse_number(true, out);
        return fail_peek(Code::ExpectedSomeValue);
    }
  }

  bool parse_ident(std::string_view rest) {
    for (char want : rest) {
      int c = next();
      if (c == kFail) return false;
      if (c == kEof) return fail(Code::EofWhileParsingValue);
      if (c != static_cast<unsigned char>(want)) return fail(Code::ExpectedSomeIdent, c);
    }
    return true;
  }

  bool enter() {
    if (--remaining_depth_ == 0) return fail_peek(Code::RecursionLimitExceeded);
    return true;
  }

  bool parse_array(Sink& out) {
    if (!enter()) return false;
    eat();
    out.begin_array();
    bool first = true;
    for (;;) {
      int c = skip_ws();
      if (c == kFail) return false;
      if (c == kEof) return fail_peek(Code::EofWhileParsingList);
      if (c == ']') break;
      if (!first) {
        if (c != ',') return fail_peek(Code::ExpectedListCommaOrEnd);
        eat();
        c = skip_ws();
        if (c == kFail) return false;
        if (c == ']') return fail_peek(Code::TrailingComma);
        if (c == kEof) return fail_peek(Code::EofWhileParsingValue);
      }
      first = false;
      if (!parse_value(out.element())) return false;
    }
    eat();
    ++remaining_depth_;
    out.end_array();
    return true;
  }

  bool parse_object(Sink& out) {
    if (!enter()) return false;
    eat();
    out.begin_object();
    bool first = true;
    for (;;) {
      int c = skip_ws();
      if (c == kFail) return false;
      if (c == '}') break;
      if (c == ',' && !first) {
        eat();
        c = skip_ws();
        if (c == kFail) return false;
      } else if (c == kEof) {
        return fail_peek(Code::EofWhileParsingObject);
      } else if (first) {
        first = false;
      } else {
        return fail_peek(Code::ExpectedObjectCommaOrEnd);
      }
      if (c == '}') return fail_peek(Code::TrailingComma);
      if (c == kEof) return fail_peek(Code::EofWhileParsingValue);
      if (c != '"') return fail_peek(Code::KeyMustBeAString);
      eat();
      key_.clear();
      if (!parse_string(key_)) return false;

      c = skip_ws();
      if (c == kFail) return false;
      if (c == kEof) return fail_peek(Code::EofWhileParsingObject);
      if (c != ':') return fail_peek(Code::ExpectedColon);
      eat();

      // The key is not needed past this call: the member's value may reuse key_.
      if (!parse_value(out.member(key_))) return false;
    }
    eat();
    ++remaining_depth_;
    out.end_object();
    return true;
  }

  // After the opening quote; appends the decoded text to out.
  bool parse_string(std::string& out) {
    for (;;) {
      // Copy the plain run that the current chunk holds in one go.
      const char* run = p_;
      p_ = plain_run_end(p_, end_);
      out.append(run, static_cast<std::size_t>(p_ - run));

      int c = next();
      if (c == kFail) return false;
      if (c == kEof) return fail(Code::EofWhileParsingString);
      if (c == '"') {
        if (!valid_utf8(out)) return fail(Code::InvalidUnicodeCodePoint);
        return true;
      }
      if (c == '\\') {
        if (!parse_escape(out)) return false;
        continue;
      }
      if (!kStringStop[static_cast<unsigned char>(c)]) {
        out.push_back(static_cast<char>(c));  // the chunk ended inside a plain run
        continue;
      }
      return fail(Code::ControlCharacterWhileParsingString, c);
    }
  }

  bool parse_escape(std::string& out) {
    int c = next();
    if (c == kFail) return false;
    if (c == kEof) return fail(Code::EofWhileParsingString);
    switch (c) {
      case '"':
        out.push_back('"');
        return true;
      case '\\':
        out.push_back('\\');
        return true;
      case '/':
        out.push_back('/');
        return true;
      case 'b':
        out.push_back('\b');
        return true;
      case 'f':
        out.push_back('\f');
        return true;
      case 'n':
        out.push_back('\n');
        return true;
      case 'r':
        out.push_back('\r');
        return true;
      case 't':
        out.push_back('\t');
        return true;
      case 'u':
        return parse_unicode_escape(out);
      default:
        return fail(Code::InvalidEscape, c);
    }
  }

  // Four hex digits after "\u".
  bool hex_escape(std::uint32_t& n) {
    n = 0;
    for (int i = 0; i < 4; ++i) {
      int c = next();
      if (c == kFail) return false;
      if (c == kEof) return fail(Code::EofWhileParsingString);
      int h = hex_value(c);
      if (h < 0) return fail(Code::InvalidEscape, c);
      n = (n << 4) | static_cast<std::uint32_t>(h);
    }
    return true;
  }

  bool parse_unicode_escape(std::string& out) {
    std::uint32_t n1;
    if (!hex_escape(n1)) return false;
    if (n1 >= 0xDC00 && n1 <= 0xDFFF) return fail(Code::LoneLeadingSurrogateInHexEscape);
    if (n1 < 0xD800 || n1 > 0xDBFF) {
      types::append_utf8(static_cast<char32_t>(n1), out);
      return true;
    }
    // A leading surrogate must be followed by an escaped trailing one.
    for (int want : {'\\', 'u'}) {
      int c = next();
      if (c == kFail) return false;
      if (c == kEof) return fail(Code::EofWhileParsingString);
      if (c != want) return fail(Code::UnexpectedEndOfHexEscape, c);
    }
    std::uint32_t n2;
    if (!hex_escape(n2)) return false;
    if (n2 < 0xDC00 || n2 > 0xDFFF) return fail(Code::LoneLeadingSurrogateInHexEscape);
    types::append_utf8(static_cast<char32_t>((((n1 - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000), out);
    return true;
  }

  // After the sign, if any. Integers stay integers as long as they fit 64 bits.
  bool parse_number(bool positive, Sink& out) {
    int c = next();
    if (c == kFail) return false;
    if (c == kEof) return fail(Code::EofWhileParsingValue);
    std::uint64_t significand;
    if (c == '0') {
      int d = peek();
      if (d == kFail) return false;
      if (d >= '0' && d <= '9') return fail_peek(Code::InvalidNumber);
      significand = 0;
    } else if (c >= '1' && c <= '9') {
      significand = static_cast<std::uint64_t>(c - '0');
      for (;;) {
        int d = peek();
        if (d == kFail) return false;
        if (d < '0' || d > '9') break;
        auto digit = static_cast<std::uint64_t>(d - '0');
        if (significand > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
          return parse_double(positive, significand, out);
        }
        eat();
        significand = significand * 10 + digit;
      }
    } else {
      return fail(Code::InvalidNumber, c);
    }

    int d = peek();
    if (d == kFail) return false;
    if (d == '.' || d == 'e' || d == 'E') return parse_double(positive, significand, out);
    if (positive) {
      out.unsigned_integer(significand);
    } else if (significand == 0) {
      out.real(-0.0);
    } else if (significand <= (std::uint64_t{1} << 63)) {
      out.negative_integer(static_cast<std::int64_t>(0 - significand));
    } else {
      out.real(-static_cast<double>(significand));
    }
    return true;
  }

  // The rest of a number that is not a 64-bit integer, from the digits read so far.
  bool parse_double(bool positive, std::uint64_t significand, Sink& out) {
    std::string& text = number_text_;
    text.clear();
    char buf[24];
    text.append(buf, std::to_chars(buf, buf + sizeof buf, significand).ptr);
    std::size_t int_digits = text.size();

    auto digits = [&](std::size_t& count) -> bool {
      for (;;) {
        int d = peek();
        if (d == kFail) return false;
        if (d < '0' || d > '9') return true;
        eat();
        text.push_back(static_cast<char>(d));
        ++count;
      }
    };

    if (!digits(int_digits)) return false;
    int c = peek();
    if (c == kFail) return false;
    if (c == '.') {
      eat();
      text.push_back('.');
      std::size_t frac_digits = 0;
      if (!digits(frac_digits)) return false;
      if (frac_digits == 0) {
        return fail_peek(peek() == kEof ? Code::EofWhileParsingValue : Code::InvalidNumber);
      }
      c = peek();
      if (c == kFail) return false;
    }
    std::int64_t exponent = 0;
    if (c == 'e' || c == 'E') {
      eat();
      text.push_back('e');
      int s = peek();
      if (s == kFail) return false;
      bool negative_exp = false;
      if (s == '+' || s == '-') {
        eat();
        negative_exp = s == '-';
        text.push_back(static_cast<char>(s));
      }
      int d = next();
      if (d == kFail) return false;
      if (d == kEof) return fail(Code::EofWhileParsingValue);
      if (d < '0' || d > '9') return fail(Code::InvalidNumber, d);
      text.push_back(static_cast<char>(d));
      exponent = d - '0';
      for (;;) {
        int e = peek();
        if (e == kFail) return false;
        if (e < '0' || e > '9') break;
        eat();
        text.push_back(static_cast<char>(e));
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (e - '0');
      }
      if (negative_exp) exponent = -exponent;
    }

    double value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
      if (magnitude(text) + exponent > 0) return fail(Code::NumberOutOfRange);
      value = 0.0;  // too small: it reads as zero
    } else if (r.ec != std::errc()) {
      return fail(Code::InvalidNumber);
    }
    out.real(positive ? value : -value);
    return true;
  }

  // Roughly the decimal exponent of a number's digits before any "e" part: positive when the
  // digits reach past the point, zero or negative when they start after it.
  static std::int64_t magnitude(std::string_view text) {
    std::size_t e = text.find('e');
    std::string_view mant = text.substr(0, e);
    std::size_t point = mant.find('.');
    std::string_view int_part = mant.substr(0, point);
    std::size_t nz = int_part.find_first_not_of('0');
    if (nz != std::string_view::npos) return static_cast<std::int64_t>(int_part.size() - nz);
    if (point == std::string_view::npos) return 0;
    std::string_view frac = mant.substr(point + 1);
    std::size_t fnz = frac.find_first_not_of('0');
    if (fnz == std::string_view::npos) return 0;
    return -static_cast<std::int64_t>(fnz);
  }

  bool expect_end() {
    int c = skip_ws();
    if (c == kFail) return false;
    if (c != kEof) return fail_peek(Code::TrailingCharacters);
    return true;
  }

  Source& src_;
  const char* begin_ = nullptr;
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  std::uint64_t chunk_base_ = 0;  // offset of begin_
  bool at_end_ = false;
  std::uint64_t line_ = 1;
  std::uint64_t line_start_ = 0;
  bool began_ = false;
  unsigned remaining_depth_ = MAX_DEPTH + 1;
  std::string number_text_;
  std::string text_;  // the text value being read
  std::string key_;   // the member name being read
  ParseError error_;
};

// Builds the tree that read() gives.
class TreeBuilder final : public Sink {
 public:
  explicit TreeBuilder(Value& out) : out_(&out) {}

  void null() override { *out_ = Value(); }
  void boolean(bool b) override { *out_ = Value(b); }
  void unsigned_integer(std::uint64_t n) override { *out_ = Value(n); }
  void negative_integer(std::int64_t n) override { *out_ = Value(n); }
  void real(double d) override { *out_ = Value(d); }
  void text(std::string& s) override { *out_ = Value(std::move(s)); }

  void begin_array() override { *out_ = Value(Array{}); }
  Sink& element() override {
    Array& arr = *out_->as_array();
    arr.emplace_back();
    return child(arr.back());
  }

  void begin_object() override {
    *out_ = Value(Object{});
    pending_ = false;
  }
  // A member goes into the map once its value is complete, when the next one begins.
  Sink& member(std::string_view key) override {
    commit();
    key_.assign(key);
    value_ = Value();
    pending_ = true;
    return child(value_);
  }
  void end_object() override { commit(); }

 private:
  TreeBuilder& child(Value& v) {
    if (!child_) child_ = std::make_unique<TreeBuilder>(v);
    child_->out_ = &v;
    return *child_;
  }

  void commit() {
    if (!pending_) return;
    pending_ = false;
    Object& obj = *out_->as_object();
    // Nodes usually send keys in order: append at the end without a search then. A repeated
    // key keeps its last value.
    if (obj.empty() || std::prev(obj.end())->first < key_) {
      obj.emplace_hint(obj.end(), std::move(key_), std::move(value_));
    } else {
      obj.insert_or_assign(std::move(key_), std::move(value_));
    }
  }

  Value* out_;
  std::unique_ptr<TreeBuilder> child_;  // the builder one level down, reused by every element
  std::string key_;
  Value value_;
  bool pending_ = false;
};

class TextSource final : public Source {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  types::Result<std::string_view, ReadError> next() override {
    std::string_view out = text_;
    text_ = {};
    return out;
  }

 private:
  std::string_view text_;
};

}  // namespace

Sink& Sink::element() {
  return discard();
}

Sink& Sink::member(std::string_view) {
  return discard();
}

Sink& discard() {
  // Keeps nothing and holds no state, so one instance serves every reader on every thread.
  static struct Discard final : Sink {
  } instance;
  return instance;
}

types::Result<types::Unit, ParseError> read_into(Source& source, Sink& sink) {
  return Reader(source).run(sink);
}

void replay(const Value& v, Sink& sink) {
  switch (v.kind()) {
    case Kind::Null:
      sink.null();
      return;
    case Kind::Bool:
      sink.boolean(*v.as_bool());
      return;
    case Kind::Number:
      if (auto u = v.as_u64()) {
        sink.unsigned_integer(*u);
      } else if (auto i = v.as_negative_i64()) {
        sink.negative_integer(*i);
      } else {
        sink.real(*v.as_double());
      }
      return;
    case Kind::String: {
      std::string copy = *v.as_string();
      sink.text(copy);
      return;
    }
    case Kind::Array:
      sink.begin_array();
      for (const auto& e : *v.as_array()) replay(e, sink.element());
      sink.end_array();
      return;
    case Kind::Object:
      sink.begin_object();
      for (const auto& [key, member] : *v.as_object()) replay(member, sink.member(key));
      sink.end_object();
      return;
  }
}

types::Result<Value, ParseError> read(Source& source) {
  Value v;
  TreeBuilder builder(v);
  auto done = read_into(source, builder);
  if (!done) return types::Err{done.error()};
  return v;
}

types::Result<Value, ParseError> parse(std::string_view text) {
  TextSource src(text);
  return read(src);
}

}  // namespace quillmere::mobile::json
