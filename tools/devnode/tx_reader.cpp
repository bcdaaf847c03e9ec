#include "tools/devnode/tx_reader.hpp"

#include <optional>

namespace quillmere::devnode {
namespace {

using ledger::TxError;
using mobile::json::Value;
using types::Err;

std::string rule(TxError e) {
  return std::string(ledger::to_string(e));
}

std::optional<types::Bytes> read_bytes(const Value* v) {
  const auto* arr = v ? v->as_array() : nullptr;
  if (!arr) return std::nullopt;
  types::Bytes out;
  out.reserve(arr->size());
  for (const auto& e : *arr) {
    auto n = e.as_u64();
    if (!n || *n > 255) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(*n));
  }
  return out;
}

bool read_32(const Value* v, types::Bytes32& out) {
  auto b = read_bytes(v);
  if (!b || b->size() != 32) return false;
  std::copy(b->begin(), b->end(), out.begin());
  return true;
}

bool read_signature(const Value* v, crypto::Signature& sig) {
  return v && read_32(v->get("r"), sig.r) && read_32(v->get("s"), sig.s);
}

std::optional<crypto::Features> read_features(const Value* v) {
  const std::string* s = v ? v->as_string() : nullptr;
  if (s && *s == "plain") return crypto::Features::Plain;
  if (s && *s == "coinbase") return crypto::Features::Coinbase;
  return std::nullopt;
}

types::Result<ledger::Input, std::string> read_input(const Value& v) {
  ledger::Input in;
  if (!read_32(v.get("commit"), in.commit)) return Err{rule(TxError::MalformedCommitment)};
  if (!read_signature(v.get("sig"), in.sig)) return Err{rule(TxError::BadInputSignature)};
  return in;
}

types::Result<crypto::Output, std::string> read_output(const Value& v) {
  crypto::Output out;
  auto features = read_features(v.get("features"));
  if (!features) return Err{std::string("invalid transaction: output features")};
  out.features = *features;
  if (!read_32(v.get("commit"), out.commit)) return Err{rule(TxError::MalformedCommitment)};
  if (!read_32(v.get("output_pk"), out.output_pk)) return Err{rule(TxError::MalformedOutputKey)};
  if (!read_32(v.get("ephemeral_pk"), out.ephemeral_pk) ||
      !read_signature(v.get("sender_sig"), out.sender_sig))
    return Err{rule(TxError::BadOutputSignature)};
  auto proof = read_bytes(v.get("range_proof"));
  if (!proof) return Err{rule(TxError::BadRangeProof)};
  out.range_proof = std::move(*proof);
  auto payload = read_bytes(v.get("payload"));
  const Value* tag = v.get("view_tag");
  auto tag_value = tag ? tag->as_u64() : std::nullopt;
  if (!payload || !tag_value || *tag_value > 255)
    return Err{std::string("invalid transaction: output payload")};
  out.payload = std::move(*payload);
  out.view_tag = static_cast<std::uint8_t>(*tag_value);
  return out;
}

types::Result<crypto::TxKernel, std::string> read_kernel(const Value& v) {
  crypto::TxKernel k;
  auto feature = read_features(v.get("feature"));
  auto u64 = [&](const char* key) { return v.get(key) ? v.get(key)->as_u64() : std::nullopt; };
  auto fee = u64("fee_motes"), reward = u64("reward_motes"), lock = u64("lock_height");
  if (!feature || !fee || !reward || !lock || !read_32(v.get("excess"), k.excess))
    return Err{rule(TxError::BadKernel)};
  if (!read_signature(v.get("excess_sig"), k.excess_sig)) return Err{rule(TxError::BadKernelSignature)};
  k.feature = *feature;
  k.fee_motes = *fee;
  k.reward_motes = *reward;
  k.lock_height = *lock;
  return k;
}

}  // namespace

types::Result<ledger::Transaction, std::string> read_transaction(const Value& v) {
  const auto* inputs = v.get("inputs") ? v.get("inputs")->as_array() : nullptr;
  const auto* outputs = v.get("outputs") ? v.get("outputs")->as_array() : nullptr;
  const auto* kernels = v.get("kernels") ? v.get("kernels")->as_array() : nullptr;
  const auto version = v.get("version") ? v.get("version")->as_u64() : std::nullopt;
  if (!inputs || !outputs || !kernels || !version || *version > UINT32_MAX)
    return Err{std::string("invalid transaction: expected version, inputs, outputs and kernels")};

  ledger::Transaction tx;
  tx.version = static_cast<std::uint32_t>(*version);
  for (const auto& e : *inputs) {
    auto in = read_input(e);
    if (!in) return Err{in.error()};
    tx.inputs.push_back(std::move(*in));
  }
  for (const auto& e : *outputs) {
    auto out = read_output(e);
    if (!out) return Err{out.error()};
    tx.outputs.push_back(std::move(*out));
  }
  for (const auto& e : *kernels) {
    auto k = read_kernel(e);
    if (!k) return Err{k.error()};
    tx.kernels.push_back(std::move(*k));
  }
  return tx;
}

}  // namespace quillmere::devnode
