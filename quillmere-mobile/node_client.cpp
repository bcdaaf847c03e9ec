#include "quillmere-mobile/node_client.hpp"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>

#include "quillmere-ledger/tx.hpp"

namespace quillmere::mobile {

namespace {

using json::Array;
using json::Object;
using json::Value;

constexpr std::string_view kContentType = "application/json";

// The node's error text, of which `held` is all or, when `longer`, the start.
std::string shown_error_text(std::string_view held, bool longer) {
  std::size_t end = 0, characters = 0;
  for (; end < held.size(); ++end) {
    const bool starts_character = (static_cast<unsigned char>(held[end]) & 0xC0) != 0x80;
    if (starts_character && characters++ == NODE_ERROR_MAX_CHARACTERS) break;
  }
  if (end == held.size() && !longer) return std::string(held);
  std::string shown(held.substr(0, end));
  shown += "\u2026";
  return shown;
}

// The reply's result, whole reply, or the node's own error text.
NodeResult<Value> apply_result_rules(Value reply) {
  if (Value* error = reply.get("error")) {
    if (const std::string* text = error->as_string())
      return types::Err{MobileError::failed(node_error_text(*text))};
  }
  if (Value* result = reply.get("result")) return Value(std::move(*result));
  return reply;
}

template <std::size_t N>
Value byte_array(const std::array<std::uint8_t, N>& bytes) {
  Array a;
  a.reserve(N);
  for (std::uint8_t b : bytes) a.emplace_back(b);
  return a;
}

Value byte_array(const types::Bytes& bytes) {
  Array a;
  a.reserve(bytes.size());
  for (std::uint8_t b : bytes) a.emplace_back(b);
  return a;
}

Value signature_json(const crypto::Signature& sig) {
  Object o;
  o.emplace("r", byte_array(sig.r));
  o.emplace("s", byte_array(sig.s));
  return o;
}

std::string_view features_text(crypto::Features f) {
  return f == crypto::Features::Coinbase ? "coinbase" : "plain";
}

Value input_json(const ledger::Input& in) {
  Object o;
  o.emplace("commit", byte_array(in.commit));
  o.emplace("sig", signature_json(in.sig));
  return o;
}

Value output_json(const crypto::Output& out) {
  Object o;
  o.emplace("commit", byte_array(out.commit));
  o.emplace("ephemeral_pk", byte_array(out.ephemeral_pk));
  o.emplace("features", features_text(out.features));
  o.emplace("output_pk", byte_array(out.output_pk));
  o.emplace("payload", byte_array(out.payload));
  o.emplace("range_proof", byte_array(out.range_proof));
  o.emplace("sender_sig", signature_json(out.sender_sig));
  o.emplace("view_tag", out.view_tag);
  return o;
}

Value kernel_json(const crypto::TxKernel& k) {
  Object o;
  o.emplace("excess", byte_array(k.excess));
  o.emplace("excess_sig", signature_json(k.excess_sig));
  o.emplace("feature", features_text(k.feature));
  o.emplace("fee_motes", k.fee_motes);
  o.emplace("lock_height", k.lock_height);
  o.emplace("reward_motes", k.reward_motes);
  return o;
}

// ---------------------------------------------------------------------------------------------
// Reading results member by member. Each reader is a sink for one value; a member it reads
// starts afresh whenever its key comes again, so the last occurrence wins as in a tree, and a
// value of another kind leaves it missing.

// The length of the longest of the names a reader knows.
constexpr std::size_t longest(std::initializer_list<std::string_view> names) {
  std::size_t n = 0;
  for (std::string_view name : names) n = std::max(n, name.size());
  return n;
}

// One member's value, kept when it is of the wanted kind.
struct U64Slot final : json::Sink {
  std::optional<std::uint64_t> value;
  void unsigned_integer(std::uint64_t n) override { value = n; }
};
// A text the caller gets as the node sent it.
struct TextSlot final : json::Sink {
  std::optional<std::string> value;
  std::size_t text_limit() const override { return json::NO_LIMIT; }
  void text(std::string& s) override { value = std::move(s); }
};
// The node's "error" text: no more of it is held than callers get.
struct ErrorSlot final : json::Sink {
  std::optional<std::string> value;
  // Enough for the characters shown however many bytes each takes.
  std::size_t text_limit() const override { return 4 * NODE_ERROR_MAX_CHARACTERS; }
  void text(std::string& s) override { value = shown_error_text(s, false); }
  void cut_text(std::string& s) override { value = shown_error_text(s, true); }
};
struct BoolSlot final : json::Sink {
  std::optional<bool> value;
  void boolean(bool b) override { value = b; }
};

template <typename Slot>
json::Sink& fresh(Slot& slot) {
  slot.value.reset();
  return slot;
}

// A text member of a scan entry: traded with the entry's own field, so that neither it nor the
// reader's buffer is allocated again, nor the text copied, for every text of a page. Of a text
// longer than `useful` one character more is held: still too long to decode.
struct EntryTextSlot final : json::Sink {
  EntryTextSlot(std::string& into, std::size_t useful) : value(into), limit(useful + 1) {}
  std::string& value;
  std::size_t limit;
  bool present = false;
  std::size_t text_limit() const override { return limit; }
  void text(std::string& s) override {
    value.swap(s);
    present = true;
  }
  void cut_text(std::string& s) override { text(s); }
};

json::Sink& fresh(EntryTextSlot& slot) {
  slot.present = false;
  return slot;
}

// The accepted entries of a page and its spent texts, kept as they arrive. The entries are
// packed back to back: fixed fields, then the texts behind their lengths. They become records
// once the page is read, in a vector of exactly their number, so that a page of many small
// entries never pays for a growing vector's copies of its records (a record is about twice the
// text of the smallest entry).
class KeptPage {
 public:
  void add_entry(const wallet::ScanEntry& e) {
    put(e.height);
    put(e.timestamp);
    put(e.view_tag);
    put(static_cast<std::uint8_t>(e.coinbase));
    for (const std::string* text : {&e.commit, &e.ephemeral_pk, &e.output_pk, &e.payload}) {
      put(text->size());
      bytes_.append(*text);
    }
    ++count_;
  }

