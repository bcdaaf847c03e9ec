#include <benchmark/benchmark.h>

#include <string>

#include "quillmere-mobile/json.hpp"
#include "quillmere-mobile/node_client.hpp"

namespace qm = quillmere::mobile;

namespace {

// A "scan_feed" reply as a node sends it: `outputs` candidates over 256 blocks, hex texts.
std::string scan_page_reply(std::size_t outputs) {
  auto hex = [](std::size_t seed, std::size_t bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s(2 * bytes, '0');
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = digits[(seed * 7919 + i * 31) % 16];
    return s;
  };
  std::string body = R"({"id":1,"result":{"blocks":1000,"outputs":[)";
  for (std::size_t i = 0; i < outputs; ++i) {
    if (i) body += ',';
    body += R"({"coinbase":false,"commit":")" + hex(i, 32) + R"(","ephemeral_pk":")" + hex(i + 1, 32) +
            R"(","height":)" + std::to_string(1000 + i * 256 / outputs) + R"(,"output_pk":")" +
            hex(i + 2, 32) + R"(","payload":")" + hex(i + 3, 120) +
            R"(","timestamp":1700000000,"view_tag":)" + std::to_string(i % 256) + "}";
  }
  body += R"(],"scanned_to":1255,"spent":[)";
  for (std::size_t i = 0; i < outputs / 4; ++i) body += (i ? ",\"" : "\"") + hex(i + 9, 32) + "\"";
  body += "]}}";
  return body;
}

}  // namespace

// Reading one page body into scan entries: the client's share of a sync, per candidate output.
static void node_json_read_scan_page(benchmark::State& state) {
  const auto outputs = static_cast<std::size_t>(state.range(0));
  const std::string body = scan_page_reply(outputs);
  for (auto _ : state) {
    auto reply = qm::json::parse(body);
    auto page = qm::read_scan_page(std::move(*reply->get("result")), 1000);
    benchmark::DoNotOptimize(page);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * outputs));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(node_json_read_scan_page)->Arg(4096)->Unit(benchmark::kMillisecond);
