#include "quillmere-wallet/state_document.hpp"

#include <array>
#include <charconv>

#include "quillmere-wallet/json_cursor.hpp"

namespace quillmere::wallet {

namespace {

// ---- writing ----

void newline(std::string& o, int level) {
  o += '\n';
  o.append(static_cast<std::size_t>(2 * level), ' ');
}

void put_u64(std::string& o, std::uint64_t v) {
  char buf[20];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  o.append(buf, r.ptr);
}

// The number of bytes of a well-formed UTF-8 sequence at p[0..n), or 0 with
// `bad` set to the length of the ill-formed part to replace.
std::size_t utf8_sequence(const unsigned char* p, std::size_t n, std::size_t& bad) {
  const unsigned char c = p[0];
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    bad = 1;
    return 0;
  }
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned char min = k == 1 ? lo : 0x80;
    const unsigned char max = k == 1 ? hi : 0xBF;
    if (k >= n || p[k] < min || p[k] > max) {
      bad = k;
      return 0;
    }
  }
  return len;
}

// A JSON string. Text that is not UTF-8 (possible only in a memo a caller
// passed in) is written with U+FFFD in place of each ill-formed part, so the
// file always reads back.
void put_string(std::string& o, std::string_view s) {
  static constexpr char HEX[] = "0123456789abcdef";
  o += '"';
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = p[i];
    if (c >= 0x80) {
      std::size_t bad = 0;
      const std::size_t len = utf8_sequence(p + i, s.size() - i, bad);
      if (len == 0) {
        o += "\xEF\xBF\xBD";
        i += bad;
      } else {
        o.append(s.data() + i, len);
        i += len;
      }
      continue;
    }
    switch (c) {
      case '"':
        o += "\\\"";
        break;
      case '\\':
        o += "\\\\";
        break;
      case '\b':
        o += "\\b";
        break;
      case '\t':
        o += "\\t";
        break;
      case '\n':
        o += "\\n";
        break;
      case '\f':
        o += "\\f";
        break;
      case '\r':
        o += "\\r";
        break;
      default:
        if (c < 0x20) {
          o += "\\u00";
          o += HEX[c >> 4];
          o += HEX[c & 0x0F];
        } else {
          o += static_cast<char>(c);
        }
    }
    ++i;
  }
  o += '"';
}

// Starts a member line: the comma that ends the previous member, then the key.
void put_key(std::string& o, int level, std::string_view key, bool first) {
  if (!first) o += ',';
  newline(o, level);
  o += '"';
  o += key;
  o += "\": ";
}

void put_commit(std::string& o, int level, const Bytes32& c) {
  o += '[';
  for (std::size_t k = 0; k < c.size(); ++k) {
    if (k != 0) o += ',';
    newline(o, level + 1);
    put_u64(o, c[k]);
  }
  newline(o, level);
  o += ']';
}

template <typename T, typename F>
void put_array(std::string& o, int level, const std::vector<T>& items, F&& put_item) {
  if (items.empty()) {
    o += "[]";
    return;
  }
  o += '[';
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (k != 0) o += ',';
    newline(o, level + 1);
    put_item(o, level + 1, items[k]);
  }
  newline(o, level);
  o += ']';
}

void put_output(std::string& o, int level, const OwnedOutput& out) {
  const int m = level + 1;
  o += '{';
  put_key(o, m, "commit", true);
  put_commit(o, m, out.commit);
  put_key(o, m, "value", false);
  put_u64(o, out.value);
  put_key(o, m, "blind_hex", false);
  put_string(o, out.blind_hex);
  put_key(o, m, "key_offset_hex", false);
  put_string(o, out.key_offset_hex);
  put_key(o, m, "memo", false);
  put_string(o, out.memo);
  put_key(o, m, "height", false);
  put_u64(o, out.height);
  put_key(o, m, "spent", false);
  o += out.spent ? "true" : "false";
  put_key(o, m, "is_coinbase", false);
  o += out.is_coinbase ? "true" : "false";
  newline(o, level);
  o += '}';
}

void put_entry(std::string& o, int level, const HistoryEntry& e) {
  const int m = level + 1;
  o += '{';
  put_key(o, m, "direction", true);
  put_string(o, to_string(e.direction));
  put_key(o, m, "amount", false);
  put_u64(o, e.amount);
  put_key(o, m, "fee", false);
  put_u64(o, e.fee);
  put_key(o, m, "memo", false);
  put_string(o, e.memo);
  put_key(o, m, "height", false);
  if (e.height) {
    put_u64(o, *e.height);
  } else {
    o += "null";
  }
  put_key(o, m, "txid", false);
  put_string(o, e.txid);
  put_key(o, m, "timestamp", false);
  put_u64(o, e.timestamp);
  put_key(o, m, "spent_commits", false);
  put_array(o, m, e.spent_commits, put_commit);
  newline(o, level);
  o += '}';
}

// ---- reading ----

using json::Cursor;

bool read_commit(Cursor& c, Bytes32& out) {
  if (!c.begin_array()) return false;
  bool first = true;
  std::size_t n = 0;
  while (c.next_element(first)) {
    std::uint64_t v;
    if (n == out.size() || !c.read_u64(v) || v > 255) return c.fail();
    out[n++] = static_cast<std::uint8_t>(v);
  }
  return c.ok() && (n == out.size() || c.fail());
}

template <typename T, typename F>
bool read_array(Cursor& c, std::vector<T>& out, F&& read_item) {
  out.clear();
  if (!c.begin_array()) return false;
  bool first = true;
  while (c.next_element(first)) {
    T item{};
    if (!read_item(c, item)) return c.fail();
    out.push_back(std::move(item));
  }
  return c.ok();
}