  void clear_entries() {
    std::string().swap(bytes_);
    count_ = 0;
  }

  void add_spent(std::string& text) { spent_.push_back(std::move(text)); }
  void clear_spent() { std::vector<std::string>().swap(spent_); }

  std::vector<wallet::ScanEntry> take_entries() {
    std::vector<wallet::ScanEntry> out;
    out.reserve(count_);
    std::size_t at = 0;
    for (std::size_t i = 0; i < count_; ++i) {
      wallet::ScanEntry& e = out.emplace_back();
      e.height = get<std::uint64_t>(at);
      e.timestamp = get<std::uint64_t>(at);
      e.view_tag = get<std::uint8_t>(at);
      e.coinbase = get<std::uint8_t>(at) != 0;
      for (std::string* text : {&e.commit, &e.ephemeral_pk, &e.output_pk, &e.payload}) {
        const auto n = get<std::size_t>(at);
        text->assign(bytes_, at, n);
        at += n;
      }
    }
    clear_entries();
    return out;
  }
  std::vector<std::string> take_spent() { return std::move(spent_); }

 private:
  template <typename T>
  void put(T v) {
    bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  template <typename T>
  T get(std::size_t& at) const {
    T v;
    std::memcpy(&v, bytes_.data() + at, sizeof v);
    at += sizeof v;
    return v;
  }

  std::string bytes_;
  std::size_t count_ = 0;
  std::vector<std::string> spent_;
};

// Where the readers below hand a page's entries and spent texts: kept as they came (KeptPage),
// or tried against a wallet's view key as they arrive and dropped unless they are its own
// (wallet::PageScan). Either takes add_entry, add_spent, clear_entries and clear_spent.

// One element of "outputs". An element that is not an object never reaches end_object and
// adds nothing.
template <typename Into>
class EntryReader final : public json::Sink {
 public:
  explicit EntryReader(Into& into) : into_(into) {}

  void begin_object() override {
    for (U64Slot* slot : {&height_, &timestamp_, &view_tag_}) slot->value.reset();
    for (EntryTextSlot* slot : {&commit_, &ephemeral_pk_, &output_pk_, &payload_}) slot->present = false;
    coinbase_.value.reset();
  }

