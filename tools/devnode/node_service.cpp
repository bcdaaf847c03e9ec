#include "tools/devnode/node_service.hpp"

#include <chrono>
#include <cstdio>

#include "tools/devnode/chain_file.hpp"
#include "tools/devnode/tx_reader.hpp"
#include "types/bytes.hpp"

namespace quillmere::devnode {
namespace {

using mobile::json::Object;
using mobile::json::Value;
using types::Err;

NodeService::Reply fail(std::string text) {
  return Err{RpcError{std::move(text)}};
}

std::optional<std::uint64_t> u64_param(const Value& params, std::string_view key) {
  const Value* v = params.get(key);
  return v ? v->as_u64() : std::nullopt;
}

void append_hex(std::string& out, types::ByteView bytes) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  for (std::uint8_t b : bytes) {
    out += DIGITS[b >> 4];
    out += DIGITS[b & 15];
  }
}

// One output of a page, members in ascending key order.
void append_scan_entry(std::string& out, const Block& block, const crypto::Output& o) {
  out += "{\"coinbase\":";
  out += o.features == crypto::Features::Coinbase ? "true" : "false";
  out += ",\"commit\":\"";
  append_hex(out, o.commit);
  out += "\",\"ephemeral_pk\":\"";
  append_hex(out, o.ephemeral_pk);
  out += "\",\"height\":";
  out += std::to_string(block.height);
  out += ",\"output_pk\":\"";
  append_hex(out, o.output_pk);
  out += "\",\"payload\":\"";
  append_hex(out, o.payload);
  out += "\",\"timestamp\":";
  out += std::to_string(block.timestamp);
  out += ",\"view_tag\":";
  out += std::to_string(o.view_tag);
  out += '}';
}

}  // namespace

std::uint64_t now_seconds() {
  const auto t = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(t).count()));
}

NodeService::NodeService(Chain chain, std::optional<std::string> data_path)
    : chain_(std::move(chain)), data_path_(std::move(data_path)) {}

std::uint64_t NodeService::tip() {
  std::lock_guard lock(mu_);
  return chain_.tip();
}

bool NodeService::handle(std::string_view body, const Writer& write) {
  Object reply;
  reply["id"] = nullptr;
  std::optional<PageRange> page;
  bool stop = false;
  auto request = mobile::json::parse(body);
  if (!request || !request->as_object()) {
    reply["error"] = "invalid request: expected a JSON object";
  } else {
    if (const Value* id = request->get("id")) reply["id"] = *id;
    const Value* method = request->get("method");
    const Value* params = request->get("params");
    static const Value no_params{Object{}};
    if (!method || !method->as_string()) {
      reply["error"] = "invalid request: expected a method name";
    } else {
      auto result = dispatch(*method->as_string(), params ? *params : no_params, page);
      if (result)
        reply["result"] = std::move(*result);
      else
        reply["error"] = result.error().text;
      stop = result.ok() && *method->as_string() == "dev_stop";
    }
  }
  bool written = false;
  if (!page) {
    written = write(mobile::json::write(Value(std::move(reply))));
  } else {
    written = write("{\"id\":" + mobile::json::write(reply["id"]) + ",\"result\":") &&
              write_page(*page, write) && write("}");
  }
  if (stop && on_stop_) on_stop_();
  return written;
}

std::string NodeService::handle(std::string_view body) {
  std::string out;
  handle(body, [&out](std::string_view piece) {
    out += piece;
    return true;
  });
  return out;
}

NodeService::Reply NodeService::dispatch(std::string_view method, const Value& params,
                                         std::optional<PageRange>& page) {
  if (!params.as_object()) return fail("invalid params: expected an object");
  if (method == "status") return status();
  if (method == "scan_feed") return scan_feed(params, page);
  if (method == "submit_tx") return submit_tx(params);
  if (method == "dev_mine") return dev_mine(params);
  if (method == "dev_load_synthetic") return dev_load_synthetic(params);
  if (method == "dev_stop") return Value("stopping");
  return fail("unknown method " + std::string(method));
}

NodeService::Reply NodeService::status() {
  std::lock_guard lock(mu_);
  Object status;
  status.try_emplace("tip_height", chain_.tip());
  status.try_emplace("blocks", chain_.tip() + 1);
  status["chain"] = chain_.chain_id();
  return Value(std::move(status));
}

