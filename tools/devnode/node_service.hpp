#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "quillmere-mobile/json.hpp"
#include "tools/devnode/chain.hpp"

namespace quillmere::devnode {

inline constexpr std::uint64_t SCAN_DEFAULT_LIMIT = 256;
// The most blocks one "scan_feed" page serves, whatever limit is asked.
inline constexpr std::uint64_t MAX_PAGE_BLOCKS = 1000;
// The reward of a block mined by "dev_mine" when no amount is given: 50 whole units.
inline constexpr std::uint64_t DEFAULT_REWARD_MOTES = 5'000'000'000;
inline constexpr std::uint64_t MAX_MINE_BLOCKS = 100'000;
inline constexpr std::uint64_t MAX_SYNTHETIC_OUTPUTS = 10'000'000;

struct RpcError {
  std::string text;
};

// The JSON-RPC methods of the node stand-in over one chain. Safe to call from several threads.
class NodeService {
 public:
  // With a data path, every new block is appended to that file.
  NodeService(Chain chain, std::optional<std::string> data_path);

  // Where a reply goes as it is made; false when the peer is gone, which ends the reply.
  using Writer = std::function<bool(std::string_view)>;

  // One request body in, one reply body out: {"id":…,"result":…} or {"id":…,"error":"…"},
  // written in pieces, so that a page of many outputs is never held whole and goes out while
  // it is made. False when a write failed.
  bool handle(std::string_view body, const Writer& write);
  // The same reply whole.
  std::string handle(std::string_view body);

  // Called (once per "dev_stop") after the reply has been prepared.
  void on_stop(std::function<void()> f) { on_stop_ = std::move(f); }

  std::uint64_t tip();

 public:
  using Reply = types::Result<mobile::json::Value, RpcError>;

 private:
  // The blocks of one "scan_feed" result, chosen when it was asked for.
  struct PageRange {
    std::uint64_t from = 0;
    std::uint64_t count = 0;
    std::uint64_t blocks_after = 0;
    std::uint64_t scanned_to = 0;
  };

  Reply dispatch(std::string_view method, const mobile::json::Value& params, std::optional<PageRange>& page);

  Reply status();
  // The page is written apart (write_page): it can hold many thousands of outputs.
  Reply scan_feed(const mobile::json::Value& params, std::optional<PageRange>& page);
  // A block at a time under the lock; blocks never change once on the chain.
  bool write_page(const PageRange& page, const Writer& write);
  Reply submit_tx(const mobile::json::Value& params);
  Reply dev_mine(const mobile::json::Value& params);
  Reply dev_load_synthetic(const mobile::json::Value& params);

  Reply tip_result() const;
  void persist_from(std::uint64_t first_new_height);

  std::mutex mu_;
  Chain chain_;
  std::optional<std::string> data_path_;
  std::function<void()> on_stop_;
};

// Seconds since the Unix epoch.
std::uint64_t now_seconds();

}  // namespace quillmere::devnode