  std::size_t name_limit() const override {
    static constexpr std::size_t kLongest = longest(
        {"height", "timestamp", "commit", "ephemeral_pk", "output_pk", "view_tag", "payload", "coinbase"});
    return kLongest;
  }
  json::Sink& member(std::string_view key) override {
    if (key == "height") return fresh(height_);
    if (key == "timestamp") return fresh(timestamp_);
    if (key == "commit") return fresh(commit_);
    if (key == "ephemeral_pk") return fresh(ephemeral_pk_);
    if (key == "output_pk") return fresh(output_pk_);
    if (key == "view_tag") return fresh(view_tag_);
    if (key == "payload") return fresh(payload_);
    if (key == "coinbase") return fresh(coinbase_);
    return json::discard();
  }

  // An entry is taken when every member that is required came with its kind.
  void end_object() override {
    if (!height_.value || !view_tag_.value) return;
    for (const EntryTextSlot* slot : {&commit_, &ephemeral_pk_, &output_pk_, &payload_})
      if (!slot->present) return;
    entry_.height = *height_.value;
    entry_.timestamp = timestamp_.value.value_or(0);
    entry_.view_tag = static_cast<std::uint8_t>(*view_tag_.value & 0xFF);
    entry_.coinbase = coinbase_.value.value_or(false);
    into_.add_entry(entry_);
  }

 private:
  Into& into_;
  wallet::ScanEntry entry_;
  U64Slot height_, timestamp_, view_tag_;
  EntryTextSlot commit_{entry_.commit, KEY_TEXT_LENGTH}, ephemeral_pk_{entry_.ephemeral_pk, KEY_TEXT_LENGTH},
      output_pk_{entry_.output_pk, KEY_TEXT_LENGTH}, payload_{entry_.payload, PAYLOAD_TEXT_LENGTH};
  BoolSlot coinbase_;
};

// "outputs": each element of an array through EntryReader; any other value gives no entries.
template <typename Into>
class OutputsReader final : public json::Sink {
 public:
  explicit OutputsReader(Into& into) : entry_(into) {}
  json::Sink& element() override { return entry_; }

 private:
  EntryReader<Into> entry_;
};

// "spent": the text elements of an array that can name a commitment.
template <typename Into>
class SpentReader final : public json::Sink {
 public:
  explicit SpentReader(Into& into) : text_(into) {}
  json::Sink& element() override { return text_; }

 private:
  struct Text final : json::Sink {
    explicit Text(Into& i) : into(i) {}
    Into& into;
    std::size_t text_limit() const override { return SPENT_TEXT_LENGTH; }
    void text(std::string& s) override {
      if (s.size() == SPENT_TEXT_LENGTH) into.add_spent(s);
    }
  } text_;
};

// A "status" result: the tip.
class StatusReader final : public json::Sink {
 public:
  std::size_t name_limit() const override {
    static constexpr std::size_t kLongest = longest({"tip_height", "blocks"});
    return kLongest;
  }
  json::Sink& member(std::string_view key) override {
    if (key == "tip_height") return fresh(tip_height_);
    if (key == "blocks") return fresh(blocks_);
    return json::discard();
  }
  void clear() {
    tip_height_.value.reset();
    blocks_.value.reset();
  }
  std::uint64_t tip() const {
    if (tip_height_.value) return *tip_height_.value;
    if (blocks_.value) return *blocks_.value == 0 ? 0 : *blocks_.value - 1;
    return 0;
  }

 private:
  U64Slot tip_height_, blocks_;
};

// A "scan_feed" result: one page, its entries and spent texts handed on as they come.
template <typename Into>
class PageReader final : public json::Sink {
 public:
  explicit PageReader(Into& into) : into_(into), outputs_(into), spent_(into) {}

  std::size_t name_limit() const override {
    static constexpr std::size_t kLongest = longest({"scanned_to", "blocks", "outputs", "spent"});
    return kLongest;
  }
  json::Sink& member(std::string_view key) override {
    if (key == "scanned_to") return fresh(scanned_to_);
    if (key == "blocks") return fresh(blocks_);
    if (key == "outputs") {
      into_.clear_entries();
      return outputs_;
    }
    if (key == "spent") {
      into_.clear_spent();
      return spent_;
    }
    return json::discard();
  }
  void clear() {
    scanned_to_.value.reset();
    blocks_.value.reset();
    into_.clear_entries();
    into_.clear_spent();
  }
  std::uint64_t scanned_to(std::uint64_t from) const { return scanned_to_.value.value_or(from); }
  bool last() const { return !blocks_.value || *blocks_.value == 0; }

