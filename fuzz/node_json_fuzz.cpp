// Arbitrary bytes as a node's reply body: the reader must fail cleanly or give a value that
// survives writing and reading back, whatever pieces the body arrives in; values then go
// through every reader of the node's results.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quillmere-mobile/json.hpp"
#include "quillmere-mobile/node_client.hpp"

namespace {

using namespace quillmere::mobile;

class TwoPieces final : public json::Source {
 public:
  TwoPieces(std::string_view text, std::size_t cut) : a_(text.substr(0, cut)), b_(text.substr(cut)) {}
  quillmere::types::Result<std::string_view, json::ReadError> next() override {
    std::string_view out = !a_.empty() ? a_ : b_;
    (!a_.empty() ? a_ : b_) = {};
    return out;
  }

 private:
  std::string_view a_, b_;
};

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto whole = json::parse(text);

  TwoPieces pieces(text, size / 2);
  auto split = json::read(pieces);
  check(split.ok() == whole.ok());
  if (!whole.ok()) {
    check(split.error() == whole.error());
    return 0;
  }
  check(*split == *whole);

  const json::Value& v = *whole;
  auto again = json::parse(json::write(v));
  check(again.ok() && *again == v);

  (void)read_status_tip(v);
  (void)read_submit_txid(v);
  (void)read_scan_entry(v);
  if (const auto* arr = v.as_array()) {
    for (const auto& element : *arr) (void)read_scan_entry(element);
  }
  auto page = read_scan_page(json::Value(v), 7);
  check(page.scanned_to == 7 || (v.get("scanned_to") && v.get("scanned_to")->as_u64()));
  return 0;
}
