#pragma once

// Lifting the library's records, sequences and errors out of their buffers, and the mirror
// writing. The layouts come from the interface description, so they are the library's own.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "QUILM/quillmere_mobile/bridge_error.hpp"
#include "QUILM/quillmere_mobile/mobile_error.hpp"
#include "QUILM/quillmere_mobile/records.hpp"
#include "QUILM/quillmere_mobile/wire_buffer.hpp"
#include "QUILM/quillmere_mobile/wire_reader.hpp"
#include "quillmere-mobile/ffi/interface.hpp"

namespace quillmere::app {

namespace kind = ::quillmere::mobile::ffi::kind;

// How one kind of value of the description is read and written inside a buffer.
template <class Kind>
struct Codec;

template <>
struct Codec<kind::u32> {
  using Value = std::uint32_t;
  static Value read(WireReader& reader) { return reader.readU32(); }
  static void write(Value value, WireWriter& writer) { writer.writeU32(value); }
};

template <>
struct Codec<kind::u64> {
  using Value = std::uint64_t;
  static Value read(WireReader& reader) { return reader.readU64(); }
  static void write(Value value, WireWriter& writer) { writer.writeU64(value); }
};

template <>
struct Codec<kind::boolean> {
  using Value = bool;
  static Value read(WireReader& reader) { return reader.readU8() != 0; }
  static void write(Value value, WireWriter& writer) { writer.writeU8(value ? 1 : 0); }
};

template <>
struct Codec<kind::text> {
  using Value = std::string;
  static Value read(WireReader& reader) { return reader.readText(); }
  static void write(const Value& value, WireWriter& writer) { writer.writeText(value); }
};

template <class Inner>
struct Codec<kind::optional_of<Inner>> {
  using Value = std::optional<typename Codec<Inner>::Value>;
  static Value read(WireReader& reader) {
    switch (reader.readU8()) {
      case 0:
        return std::nullopt;
      case 1:
        return Codec<Inner>::read(reader);
      default:
        throw BridgeError::unexpectedOptionalTag();
    }
  }
  static void write(const Value& value, WireWriter& writer) {
    writer.writeU8(value ? 1 : 0);
    if (value) Codec<Inner>::write(*value, writer);
  }
};

template <class Element>
struct Codec<kind::sequence_of<Element>> {
  using Value = std::vector<typename Codec<Element>::Value>;
  static Value read(WireReader& reader) {
    const std::size_t count = reader.readCount();
    Value values;
    // No reservation from the count: a bad count fails on its first missing element instead.
    for (std::size_t i = 0; i < count; ++i) values.push_back(Codec<Element>::read(reader));
    return values;
  }
  static void write(const Value& values, WireWriter& writer) {
    writer.writeCount(values.size());
    for (const auto& value : values) Codec<Element>::write(value, writer);
  }
};

// Records: their fields one after another, in the description's order.
#define QM_FIELD(name, fkind) value.name = Codec<kind::fkind>::read(reader);
#define QM_RECORD(Name, fields)                                \
  template <>                                                  \
  struct Codec<kind::Name> {                                   \
    using Value = Name;                                        \
    static Value read(WireReader& reader) {                    \
      Value value;                                             \
      fields return value;                                     \
    }                                                          \
    static void write(const Value& value, WireWriter& writer); \
  };
#include "quillmere-mobile/ffi/interface.def"

#define QM_FIELD(name, fkind)                                                                  \
  static_assert(std::is_same_v<decltype(Value::name), Codec<kind::fkind>::Value>,              \
                "the record's field " #name " does not have the type the interface gives it"); \
  Codec<kind::fkind>::write(value.name, writer);
#define QM_RECORD(Name, fields)                                                  \
  inline void Codec<kind::Name>::write(const Value& value, WireWriter& writer) { \
    fields                                                                       \
  }
#include "quillmere-mobile/ffi/interface.def"

// Errors: the case's index counted from 1, then the case's fields.
#define QM_FIELD(name, fkind) Codec<kind::fkind>::read(reader)
#define QM_CASE(C, fields) \
  if (index == ++caseIndex) return Error::C(fields);
#define QM_ERROR(Name, cases)                                  \
  template <>                                                  \
  struct Codec<kind::Name> {                                   \
    using Value = Name;                                        \
    static Value read(WireReader& reader) {                    \
      using Error = Name;                                      \
      const std::int32_t index = reader.readI32();             \
      std::int32_t caseIndex = 0;                              \
      cases throw BridgeError::unexpectedEnumCase();           \
    }                                                          \
    static void write(const Value& value, WireWriter& writer); \
  };
#include "quillmere-mobile/ffi/interface.def"

#define QM_FIELD(name, fkind) Codec<kind::fkind>::write(value.name(), writer);
#define QM_CASE(C, fields)                   \
  ++caseIndex;                               \
  if (value.errorCase() == Error::Case::C) { \
    writer.writeI32(caseIndex);              \
    fields return;                           \
  }
#define QM_ERROR(Name, cases)                                                    \
  inline void Codec<kind::Name>::write(const Value& value, WireWriter& writer) { \
    using Error = Name;                                                          \
    std::int32_t caseIndex = 0;                                                  \
    cases                                                                        \
  }
#include "quillmere-mobile/ffi/interface.def"

// The converter of one kind of value: a whole buffer to a value and back, or a value at a read or
// write position.
template <class Kind>
struct Converter {
  using Value = typename Codec<Kind>::Value;

  static Value read(WireReader& reader) { return Codec<Kind>::read(reader); }
  static void write(const Value& value, WireWriter& writer) { Codec<Kind>::write(value, writer); }

  // Reads the buffer to its very end, then releases it. A buffer that cannot be read is released
  // too: it is the app's, and nothing reads it again.
  static Value lift(WireBuffer buffer) {
    try {
      WireReader reader(buffer);
      Value value = read(reader);
      if (!reader.atEnd()) throw BridgeError::incompleteData();
      buffer.release();
      return value;
    } catch (const BridgeError&) {
      buffer.release();
      throw;
    }
  }

  static WireBuffer lower(const Value& value) {
    WireWriter writer;
    write(value, writer);
    return WireBuffer::fromBytes(writer.bytes());
  }
};

using BalanceViewConverter = Converter<kind::BalanceView>;
using HistoryViewConverter = Converter<kind::HistoryView>;
using HistoryViewSequenceConverter = Converter<kind::HistoryViewList>;
using WalletInfoConverter = Converter<kind::WalletInfo>;
using MobileErrorConverter = Converter<kind::MobileError>;

}  // namespace quillmere::app