 private:
  Into& into_;
  U64Slot scanned_to_, blocks_;
  OutputsReader<Into> outputs_;
  SpentReader<Into> spent_;
};

ScanPage kept_page(const PageReader<KeptPage>& reader, KeptPage& kept, std::uint64_t from) {
  ScanPage p;
  p.scanned_to = reader.scanned_to(from);
  p.last = reader.last();
  p.entries = kept.take_entries();
  p.spent = kept.take_spent();
  return p;
}

// A "submit_tx" result: the transaction id.
class SubmitReader final : public json::Sink {
 public:
  std::size_t name_limit() const override {
    static constexpr std::size_t kLongest = longest({"txid"});
    return kLongest;
  }
  json::Sink& member(std::string_view key) override {
    if (key == "txid") return fresh(txid_);
    return json::discard();
  }
  void clear() { txid_.value.reset(); }
  std::string txid() { return std::move(txid_.value).value_or(std::string()); }

 private:
  TextSlot txid_;
};

// A whole reply under the result rules, read into two readers of the method's result: one
// for the "result" member, one for the reply itself, which is dropped as soon as a "result"
// member shows that it is not the result. Whatever the two readers are given to hand a page
// on to, they share: only one of them reads at any time, and each "result" member clears both
// before the result reader starts.
template <typename R>
class ReplyReader final : public json::Sink {
 public:
  template <typename... Into>
  explicit ReplyReader(Into&... into) : result_(into...), whole_(into...) {}

  // A reply that is not an object is itself the result.
  void null() override { whole_.null(); }
  void boolean(bool b) override { whole_.boolean(b); }
  void unsigned_integer(std::uint64_t n) override { whole_.unsigned_integer(n); }
  void negative_integer(std::int64_t n) override { whole_.negative_integer(n); }
  void real(double d) override { whole_.real(d); }
  std::size_t text_limit() const override { return whole_.text_limit(); }
  void text(std::string& s) override { whole_.text(s); }
  void cut_text(std::string& s) override { whole_.cut_text(s); }
  void begin_array() override { whole_.begin_array(); }
  json::Sink& element() override { return whole_.element(); }
  void end_array() override { whole_.end_array(); }

  void begin_object() override { whole_.begin_object(); }
  std::size_t name_limit() const override {
    static constexpr std::size_t kLongest = longest({"error", "result"});
    return std::max({kLongest, result_.name_limit(), whole_.name_limit()});
  }
  json::Sink& member(std::string_view key) override {
    if (key == "error") return fresh(error_);
    if (key == "result") {
      has_result_ = true;
      whole_.clear();
      result_.clear();
      return result_;
    }
    if (has_result_) return json::discard();
    return whole_.member(key);
  }
  void end_object() override { whole_.end_object(); }

  // The result rules, once the whole reply has been read.
  NodeResult<R*> chosen() {
    if (error_.value) return types::Err{MobileError::failed(std::move(*error_.value))};
    return has_result_ ? &result_ : &whole_;
  }

