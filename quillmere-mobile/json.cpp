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

// Whether a text's bytes, fed in any number of pieces, are UTF-8: no overlong form, surrogate or
// value past U+10FFFF, and no sequence left open at the end.
class Utf8Check {
 public:
  void feed(const char* data, std::size_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + n;
    while (ok_ && p < end) {
      if (need_ == 0) {
        // ASCII eight bytes at a time: hex texts are all of this.
        while (end - p >= 8) {
          std::uint64_t w;
          std::memcpy(&w, p, 8);
          if ((w & 0x8080808080808080ULL) != 0) break;
          p += 8;
        }
        if (p == end) break;
        lead(*p++);
      } else {
        const unsigned c = *p++;
        if (c < lo_ || c > hi_) {
          ok_ = false;
        } else {
          --need_;
          lo_ = 0x80;
          hi_ = 0xBF;
        }
      }
    }
  }
  bool complete() const { return ok_ && need_ == 0; }

 private:
  // A byte where a character begins; the range of the next byte rules out overlong forms,
  // surrogates and values past U+10FFFF.
  void lead(unsigned c) {
    if (c < 0x80) return;
    lo_ = 0x80;
    hi_ = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      need_ = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need_ = 2;
      if (c == 0xE0) lo_ = 0xA0;
      if (c == 0xED) hi_ = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need_ = 3;
      if (c == 0xF0) lo_ = 0x90;
      if (c == 0xF4) hi_ = 0x8F;
    } else {
      ok_ = false;
    }
  }

  bool ok_ = true;
  unsigned need_ = 0;  // continuation bytes still to come
  unsigned lo_ = 0x80, hi_ = 0xBF;
};

// The digits of a number read as a double that decide its value: the first kValueDigits
// significant ones and whether any digit after them is not zero. The exact decimal form of a
// double, or of the midpoint between two neighbours, has at most 767 significant digits, so
// every number that agrees with another on more than that and on whether the rest is zero rounds
// the same way, to the same double or past the range of doubles.
class DecimalDigits {
 public:
  static constexpr std::size_t kValueDigits = 800;

  void integer_digit(char d) {
    if (digits_.empty() && d == '0') return;  // the lone 0 of a number below 1
    ++integer_digits_;
    if (digits_.size() < kValueDigits) {
      digits_.push_back(d);
    } else {
      sticky_ = sticky_ || d != '0';
      ++shift_;
    }
  }

  void fraction_digit(char d) {
    if (digits_.empty() && d == '0') {
      ++leading_fraction_zeros_;
      --shift_;
    } else if (digits_.size() < kValueDigits) {
      digits_.push_back(d);
      --shift_;
    } else {
      sticky_ = sticky_ || d != '0';
    }
  }

  // The kept digits, a non-zero digit standing for the rest when it was not all zeros, and the
  // power of ten: a text that from_chars reads as the whole number with `exponent` added.
  const std::string& text(std::int64_t exponent) {
    text_ = digits_.empty() ? "0" : digits_;
    std::int64_t e = shift_ + exponent;
    if (sticky_) {
      text_.push_back('1');
      --e;
    }
    text_.push_back('e');
    char buf[24];
    text_.append(buf, std::to_chars(buf, buf + sizeof buf, e).ptr);
    return text_;
  }

  // Roughly the decimal exponent of the number before any "e" part: the count of its integer
  // digits when it is 1 or more, else minus the zeros after the point before the first other
  // digit (0 when there is none).
  std::int64_t magnitude() const {
    if (integer_digits_ > 0) return integer_digits_;
    if (!digits_.empty()) return -leading_fraction_zeros_;
    return 0;
  }

  void clear() {
    digits_.clear();
    shift_ = 0;
    sticky_ = false;
    integer_digits_ = 0;
    leading_fraction_zeros_ = 0;
  }

