#include "quillmere-mobile/ffi/records.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "quillmere-mobile/ffi/fatal.hpp"
#include "quillmere-mobile/ffi/interface.hpp"
#include "quillmere-mobile/ffi/wire.hpp"

namespace quillmere::mobile::ffi {
namespace {

// How a value of each kind is written. The static_asserts tie the service's field types to the
// kinds of the interface description, so a field of the wrong width cannot slip through.
template <class Kind>
struct Wire;

template <>
struct Wire<kind::text> {
  static void write(WireWriter& w, const std::string& v) { w.put_text(v); }
};

template <>
struct Wire<kind::u64> {
  template <class V>
  static void write(WireWriter& w, const V& v) {
    static_assert(std::is_same_v<V, std::uint64_t>);
    w.put_u64(v);
  }
};

template <>
struct Wire<kind::u32> {
  template <class V>
  static void write(WireWriter& w, const V& v) {
    static_assert(std::is_same_v<V, std::uint32_t>);
    w.put_u32(v);
  }
};

template <>
struct Wire<kind::boolean> {
  template <class V>
  static void write(WireWriter& w, const V& v) {
    static_assert(std::is_same_v<V, bool>);
    w.put_u8(v ? 1 : 0);
  }
};

template <class Inner>
struct Wire<kind::optional_of<Inner>> {
  template <class V>
  static void write(WireWriter& w, const std::optional<V>& v) {
    if (!v) {
      w.put_u8(0);
      return;
    }
    w.put_u8(1);
    Wire<Inner>::write(w, *v);
  }
};

template <class Element>
struct Wire<kind::sequence_of<Element>> {
  template <class V>
  static void write(WireWriter& w, const std::vector<V>& v) {
    w.put_count(v.size());
    for (const V& element : v) Wire<Element>::write(w, element);
  }
};

#define QM_FIELD(fname, fkind) Wire<kind::fkind>::write(w, v.fname);
#define QM_RECORD(Name, fields)                                                     \
  template <>                                                                       \
  struct Wire<kind::Name> {                                                         \
    static void write(WireWriter& w, const ::quillmere::mobile::Name& v) { fields } \
  };
// Cases are numbered from 1 in declaration order.
#define QM_CASE(Case, fields)        \
  ++index;                           \
  if (v.kind == Error::Kind::Case) { \
    w.put_i32(index);                \
    fields return;                   \
  }
#define QM_ERROR(Name, cases)                                              \
  template <>                                                              \
  struct Wire<kind::Name> {                                                \
    static void write(WireWriter& w, const ::quillmere::mobile::Name& v) { \
      using Error = ::quillmere::mobile::Name;                             \
      std::int32_t index = 0;                                              \
      cases broken_invariant("error case missing from the interface");     \
    }                                                                      \
  };
#include "quillmere-mobile/ffi/interface.def"

template <class Kind, class V>
WireBuffer serialize(const V& v) {
  WireWriter w;
  Wire<Kind>::write(w, v);
  return std::move(w).into_buffer();
}

}  // namespace

WireBuffer lower(const BalanceView& v) {
  return serialize<kind::BalanceView>(v);
}
WireBuffer lower(const WalletInfo& v) {
  return serialize<kind::WalletInfo>(v);
}
WireBuffer lower(const std::vector<HistoryView>& v) {
  return serialize<kind::HistoryViewList>(v);
}
WireBuffer lower(const MobileError& e) {
  return serialize<kind::MobileError>(e);
}

}  // namespace quillmere::mobile::ffi