bool read_direction(Cursor& c, Direction& out) {
  std::string text;
  const int next = c.peek();
  if (next == '"') {
    if (!c.read_string(text)) return false;
  } else if (next == '{') {
    // The unit-variant form: exactly one member, its value null.
    bool first = true;
    if (!c.begin_object() || !c.next_member(first, text) || !c.take_null()) return c.fail();
    if (c.next_member(first, text) || !c.ok()) return c.fail();
  } else {
    return c.fail();
  }
  const auto d = direction_from_string(text);
  if (!d) return c.fail();
  out = *d;
  return true;
}

// Each record reads as an object of named fields or as an array of its field
// values in order. A record type lists its field names, which fields an
// object must name, how many leading values an array must hold, and how to
// read field i.
template <typename Fields, typename Record>
bool read_record(Cursor& c, Record& out) {
  constexpr std::size_t N = Fields::names.size();
  const int next = c.peek();
  if (next == '{') {
    c.begin_object();
    std::uint32_t seen = 0;
    bool first = true;
    std::string key;
    while (c.next_member(first, key)) {
      std::size_t field = N;
      for (std::size_t k = 0; k < N; ++k) {
        if (key == Fields::names[k]) field = k;
      }
      if (field == N) {
        if (!c.skip_value()) return false;
        continue;
      }
      const std::uint32_t bit = 1u << field;
      if ((seen & bit) != 0) return c.fail();
      seen |= bit;
      if (!Fields::read(c, out, field)) return c.fail();
    }
    return c.ok() && ((seen & Fields::required) == Fields::required || c.fail());
  }
  if (next == '[') {
    c.begin_array();
    bool first = true;
    std::size_t field = 0;
    while (c.next_element(first)) {
      if (field == N) return c.fail();
      if (!Fields::read(c, out, field)) return c.fail();
      ++field;
    }
    return c.ok() && (field >= Fields::min_values || c.fail());
  }
  return c.fail();
}

struct OutputFields {
  static constexpr std::array<std::string_view, 8> names = {"commit", "value",  "blind_hex", "key_offset_hex",
                                                            "memo",   "height", "spent",     "is_coinbase"};
  static constexpr std::uint32_t required = 0x7F;  // all but is_coinbase
  static constexpr std::size_t min_values = 7;
  static bool read(Cursor& c, OwnedOutput& o, std::size_t field) {
    switch (field) {
      case 0:
        return read_commit(c, o.commit);
      case 1:
        return c.read_u64(o.value);
      case 2:
        return c.read_string(o.blind_hex);
      case 3:
        return c.read_string(o.key_offset_hex);
      case 4:
        return c.read_string(o.memo);
      case 5:
        return c.read_u64(o.height);
      case 6:
        return c.read_bool(o.spent);
      default:
        return c.read_bool(o.is_coinbase);
    }
  }
};

struct EntryFields {
  static constexpr std::array<std::string_view, 8> names = {
      "direction", "amount", "fee", "memo", "height", "txid", "timestamp", "spent_commits"};
  static constexpr std::uint32_t required = 0x6F;  // all but height and spent_commits
  static constexpr std::size_t min_values = 7;
  static bool read(Cursor& c, HistoryEntry& e, std::size_t field) {
    switch (field) {
      case 0:
        return read_direction(c, e.direction);
      case 1:
        return c.read_u64(e.amount);
      case 2:
        return c.read_u64(e.fee);
      case 3:
        return c.read_string(e.memo);
      case 4: {
        if (c.take_null()) {
          e.height.reset();
          return true;
        }
        std::uint64_t h;
        if (!c.read_u64(h)) return false;
        e.height = h;
        return true;
      }
      case 5:
        return c.read_string(e.txid);
      case 6:
        return c.read_u64(e.timestamp);
      default:
        return read_array(c, e.spent_commits, read_commit);
    }
  }
};

struct FileFields {
  static constexpr std::array<std::string_view, 4> names = {"outputs", "scanned_to", "history",
                                                            "birth_height"};
  static constexpr std::uint32_t required = 0x3;  // outputs and scanned_to
  static constexpr std::size_t min_values = 2;
  static bool read(Cursor& c, WalletFile& f, std::size_t field) {
    switch (field) {
      case 0:
        return read_array(c, f.outputs, read_record<OutputFields, OwnedOutput>);
      case 1:
        return c.read_u64(f.scanned_to);
      case 2:
        return read_array(c, f.history, read_record<EntryFields, HistoryEntry>);
      default:
        return c.read_u64(f.birth_height);
    }
  }
};

}  // namespace

std::string write_state_document(const std::vector<OwnedOutput>& outputs, std::uint64_t scanned_to,
                                 const std::vector<HistoryEntry>& history, std::uint64_t birth_height) {
  std::string o;
  o.reserve(128);
  o += '{';
  put_key(o, 1, "outputs", true);
  put_array(o, 1, outputs, put_output);
  put_key(o, 1, "scanned_to", false);
  put_u64(o, scanned_to);
  put_key(o, 1, "history", false);
  put_array(o, 1, history, put_entry);
  put_key(o, 1, "birth_height", false);
  put_u64(o, birth_height);
  newline(o, 0);
  o += '}';
  return o;
}

std::string write_state_document(const WalletFile& file) {
  return write_state_document(file.outputs, file.scanned_to, file.history, file.birth_height);
}

std::optional<WalletFile> read_state_document(std::string_view text) {
  Cursor c(text);
  WalletFile file;
  if (!read_record<FileFields>(c, file) || !c.at_end()) return std::nullopt;
  return file;
}

}  // namespace quillmere::wallet
