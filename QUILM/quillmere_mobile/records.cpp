#include "QUILM/quillmere_mobile/records.hpp"

#include "QUILM/quillmere_mobile/canonical_text.hpp"
#include "QUILM/quillmere_mobile/value_hasher.hpp"

namespace quillmere::app {
namespace {

bool fieldEqual(const std::string& a, const std::string& b) {
  return canonicallyEquivalent(a, b);
}
template <class T>
bool fieldEqual(const T& a, const T& b) {
  return a == b;
}

}  // namespace

// Field by field in declaration order, stopping at the first difference.
#define QM_FIELD(name, kind) &&fieldEqual(a.name, b.name)
#define QM_RECORD(Name, fields)                   \
  bool operator==(const Name& a, const Name& b) { \
    return true fields;                           \
  }
#include "quillmere-mobile/ffi/interface.def"

}  // namespace quillmere::app

// Every field, in the order of the interface description.
#define QM_FIELD(name, kind) hasher.feed(value.name);
#define QM_RECORD(Name, fields)                                                              \
  std::size_t std::hash<quillmere::app::Name>::operator()(const quillmere::app::Name& value) \
      const noexcept {                                                                       \
    quillmere::app::ValueHasher hasher;                                                      \
    fields return hasher.finish();                                                           \
  }
#include "quillmere-mobile/ffi/interface.def"
