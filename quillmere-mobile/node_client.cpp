#include "quillmere-mobile/node_client.hpp"

#include <utility>

#include "quillmere-ledger/tx.hpp"

namespace quillmere::mobile {

namespace {

using json::Array;
using json::Object;
using json::Value;

constexpr std::string_view kContentType = "application/json";

// A reply body that is not one JSON value. Time-outs keep the reader's own text.
MobileError read_failure(const json::ParseError& e) {
  if (e.kind == json::ParseError::Kind::TimedOut) return MobileError::failed("io: " + e.to_string());
  return MobileError::failed("io: Failed to read JSON: " + e.to_string());
}

// The reply's result, whole reply, or the node's own error text.
NodeResult<Value> apply_result_rules(Value reply) {
  if (Value* error = reply.get("error")) {
    if (std::string* text = error->as_string()) return types::Err{MobileError::failed(std::move(*text))};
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

// Looks the members up in the fixed order; the first required one missing or of another kind
// skips the element. `take` copies or moves a text out of the element.
template <typename Element, typename Take>
std::optional<wallet::ScanEntry> scan_entry_from(Element& element, Take take) {
  auto* obj = element.as_object();
  if (obj == nullptr) return std::nullopt;
  auto member = [&](std::string_view key) { return element.get(key); };

  wallet::ScanEntry entry;
  auto* height = member("height");
  if (height == nullptr || !height->as_u64()) return std::nullopt;
  entry.height = *height->as_u64();

  if (auto* ts = member("timestamp"); ts != nullptr && ts->as_u64()) entry.timestamp = *ts->as_u64();

  for (auto [key, field] : {std::pair{"commit", &wallet::ScanEntry::commit},
                            std::pair{"ephemeral_pk", &wallet::ScanEntry::ephemeral_pk},
                            std::pair{"output_pk", &wallet::ScanEntry::output_pk}}) {
    auto* text = member(key);
    if (text == nullptr || text->as_string() == nullptr) return std::nullopt;
    entry.*field = take(*text->as_string());
  }

  auto* tag = member("view_tag");
  if (tag == nullptr || !tag->as_u64()) return std::nullopt;
  entry.view_tag = static_cast<std::uint8_t>(*tag->as_u64() & 0xFF);

  auto* payload = member("payload");
  if (payload == nullptr || payload->as_string() == nullptr) return std::nullopt;
  entry.payload = take(*payload->as_string());

  if (auto* cb = member("coinbase"); cb != nullptr && cb->as_bool()) entry.coinbase = *cb->as_bool();
  return entry;
}

}  // namespace

std::string rpc_base(std::string_view node) {
  while (!node.empty() && node.back() == '/') node.remove_suffix(1);
  return std::string(node);
}

NodeResult<http::Reply> post_json(std::string_view address, const json::Value& body,
                                  const http::Options& options) {
  auto reply = http::post(address, kContentType, json::write(body), options);
  if (!reply) return types::Err{MobileError::from_http_error(reply.error().to_string())};
  return std::move(reply).value();
}

NodeResult<json::Value> rpc_call(std::string_view node, std::string_view method, json::Value params,
                                 const http::Options& options) {
  const std::string base = rpc_base(node);
  Object envelope;
  envelope.emplace("id", 1);
  envelope.emplace("method", method);
  envelope.emplace("params", std::move(params));
  const Value request(std::move(envelope));

  // Any failure before the reply body gets one more try at "/rpc"; the first is forgotten.
  auto reply = post_json(base, request, options);
  if (!reply) {
    reply = post_json(base + "/rpc", request, options);
    if (!reply) return types::Err{reply.error()};
  }

  auto parsed = json::read(reply->body());
  if (!parsed) return types::Err{read_failure(parsed.error())};
  return apply_result_rules(std::move(parsed).value());
}

std::optional<wallet::ScanEntry> read_scan_entry(const json::Value& element) {
  return scan_entry_from(element, [](const std::string& s) { return s; });
}

std::optional<wallet::ScanEntry> read_scan_entry(json::Value&& element) {
  return scan_entry_from(element, [](std::string& s) { return std::move(s); });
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
  if (const Value* tip = result.get("tip_height"); tip != nullptr && tip->as_u64()) {
    return *tip->as_u64();
  }
  if (const Value* blocks = result.get("blocks"); blocks != nullptr && blocks->as_u64()) {
    std::uint64_t n = *blocks->as_u64();
    return n == 0 ? 0 : n - 1;
  }
  return 0;
}

ScanPage read_scan_page(json::Value&& result, std::uint64_t from) {
  ScanPage page;
  const Value* scanned_to = result.get("scanned_to");
  page.scanned_to = scanned_to != nullptr && scanned_to->as_u64() ? *scanned_to->as_u64() : from;
  const Value* blocks = result.get("blocks");
  page.last = blocks == nullptr || !blocks->as_u64() || *blocks->as_u64() == 0;

  if (Value* outputs = result.get("outputs"); outputs != nullptr && outputs->as_array()) {
    page.entries.reserve(outputs->as_array()->size());
    for (Value& element : *outputs->as_array()) {
      if (auto entry = read_scan_entry(std::move(element))) page.entries.push_back(std::move(*entry));
    }
  }
  if (Value* spent = result.get("spent"); spent != nullptr && spent->as_array()) {
    for (Value& element : *spent->as_array()) {
      if (std::string* text = element.as_string()) page.spent.push_back(std::move(*text));
    }
  }
  return page;
}

std::string read_submit_txid(const json::Value& result) {
  const Value* txid = result.get("txid");
  if (txid != nullptr && txid->as_string() != nullptr) return *txid->as_string();
  return {};
}

NodeResult<std::uint64_t> rpc_status(std::string_view node, const http::Options& options) {
  auto result = rpc_call(node, "status", Object{}, options);
  if (!result) return types::Err{result.error()};
  return read_status_tip(*result);
}

NodeResult<ScanPage> rpc_scan_feed(std::string_view node, std::uint64_t from, const http::Options& options) {
  Object params;
  params.emplace("from", from);
  params.emplace("limit", SCAN_FEED_LIMIT);
  auto result = rpc_call(node, "scan_feed", std::move(params), options);
  if (!result) return types::Err{result.error()};
  return read_scan_page(std::move(result).value(), from);
}

NodeResult<std::string> rpc_submit_tx(std::string_view node, const ledger::Transaction& tx,
                                      const http::Options& options) {
  Object params;
  params.emplace("tx", transaction_json(tx));
  auto result = rpc_call(node, "submit_tx", std::move(params), options);
  if (!result) return types::Err{result.error()};
  return read_submit_txid(*result);
}

}  // namespace quillmere::mobile
