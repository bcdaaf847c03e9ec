// Arbitrary bytes as a node's reply body: the reader must fail cleanly or give a value that
// survives writing and reading back, whatever pieces the body arrives in; values then go
// through every reader of the node's results, and the readers that take a reply body as it
// arrives must agree with reading its tree under the result rules. A page scanned for a wallet
// as it arrives must be the page its tree gives, scanned after; no text of a page read as it
// arrives is longer than what can be of use, and a number keeps the value of all its digits.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "quillmere-mobile/json.hpp"
#include "quillmere-mobile/node_client.hpp"
#include "quillmere-wallet/wallet.hpp"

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

bool same_entry(const quillmere::wallet::ScanEntry& a, const quillmere::wallet::ScanEntry& b) {
  return a.height == b.height && a.timestamp == b.timestamp && a.commit == b.commit &&
         a.ephemeral_pk == b.ephemeral_pk && a.output_pk == b.output_pk && a.view_tag == b.view_tag &&
         a.payload == b.payload && a.coinbase == b.coinbase;
}

bool same_page(const ScanPage& a, const ScanPage& b) {
  if (a.scanned_to != b.scanned_to || a.last != b.last || a.spent != b.spent) return false;
  if (a.entries.size() != b.entries.size()) return false;
  for (std::size_t i = 0; i < a.entries.size(); ++i) {
    if (!same_entry(a.entries[i], b.entries[i])) return false;
  }
  return true;
}

// The wallet whose pages are scanned: held in memory only.
const quillmere::wallet::Wallet& scanning_wallet() {
  static const quillmere::wallet::Wallet w = [] {
    quillmere::wallet::Wallet made;
    made.network = quillmere::wallet::Network::Devnet;
    made.keys = quillmere::crypto::WalletKeys::from_seed(quillmere::types::Bytes32{7});
    return made;
  }();
  return w;
}

bool same_hit(const quillmere::wallet::PageHit& a, const quillmere::wallet::PageHit& b) {
  return a.height == b.height && a.timestamp == b.timestamp && a.coinbase == b.coinbase &&
         a.output.commit == b.output.commit && a.output.output_pk == b.output.output_pk &&
         a.output.value == b.output.value && a.output.memo == b.output.memo &&
         a.output.blind.to_bytes() == b.output.blind.to_bytes() &&
         a.output.key_offset.to_bytes() == b.output.key_offset.to_bytes();
}

bool same_scanned(const ScannedFeedPage& a, const ScannedFeedPage& b) {
  const auto &x = a.scanned, &y = b.scanned;
  if (a.scanned_to != b.scanned_to || a.last != b.last || x.spent != y.spent || x.entries != y.entries ||
      x.latest_height != y.latest_height || x.latest_timestamp != y.latest_timestamp ||
      x.hits.size() != y.hits.size())
    return false;
  for (std::size_t i = 0; i < x.hits.size(); ++i) {
    if (!same_hit(x.hits[i], y.hits[i])) return false;
  }
  return true;
}

// The page of a tree, then scanned as ingesting it would.
ScannedFeedPage scanned_after(const json::Value& result) {
  ScanPage page = read_scan_page(result, 7);
  quillmere::wallet::PageScan scan(scanning_wallet());
  for (const auto& e : page.entries) scan.add_entry(e);
  for (const auto& t : page.spent) scan.add_spent(t);
  return ScannedFeedPage{page.scanned_to, page.last, scan.finish()};
}

// The streamed reply against the tree: the same failure, or the same result.
template <typename T, typename FromTree, typename Same>
void agrees(const NodeResult<T>& streamed,
            const quillmere::types::Result<json::Value, json::ParseError>& tree, FromTree from_tree,
            Same same) {
  if (!tree.ok()) {
    check(!streamed.ok() && streamed.error().msg == "io: Failed to read JSON: " + tree.error().to_string());
    return;
  }
  const json::Value& reply = *tree;
  if (const json::Value* error = reply.get("error"); error != nullptr && error->as_string() != nullptr) {
    check(!streamed.ok() && streamed.error().msg == node_error_text(*error->as_string()));
    return;
  }
  const json::Value* result = reply.get("result");
  check(streamed.ok() && same(*streamed, from_tree(result != nullptr ? *result : reply)));
}

// No more of a text is held than can be of use, and one character more of a longer one.
bool held_within_use(const ScanPage& page) {
  for (const auto& e : page.entries) {
    for (const std::string* key : {&e.commit, &e.ephemeral_pk, &e.output_pk}) {
      if (key->size() > KEY_TEXT_LENGTH + 1) return false;
    }
    if (e.payload.size() > PAYLOAD_TEXT_LENGTH + 1) return false;
  }
  for (const auto& s : page.spent) {
    if (s.size() != SPENT_TEXT_LENGTH) return false;
  }
  return true;
}

// A number read whole reads as all its digits do at once.
void number_as_its_digits(std::string_view text, const json::Value& v) {
  const auto d = v.as_double();
  if (!d) return;
  std::string_view digits = text;
  while (!digits.empty() &&
         (digits.back() == ' ' || digits.back() == '\t' || digits.back() == '\n' || digits.back() == '\r'))
    digits.remove_suffix(1);
  while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t' || digits.front() == '\n' ||
                             digits.front() == '\r'))
    digits.remove_prefix(1);
  double whole = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
  if (r.ec == std::errc() && r.ptr == digits.data() + digits.size()) {
    check(whole == *d && std::signbit(whole) == std::signbit(*d));
  }
}

// Every body, JSON or not.
void streamed_replies(std::string_view text) {
  auto tree = json::parse(text);
  TwoPieces a(text, text.size() / 3), b(text, text.size() / 3), c(text, text.size() / 3),
      d(text, text.size() / 3);
  auto page = read_scan_feed_reply(a, 7);
  check(!page.ok() || held_within_use(*page));
  agrees(
      page, tree, [](const json::Value& r) { return read_scan_page(r, 7); }, same_page);
  quillmere::wallet::PageScan scan(scanning_wallet());
  agrees(read_scan_feed_reply(d, 7, scan), tree, scanned_after, same_scanned);
  agrees(read_status_reply(b), tree, read_status_tip, std::equal_to<>());
  agrees(read_submit_reply(c), tree, read_submit_txid, std::equal_to<>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  streamed_replies(text);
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
  number_as_its_digits(text, v);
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
