#pragma once

// The compile-time form of interface.def, shared by the library and the app: one kind tag per
// value kind, one tag per operation, the contract version and the 16-bit checksums.
//
// An operation's checksum is derived from its canonical signature text (its kind, name, argument
// names and kinds, result kind and declared error, with every record and error spelled out field by
// field), hashed with 64-bit FNV-1a and folded to 16 bits by XOR of the four 16-bit quarters. Any
// change to what crosses the boundary for an operation changes the text and so, almost surely,
// the checksum that the app compares with the library's.

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere::mobile::ffi {

// Guards against drift between two builds, not against an adversary.
struct Fnv1a64 {
  std::uint64_t state = 0xcbf29ce484222325ULL;

  constexpr Fnv1a64& operator<<(std::string_view text) {
    for (char c : text) {
      state ^= static_cast<std::uint8_t>(c);
      state *= 0x100000001b3ULL;
    }
    return *this;
  }
};

// The same text spelled out at run time, to read a signature.
struct SignatureText {
  std::string text;

  SignatureText& operator<<(std::string_view piece) {
    text += piece;
    return *this;
  }
};

constexpr std::uint16_t fold16(std::uint64_t h) {
  return static_cast<std::uint16_t>(h ^ (h >> 16) ^ (h >> 32) ^ (h >> 48));
}

namespace kind {

struct none {
  template <class S>
  static constexpr void describe(S& s) {
    s << "none";
  }
};
struct i8 {
  template <class S>
  static constexpr void describe(S& s) {
    s << "i8";
  }
};
struct u32 {
  template <class S>
  static constexpr void describe(S& s) {
    s << "u32";
  }
};
struct u64 {
  template <class S>
  static constexpr void describe(S& s) {
    s << "u64";
  }
};
struct boolean {
  template <class S>
  static constexpr void describe(S& s) {
    s << "bool";
  }
};
struct text {
  template <class S>
  static constexpr void describe(S& s) {
    s << "text";
  }
};
struct handle {
  template <class S>
  static constexpr void describe(S& s) {
    s << "handle";
  }
};

template <class Inner>
struct optional_of {
  using inner = Inner;
  template <class S>
  static constexpr void describe(S& s) {
    s << "optional<";
    Inner::describe(s);
    s << ">";
  }
};

template <class Element>
struct sequence_of {
  using element = Element;
  template <class S>
  static constexpr void describe(S& s) {
    s << "sequence<";
    Element::describe(s);
    s << ">";
  }
};

#define QM_OPTIONAL(Name, inner) using Name = optional_of<inner>;
#define QM_SEQUENCE(Name, element) using Name = sequence_of<element>;
#define QM_FIELD(fname, fkind) \
  s << #fname ":";             \
  fkind::describe(s);          \
  s << ";";
#define QM_RECORD(Name, fields)            \
  struct Name {                            \
    template <class S>                     \
    static constexpr void describe(S& s) { \
      s << "record " #Name "{";            \
      fields s << "}";                     \
    }                                      \
  };
#define QM_CASE(Case, fields) \
  s << #Case "(";             \
  fields s << ");";
#define QM_ERROR(Name, cases)              \
  struct Name {                            \
    template <class S>                     \
    static constexpr void describe(S& s) { \
      s << "error " #Name "{";             \
      cases s << "}";                      \
    }                                      \
  };
#include "quillmere-mobile/ffi/interface.def"

}  // namespace kind

#define QM_CONTRACT_VERSION(version) inline constexpr std::uint32_t contract_version = version;
#include "quillmere-mobile/ffi/interface.def"

// One tag per operation, named by the ending that its export and checksum function share.
namespace op {

#define QM_ARG(aname, akind) \
  s << #aname ":";           \
  kind::akind::describe(s);  \
  s << ",";
#define QM_OPERATION(ending_, label, opname, result_, error_, args)                            \
  struct ending_ {                                                                             \
    static constexpr std::string_view name = #opname;                                          \
    static constexpr std::string_view ending = #ending_;                                       \
    static constexpr std::string_view export_symbol = "quillmere_mobile_fn_" #ending_;         \
    static constexpr std::string_view checksum_symbol = "quillmere_mobile_checksum_" #ending_; \
    using result = kind::result_;                                                              \
    using error = kind::error_;                                                                \
    template <class S>                                                                         \
    static constexpr void describe(S& s) {                                                     \
      s << label #opname "(";                                                                  \
      args s << ")->";                                                                         \
      result::describe(s);                                                                     \
      s << " throws ";                                                                         \
      error::describe(s);                                                                      \
    }                                                                                          \
  };
#define QM_FUNC(name, result, error, args) QM_OPERATION(func_##name, "func ", name, result, error, args)
#define QM_CONSTRUCTOR(object, name, error, args) \
  QM_OPERATION(constructor_##object##_##name, "constructor " #object ".", name, handle, error, args)
#define QM_METHOD(object, name, result, error, args) \
  QM_OPERATION(method_##object##_##name, "method " #object ".", name, result, error, args)
#include "quillmere-mobile/ffi/interface.def"
#undef QM_OPERATION

}  // namespace op

template <class... Ops>
struct OperationList {
  static constexpr std::size_t size = sizeof...(Ops);
};

namespace detail {
template <class Placeholder, class... Ops>
struct WithoutPlaceholder {
  using type = OperationList<Ops...>;
};
}  // namespace detail

// Every operation, in the order of the interface check.
#define QM_FUNC(name, result, error, args) , op::func_##name
#define QM_CONSTRUCTOR(object, name, error, args) , op::constructor_##object##_##name
#define QM_METHOD(object, name, result, error, args) , op::method_##object##_##name
using Operations = typename detail::WithoutPlaceholder<void
#include "quillmere-mobile/ffi/interface.def"
                                                       >::type;

template <class Op>
inline constexpr std::uint16_t checksum = [] {
  Fnv1a64 hash;
  Op::describe(hash);
  return fold16(hash.state);
}();

template <class Op>
std::string signature_text() {
  SignatureText out;
  Op::describe(out);
  return out.text;
}

}  // namespace quillmere::mobile::ffi