 private:
  ErrorSlot error_;
  bool has_result_ = false;
  R result_;
  R whole_;
};

// A reply body that is not one JSON value. Time-outs keep the reader's own text.
MobileError read_failure(const json::ParseError& e) {
  if (e.kind == json::ParseError::Kind::TimedOut) return MobileError::failed("io: " + e.to_string());
  return MobileError::failed("io: Failed to read JSON: " + e.to_string());
}

template <typename R>
NodeResult<R*> read_reply(json::Source& body, ReplyReader<R>& reader) {
  auto done = json::read_into(body, reader);
  if (!done) return types::Err{read_failure(done.error())};
  return reader.chosen();
}

Value envelope(std::string_view method, json::Value params) {
  Object o;
  o.emplace("id", 1);
  o.emplace("method", method);
  o.emplace("params", std::move(params));
  return o;
}

// The options of an attempt that may wait at most `left`: none of it left, it fails at once as a
// request out of time does.
http::Options within(http::Options options, std::chrono::nanoseconds left) {
  options.time_limit = std::clamp(std::chrono::floor<std::chrono::milliseconds>(left),
                                  std::chrono::milliseconds::zero(), options.time_limit);
  return options;
}

NodeResult<http::Reply> from_http(types::Result<http::Reply, http::Error> reply) {
  if (!reply) return types::Err{MobileError::from_http_error(reply.error().to_string())};
  return std::move(reply).value();
}

// Both attempts of one call: the reply whose body is to be read, or the second failure.
NodeResult<http::Reply> post_twice(std::string_view node, std::string_view method, json::Value params,
                                   const http::Options& options) {
  return PendingRpc(node, method, std::move(params), options).finish();
}

Object scan_feed_params(std::uint64_t from, std::uint64_t limit) {
  Object params;
  params.emplace("from", from);
  params.emplace("limit", limit);
  return params;
}

ScanFeedError::Kind scan_feed_failure(std::optional<http::BodyFailure> body) {
  if (body == http::BodyFailure::TooLarge) return ScanFeedError::Kind::BodyTooLarge;
  if (body == http::BodyFailure::TimedOut) return ScanFeedError::Kind::BodyTimedOut;
  return ScanFeedError::Kind::Other;
}

}  // namespace

PendingRpc::PendingRpc(std::string_view node, std::string_view method, json::Value params,
                       const http::Options& options, std::optional<std::chrono::nanoseconds> wait_budget)
    : base_(rpc_base(node)),
      request_(envelope(method, std::move(params))),
      options_(options),
      wait_budget_(wait_budget),
      first_(http::start_post(base_, kContentType, json::write(request_),
                              wait_budget_ ? within(options_, *wait_budget_) : options_)) {}

NodeResult<http::Reply> PendingRpc::finish() && {
  auto first = std::move(first_).finish();
  if (first) return std::move(first).value();
  waited_ = first.error().waited;
  // Any failure before the reply body gets one more try at "/rpc", and then the first is
  // forgotten; unless the first left none of the call's time.
  const http::Options second_options = wait_budget_ ? within(options_, *wait_budget_ - waited_) : options_;
  if (wait_budget_ && second_options.time_limit <= std::chrono::milliseconds::zero())
    return types::Err{MobileError::from_http_error(first.error().to_string())};
  auto second = http::post(base_ + "/rpc", kContentType, json::write(request_), second_options);
  if (!second) waited_ += second.error().waited;
  return from_http(std::move(second));
}

// A page is scanned as it arrives and never held whole, so it may be larger than other replies.
http::Options scan_feed_options(http::Options options) {
  if (!options.max_body_bytes) options.max_body_bytes = SCAN_FEED_MAX_BODY_BYTES;
  return options;
}

PendingScanFeed::PendingScanFeed(std::string_view node, std::uint64_t from, const http::Options& options,
                                 std::uint64_t limit, std::optional<std::chrono::nanoseconds> wait_budget)
    : from_(from),
      call_(node, "scan_feed", scan_feed_params(from, limit), scan_feed_options(options), wait_budget) {}

types::Result<ScannedFeedPage, ScanFeedError> PendingScanFeed::finish(wallet::PageScan& scan) && {
  auto reply = std::move(call_).finish();
  if (!reply) {
    return types::Err{
        ScanFeedError{reply.error(), ScanFeedError::Kind::Other, call_.time_waited_before_reply()}};
  }
  auto page = read_scan_feed_reply(reply->body(), from_, scan);
  const std::chrono::nanoseconds waited = call_.time_waited_before_reply() + reply->time_waited();
  // The body's own failure is what ended the reading, if it failed at all: the reader stops at
  // the first failure of what it reads.
  if (!page) return types::Err{ScanFeedError{page.error(), scan_feed_failure(reply->body_failure()), waited}};
  page->body_bytes = reply->body_bytes();
  page->time_waited = waited;
  return std::move(page).value();
}

std::string node_error_text(std::string_view text) {
  return shown_error_text(text, false);
}

std::string rpc_base(std::string_view node) {
  while (!node.empty() && node.back() == '/') node.remove_suffix(1);
  return std::string(node);
}

NodeResult<http::Reply> post_json(std::string_view address, const json::Value& body,
                                  const http::Options& options) {
  return from_http(http::post(address, kContentType, json::write(body), options));
}

NodeResult<json::Value> rpc_call(std::string_view node, std::string_view method, json::Value params,
                                 const http::Options& options) {
  auto reply = post_twice(node, method, std::move(params), options);
  if (!reply) return types::Err{reply.error()};
  auto parsed = json::read(reply->body());
  if (!parsed) return types::Err{read_failure(parsed.error())};
  return apply_result_rules(std::move(parsed).value());
}

std::optional<wallet::ScanEntry> read_scan_entry(const json::Value& element) {
  KeptPage kept;
  EntryReader reader(kept);
  json::replay(element, reader);
  auto entries = kept.take_entries();
  if (entries.empty()) return std::nullopt;
  return std::move(entries.front());
}

json::Value transaction_json(const ledger::Transaction& tx) {
  Array inputs;
  inputs.reserve(tx.inputs.size());
  for (const auto& in : tx.inputs) inputs.push_back(input_json(in));
  Array outputs;
  outputs.reserve(tx.outputs.size());
  for (const auto& out : tx.outputs) outputs.push_back(output_json(out));
  Array kernels;
  kernels.reserve(tx.kernels.size());
  for (const auto& k : tx.kernels) kernels.push_back(kernel_json(k));

  Object o;
  o.emplace("inputs", std::move(inputs));
  o.emplace("kernels", std::move(kernels));
  o.emplace("outputs", std::move(outputs));
  o.emplace("version", tx.version);
  return o;
}

std::uint64_t read_status_tip(const json::Value& result) {
  StatusReader reader;
  json::replay(result, reader);
  return reader.tip();
}

ScanPage read_scan_page(const json::Value& result, std::uint64_t from) {
  KeptPage kept;
  PageReader reader(kept);
  json::replay(result, reader);
  return kept_page(reader, kept, from);
}

std::string read_submit_txid(const json::Value& result) {
  SubmitReader reader;
  json::replay(result, reader);
  return reader.txid();
}

NodeResult<std::uint64_t> read_status_reply(json::Source& body) {
  ReplyReader<StatusReader> reader;
  auto result = read_reply(body, reader);
  if (!result) return types::Err{result.error()};
  return (*result)->tip();
}

NodeResult<ScanPage> read_scan_feed_reply(json::Source& body, std::uint64_t from) {
  KeptPage kept;
  ReplyReader<PageReader<KeptPage>> reader(kept);
  auto result = read_reply(body, reader);
  if (!result) return types::Err{result.error()};
  return kept_page(**result, kept, from);
}

NodeResult<ScannedFeedPage> read_scan_feed_reply(json::Source& body, std::uint64_t from,
                                                 wallet::PageScan& scan) {
  ReplyReader<PageReader<wallet::PageScan>> reader(scan);
  auto result = read_reply(body, reader);
  if (!result) return types::Err{result.error()};
  return ScannedFeedPage{(*result)->scanned_to(from), (*result)->last(), scan.finish()};
}

NodeResult<std::string> read_submit_reply(json::Source& body) {
  ReplyReader<SubmitReader> reader;
  auto result = read_reply(body, reader);
  if (!result) return types::Err{result.error()};
  return (*result)->txid();
}

NodeResult<std::uint64_t> rpc_status(std::string_view node, const http::Options& options) {
  auto reply = post_twice(node, "status", Object{}, options);
  if (!reply) return types::Err{reply.error()};
  return read_status_reply(reply->body());
}

NodeResult<ScannedFeedPage> rpc_scan_feed(std::string_view node, std::uint64_t from, wallet::PageScan& scan,
                                          const http::Options& options) {
  auto page = PendingScanFeed(node, from, options).finish(scan);
  if (!page) return types::Err{page.error().error};
  return std::move(page).value();
}

NodeResult<std::string> rpc_submit_tx(std::string_view node, const ledger::Transaction& tx,
                                      const http::Options& options) {
  Object params;
  params.emplace("tx", transaction_json(tx));
  auto reply = post_twice(node, "submit_tx", std::move(params), options);
  if (!reply) return types::Err{reply.error()};
  return read_submit_reply(reply->body());
}

}  // namespace quillmere::mobile