 private:
  std::string digits_;
  std::string text_;
  std::int64_t shift_ = 0;  // the power of ten of the last digit kept
  bool sticky_ = false;
  std::int64_t integer_digits_ = 0;
  std::int64_t leading_fraction_zeros_ = 0;
};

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
        if (!parse_string(text_, out.text_limit())) return false;
        if (cut_) {
          out.cut_text(text_);
        } else {
          out.text(text_);
        }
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
      if (!parse_string(key_, out.name_limit())) return false;
      const bool known = !cut_;

      c = skip_ws();
      if (c == kFail) return false;
      if (c == kEof) return fail_peek(Code::EofWhileParsingObject);
      if (c != ':') return fail_peek(Code::ExpectedColon);
      eat();

      // The key is not needed past this call: the member's value may reuse key_.
      if (!parse_value(known ? out.member(key_) : discard())) return false;
    }
    eat();
    ++remaining_depth_;
    out.end_object();
    return true;
  }

  // After the opening quote: reads the whole text and checks it, and keeps in out, which starts
  // empty, its first `limit` bytes decoded; cut_ tells whether more followed.
  bool parse_string(std::string& out, std::size_t limit) {
    cut_ = false;
    utf8_ = Utf8Check();
    for (;;) {
      // Take the plain run that the current chunk holds in one go.
      const char* run = p_;
      p_ = plain_run_end(p_, end_);
      keep(out, limit, run, static_cast<std::size_t>(p_ - run));

      int c = next();
      if (c == kFail) return false;
      if (c == kEof) return fail(Code::EofWhileParsingString);
      if (c == '"') {
        if (!utf8_.complete()) return fail(Code::InvalidUnicodeCodePoint);
        return true;
      }
      if (c == '\\') {
        if (!parse_escape(out, limit)) return false;
        continue;
      }
      if (!kStringStop[static_cast<unsigned char>(c)]) {
        const char byte = static_cast<char>(c);  // the chunk ended inside a plain run
        keep(out, limit, &byte, 1);
        continue;
      }
      return fail(Code::ControlCharacterWhileParsingString, c);
    }
  }

  // Decoded bytes of a text: checked, and appended to out as far as the limit allows.
  void keep(std::string& out, std::size_t limit, const char* bytes, std::size_t n) {
    utf8_.feed(bytes, n);
    const std::size_t room = limit - out.size();
    if (n > room) {
      out.append(bytes, room);
      cut_ = true;
    } else {
      out.append(bytes, n);
    }
  }

  bool parse_escape(std::string& out, std::size_t limit) {
    int c = next();
    if (c == kFail) return false;
    if (c == kEof) return fail(Code::EofWhileParsingString);
    char byte;
    switch (c) {
      case '"':
        byte = '"';
        break;
      case '\\':
        byte = '\\';
        break;
      case '/':
        byte = '/';
        break;
      case 'b':
        byte = '\b';
        break;
      case 'f':
        byte = '\f';
        break;
      case 'n':
        byte = '\n';
        break;
      case 'r':
        byte = '\r';
        break;
      case 't':
        byte = '\t';
        break;
      case 'u': {
        std::string decoded;  // at most four bytes: never allocates
        if (!parse_unicode_escape(decoded)) return false;
        keep(out, limit, decoded.data(), decoded.size());
        return true;
      }
      default:
        return fail(Code::InvalidEscape, c);
    }
    keep(out, limit, &byte, 1);
    return true;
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

  // The rest of a number that is not a 64-bit integer, from the digits read so far. Only the
  // digits that decide its value are held, however many there are.
  bool parse_double(bool positive, std::uint64_t significand, Sink& out) {
    DecimalDigits& number = number_;
    number.clear();
    char buf[24];
    const char* read_so_far = std::to_chars(buf, buf + sizeof buf, significand).ptr;
    for (const char* d = buf; d != read_so_far; ++d) number.integer_digit(*d);

    // Digits until the next byte is none; counts them.
    auto digits = [&](auto&& take, std::size_t& count) -> bool {
      for (;;) {
        int d = peek();
        if (d == kFail) return false;
        if (d < '0' || d > '9') return true;
        eat();
        take(static_cast<char>(d));
        ++count;
      }
    };

    std::size_t int_digits = 0;
    if (!digits([&](char d) { number.integer_digit(d); }, int_digits)) return false;
    int c = peek();
    if (c == kFail) return false;
    if (c == '.') {
      eat();
      std::size_t frac_digits = 0;
      if (!digits([&](char d) { number.fraction_digit(d); }, frac_digits)) return false;
      if (frac_digits == 0) {
        return fail_peek(peek() == kEof ? Code::EofWhileParsingValue : Code::InvalidNumber);
      }
      c = peek();
      if (c == kFail) return false;
    }
    std::int64_t exponent = 0;
    if (c == 'e' || c == 'E') {
      eat();
      int s = peek();
      if (s == kFail) return false;
      bool negative_exp = false;
      if (s == '+' || s == '-') {
        eat();
        negative_exp = s == '-';
      }
      int d = next();
      if (d == kFail) return false;
      if (d == kEof) return fail(Code::EofWhileParsingValue);
      if (d < '0' || d > '9') return fail(Code::InvalidNumber, d);
      exponent = d - '0';
      for (;;) {
        int e = peek();
        if (e == kFail) return false;
        if (e < '0' || e > '9') break;
        eat();
        // Far past the range of doubles already: more digits change nothing.
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (e - '0');
      }
      if (negative_exp) exponent = -exponent;
    }

    const std::string& text = number.text(exponent);
    double value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
      if (number.magnitude() + exponent > 0) return fail(Code::NumberOutOfRange);
      value = 0.0;  // too small: it reads as zero
    } else if (r.ec != std::errc()) {
      return fail(Code::InvalidNumber);
    }
    out.real(positive ? value : -value);
    return true;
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
  DecimalDigits number_;  // the number being read, when it is not a 64-bit integer
  std::string text_;      // what is held of the text value being read
  std::string key_;       // what is held of the member name being read
  Utf8Check utf8_;        // of the text or name being read
  bool cut_ = false;      // whether it was longer than what is held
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
  std::size_t text_limit() const override { return NO_LIMIT; }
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
  std::size_t name_limit() const override { return NO_LIMIT; }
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
      const std::string& s = *v.as_string();
      const std::size_t limit = sink.text_limit();
      std::string held = s.substr(0, limit);
      if (s.size() > limit) {
        sink.cut_text(held);
      } else {
        sink.text(held);
      }
      return;
    }
    case Kind::Array:
      sink.begin_array();
      for (const auto& e : *v.as_array()) replay(e, sink.element());
      sink.end_array();
      return;
    case Kind::Object:
      sink.begin_object();
      for (const auto& [key, member] : *v.as_object()) {
        replay(member, key.size() > sink.name_limit() ? discard() : sink.member(key));
      }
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