NodeService::Reply NodeService::scan_feed(const Value& params, std::optional<PageRange>& page) {
  const auto from = u64_param(params, "from");
  if (!from) return fail("invalid params: from");
  const Value* limit_value = params.get("limit");
  std::uint64_t limit = SCAN_DEFAULT_LIMIT;
  if (limit_value) {
    auto l = limit_value->as_u64();
    if (!l || *l == 0) return fail("invalid params: limit");
    limit = std::min(*l, MAX_PAGE_BLOCKS);
  }

  std::lock_guard lock(mu_);
  const auto blocks = chain_.page(*from, limit);
  const std::uint64_t scanned_to = blocks.empty() ? chain_.tip() : blocks.back().height;
  page = PageRange{*from, blocks.size(), chain_.tip() - std::min(scanned_to, chain_.tip()), scanned_to};
  return Value(nullptr);
}

bool NodeService::write_page(const PageRange& page, const Writer& write) {
  constexpr std::size_t piece = 256 * 1024;
  std::string out = "{\"blocks\":" + std::to_string(page.blocks_after) + ",\"outputs\":[";
  // One pass over the page's blocks; `each` appends what one block adds.
  auto blocks = [&](auto each) {
    for (std::uint64_t i = 0; i < page.count; ++i) {
      {
        std::lock_guard lock(mu_);
        each(chain_.page(page.from + i, 1).front());
      }
      if (out.size() >= piece) {
        if (!write(out)) return false;
        out.clear();
      }
    }
    return true;
  };
  bool first = true;
  const bool outputs_written = blocks([&](const Block& b) {
    for (const auto& o : b.outputs) {
      if (!first) out += ',';
      first = false;
      append_scan_entry(out, b, o);
    }
  });
  if (!outputs_written) return false;
  out += "],\"scanned_to\":" + std::to_string(page.scanned_to) + ",\"spent\":[";
  first = true;
  const bool spent_written = blocks([&](const Block& b) {
    for (const auto& c : b.spent) {
      out += first ? "\"" : ",\"";
      first = false;
      append_hex(out, c);
      out += '"';
    }
  });
  if (!spent_written) return false;
  out += "]}";
  return write(out);
}

NodeService::Reply NodeService::submit_tx(const Value& params) {
  const Value* tx_json = params.get("tx");
  if (!tx_json || !tx_json->as_object()) return fail("invalid params: tx");
  auto tx = read_transaction(*tx_json);
  if (!tx) return fail(tx.error());

  std::lock_guard lock(mu_);
  const std::uint64_t first_new = chain_.tip() + 1;
  auto txid = chain_.submit(*tx, now_seconds());
  if (!txid) return fail(txid.error().text());
  persist_from(first_new);
  Object accepted;
  accepted["txid"] = txid->to_hex();
  return Value(std::move(accepted));
}

NodeService::Reply NodeService::dev_mine(const Value& params) {
  std::optional<crypto::Address> to;
  if (const Value* a = params.get("address"); a && !a->is_null()) {
    const std::string* text = a->as_string();
    if (!text) return fail("invalid params: address");
    auto decoded = crypto::Address::decode(*text);
    if (!decoded) return fail("address: " + std::string(crypto::to_string(decoded.error())));
    to = *decoded;
  }
  const std::uint64_t blocks = u64_param(params, "blocks").value_or(1);
  const std::uint64_t amount = u64_param(params, "amount").value_or(DEFAULT_REWARD_MOTES);
  if (blocks > MAX_MINE_BLOCKS)
    return fail("invalid params: at most " + std::to_string(MAX_MINE_BLOCKS) + " blocks");

  std::lock_guard lock(mu_);
  const std::uint64_t first_new = chain_.tip() + 1;
  auto mined = chain_.mine(to, blocks, amount, now_seconds());
  persist_from(first_new);
  if (!mined) return fail("could not mine: " + std::string(crypto::to_string(mined.error())));
  return tip_result();
}

NodeService::Reply NodeService::dev_load_synthetic(const Value& params) {
  const auto count = u64_param(params, "count");
  const std::uint64_t per_block = u64_param(params, "per_block").value_or(100);
  if (!count || *count > MAX_SYNTHETIC_OUTPUTS || per_block == 0) return fail("invalid params: count");

  std::lock_guard lock(mu_);
  const std::uint64_t first_new = chain_.tip() + 1;
  chain_.load_synthetic(*count, per_block, now_seconds());
  persist_from(first_new);
  return tip_result();
}

NodeService::Reply NodeService::tip_result() const {
  Object tip;
  tip.try_emplace("tip_height", chain_.tip());
  return Value(std::move(tip));
}

void NodeService::persist_from(std::uint64_t first_new_height) {
  if (!data_path_) return;
  for (std::uint64_t h = first_new_height; h <= chain_.tip(); ++h) {
    auto r = append_block(*data_path_, chain_, h);
    if (!r) {
      // The chain in memory stays authoritative; only a restart would lose the block.
      std::fprintf(stderr, "quillmere_devnode: %s\n", r.error().c_str());
      return;
    }
  }
}

}  // namespace quillmere::devnode
