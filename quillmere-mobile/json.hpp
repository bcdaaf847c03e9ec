#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "types/result.hpp"

// The JSON of the node's wire: dynamic values whose objects keep their keys in ascending byte
// order, a compact writer, and a strict reader that pulls the reply body as it arrives.
namespace quillmere::mobile::json {

class Value;
using Array = std::vector<Value>;
// std::less<> lets members be looked up by string_view; std::string orders bytes as unsigned.
using Object = std::map<std::string, Value, std::less<>>;

enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

class Value {
 public:
  Value() noexcept {}
  Value(std::nullptr_t) noexcept {}
  Value(bool b) noexcept : tag_(Tag::Bool) { b_ = b; }
  // Non-negative integers are held unsigned, negative ones signed.
  template <std::integral I>
  requires(!std::same_as<I, bool>) Value(I n)
  noexcept {
    if constexpr (std::is_signed_v<I>) {
      if (n < 0) {
        tag_ = Tag::I64;
        i_ = static_cast<std::int64_t>(n);
        return;
      }
    }
    tag_ = Tag::U64;
    u_ = static_cast<std::uint64_t>(n);
  }
  Value(double d) noexcept : tag_(Tag::F64) { d_ = d; }
  Value(std::string s) noexcept : tag_(Tag::String) { new (&s_) std::string(std::move(s)); }
  Value(std::string_view s) : Value(std::string(s)) {}
  Value(const char* s) : Value(std::string(s)) {}
  Value(Array a) noexcept;
  Value(Object o) noexcept;

  Value(const Value& o);
  Value(Value&& o) noexcept;
  // Safe when o lives inside *this (v = std::move(*v.get("result"))).
  Value& operator=(const Value& o);
  Value& operator=(Value&& o) noexcept;
  ~Value() { destroy(); }

  Kind kind() const;
  bool is_null() const { return tag_ == Tag::Null; }
  bool is_number() const { return tag_ == Tag::U64 || tag_ == Tag::I64 || tag_ == Tag::F64; }

  // A non-negative integer written with digits only that fits 64 bits; nothing for any other
  // value (a double such as 5.0, a negative number, a text).
  std::optional<std::uint64_t> as_u64() const {
    if (tag_ == Tag::U64) return u_;
    return std::nullopt;
  }
  // Negative integers only (non-negative ones are unsigned).
  std::optional<std::int64_t> as_negative_i64() const {
    if (tag_ == Tag::I64) return i_;
    return std::nullopt;
  }
  // Numbers written with a fraction or an exponent, or too large for 64 bits.
  std::optional<double> as_double() const {
    if (tag_ == Tag::F64) return d_;
    return std::nullopt;
  }
  std::optional<bool> as_bool() const {
    if (tag_ == Tag::Bool) return b_;
    return std::nullopt;
  }

  const std::string* as_string() const { return tag_ == Tag::String ? &s_ : nullptr; }
  std::string* as_string() { return tag_ == Tag::String ? &s_ : nullptr; }
  const Array* as_array() const { return tag_ == Tag::Array ? &a_ : nullptr; }
  Array* as_array() { return tag_ == Tag::Array ? &a_ : nullptr; }
  const Object* as_object() const { return tag_ == Tag::Object ? &o_ : nullptr; }
  Object* as_object() { return tag_ == Tag::Object ? &o_ : nullptr; }

  // The member named key of an object; nothing for a missing member or a value of another kind.
  const Value* get(std::string_view key) const;
  Value* get(std::string_view key);

  friend bool operator==(const Value& a, const Value& b);

 private:
  enum class Tag : std::uint8_t { Null, Bool, U64, I64, F64, String, Array, Object };

  void destroy() noexcept;
  void construct_from(Value&& o) noexcept;
  void construct_from(const Value& o);

  // A hand-made union rather than std::variant: GCC 12 reports inlined variant moves of this
  // recursive type as reads of uninitialised memory, and -Werror builds would stop on it.
  Tag tag_ = Tag::Null;
  union {
    bool b_;
    std::uint64_t u_;
    std::int64_t i_;
    double d_;
    std::string s_;
    Array a_;
    Object o_;
  };
};

// Compact text: no blank or line break anywhere, object keys in ascending byte order.
std::string write(const Value& v);
void write_to(const Value& v, std::string& out);

// A failure of the transport under the reader.
struct ReadError {
  bool timed_out = false;
  std::string text;  // the system's description, e.g. "Connection reset by peer (os error 104)"
};

// Bytes pulled by the reader as it needs them.
class Source {
 public:
  virtual ~Source() = default;
  // The next bytes of the body; an empty view once the body has ended.
  virtual types::Result<std::string_view, ReadError> next() = 0;
};

struct ParseError {
  enum class Kind : std::uint8_t {
    Syntax,    // not JSON, cut short, trailing characters
    Io,        // the transport failed
    TimedOut,  // the time limit ran out while reading
  };
  Kind kind = Kind::Syntax;
  std::string message;     // e.g. "expected value", "EOF while parsing a string"
  std::uint64_t line = 0;  // 0: no position (the failure came before the value began)
  std::uint64_t column = 0;

  // The message, then " at line L column C" when there is a position.
  std::string to_string() const;
  friend bool operator==(const ParseError&, const ParseError&) = default;
};

// Arrays and objects nest at most this deep.
inline constexpr unsigned MAX_DEPTH = 127;

// Where the reader delivers one value as it reads it, so that a caller keeps only what it
// needs instead of a whole tree. A scalar arrives through one call; an array as begin_array,
// then for each element the sink element() returns, which receives that element, then
// end_array; an object likewise through member(key) for each member, in the order received.
// Every default keeps nothing, and so does the sink of an element or member a sink does not
// override: what is not kept is still read and checked in full.
//
// The reader holds no more of a text or a member name than the sink can use, so that one huge
// value costs nothing beyond what is kept of it.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void null() {}
  virtual void boolean(bool) {}
  // The number kinds of Value: non-negative integers, negative integers, and the rest.
  virtual void unsigned_integer(std::uint64_t) {}
  virtual void negative_integer(std::int64_t) {}
  virtual void real(double) {}
  // The longest decoded text, in bytes, that the sink can use. A text no longer arrives whole
  // through text(); of a longer one only its first text_limit() bytes are held, and they arrive
  // through cut_text() (they may end inside a character). The sink may move either out.
  virtual std::size_t text_limit() const { return 0; }
  virtual void text(std::string&) {}
  virtual void cut_text(std::string&) {}
  virtual void begin_array() {}
  virtual Sink& element();
  virtual void end_array() {}
  virtual void begin_object() {}
  // The longest decoded member name, in bytes, that the sink knows. A longer name is none of
  // them: no more of it than that is held, and its value goes to discard() without a call to
  // member().
  virtual std::size_t name_limit() const { return 0; }
  // key lives only for the call.
  virtual Sink& member(std::string_view key);
  virtual void end_object() {}
};

// For a sink that keeps every text and name whole.
inline constexpr std::size_t NO_LIMIT = static_cast<std::size_t>(-1);

// A sink that keeps nothing.
Sink& discard();

// One value, then only blanks, tabs, line feeds and carriage returns up to the end.
types::Result<Value, ParseError> read(Source& source);
types::Result<Value, ParseError> parse(std::string_view text);
// As read, into a sink. Whatever the sink was given before a failure is to be dropped.
types::Result<types::Unit, ParseError> read_into(Source& source, Sink& sink);
// Delivers a value to a sink as reading its compact text would (object members in key order,
// texts and names within the sink's limits).
void replay(const Value& v, Sink& sink);

}  // namespace quillmere::mobile::json
