#include "QUILM/quillmere_mobile/records.hpp"

#include "QUILM/quillmere_mobile/value_hasher.hpp"

// Every field, in the order of the interface description.
#define QM_FIELD(name, kind) hasher.feed(value.name);
#define QM_RECORD(Name, fields)                                                              \
  std::size_t std::hash<quillmere::app::Name>::operator()(const quillmere::app::Name& value) \
      const noexcept {                                                                       \
    quillmere::app::ValueHasher hasher;                                                      \
    fields return hasher.finish();                                                           \
  }
#include "quillmere-mobile/ffi/interface.def"
