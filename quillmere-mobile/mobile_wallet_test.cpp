#include "quillmere-mobile/mobile_wallet.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "quillmere-crypto/keys.hpp"
#include "quillmere-crypto/labels.hpp"
#include "quillmere-crypto/stealth.hpp"
#include "quillmere-mobile/http.hpp"
#include "quillmere-mobile/service_test_support.hpp"
#include "quillmere-mobile/test_servers.hpp"
#include "types/amount.hpp"
#include "types/bytes.hpp"

namespace qm = quillmere::mobile;
namespace qc = quillmere::crypto;
using qm::testing::result_reply;
using qm::testing::scan_entry;
using qm::testing::ScriptedNode;
using qm::testing::UNREACHABLE_NODE;

namespace {

constexpr std::uint64_t COIN = 100'000'000;

std::string page(std::uint64_t scanned_to, std::uint64_t blocks, const std::string& outputs = "") {
  return result_reply(R"({"blocks":)" + std::to_string(blocks) + R"(,"outputs":[)" + outputs +
                      R"(],"scanned_to":)" + std::to_string(scanned_to) + R"(,"spent":[]})");
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string tip_reply(std::uint64_t tip) {
  return result_reply(R"({"tip_height":)" + std::to_string(tip) + "}");
}

std::uint64_t from_of(const quillmere::mobile::json::Value& params) {
  return params.get("from")->as_u64().value();
}

// The "from" of every scan request, written by the node's threads, read by the test.
class Froms {
 public:
  void add(std::uint64_t from) {
    std::lock_guard lock(m_);
    v_.push_back(from);
  }
  std::vector<std::uint64_t> take() {
    std::lock_guard lock(m_);
    return std::exchange(v_, {});
  }

 private:
  std::mutex m_;
  std::vector<std::uint64_t> v_;
};

// The "from" and "limit" of every scan request, in the order they came.
class Asks {
 public:
  using Ask = std::pair<std::uint64_t, std::uint64_t>;
  void add(const quillmere::mobile::json::Value& params) {
    std::lock_guard lock(m_);
    v_.emplace_back(from_of(params), params.get("limit")->as_u64().value());
  }
  std::vector<Ask> take() {
    std::lock_guard lock(m_);
    return std::exchange(v_, {});
  }

 private:
  std::mutex m_;
  std::vector<Ask> v_;
};

// A chain of heights 0 to `tip` served as the node serves its scan feed: a page holds the blocks
// from "from" on, at most "limit" of them. `block` gives what a height adds to a page's
// "outputs" (entries, each followed by a comma), often nothing.
struct TestChain {
  std::uint64_t tip = 0;
  std::function<std::string(std::uint64_t height)> block;

  std::uint64_t last_of(std::uint64_t from, std::uint64_t limit) const {
    return std::min(tip, from + limit - 1);
  }
  // The reply from its start up to "outputs" with every entry of the page.
  std::string reply_head(std::uint64_t from, std::uint64_t limit) const {
    const std::uint64_t last = last_of(from, limit);
    std::string outputs;
    for (std::uint64_t h = from; h <= last; ++h) outputs += block(h);
    if (!outputs.empty()) outputs.pop_back();
    return R"({"id":1,"result":{"blocks":)" + std::to_string(tip - last) + R"(,"outputs":[)" + outputs;
  }
  std::string reply(std::uint64_t from, std::uint64_t limit) const {
    return reply_head(from, limit) + R"(],"scanned_to":)" + std::to_string(last_of(from, limit)) +
           R"(,"spent":[]}})";
  }
};

// A node that serves `chain` page by page, as many blocks as each request asks for, and notes
// every request's height and limit.
struct ChainNode {
  explicit ChainNode(const TestChain& chain)
      : node([this, &chain](const std::string&, const qm::json::Value& params) {
          asked.add(params);
          return chain.reply(from_of(params), params.get("limit")->as_u64().value());
        }) {}
  std::string url() const { return node.url(); }

  Asks asked;
  ScriptedNode node;
};

// An entry the wallet skips, `bytes` long in all: it makes a block as long as the test needs.
std::string filler_entry(std::size_t bytes) {
  std::string e = R"({"pad":")";
  return e + std::string(bytes - e.size() - 3, 'x') + "\"},";
}

struct Gate {
  void arrive_and_wait() {
    std::unique_lock lock(m);
    arrived = true;
    cv.notify_all();
    cv.wait(lock, [&] { return open; });
  }
  void wait_arrived() {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return arrived; });
  }
  void release() {
    std::lock_guard lock(m);
    open = true;
    cv.notify_all();
  }
  std::mutex m;
  std::condition_variable cv;
  bool arrived = false, open = false;
};

class MobileWalletTest : public qm::testing::ServiceTest {
 protected:
  std::shared_ptr<qm::MobileWallet> make_wallet(const std::string& name = "w", std::uint64_t birth = 0) {
    auto w = qm::MobileWallet::create(dir(name), "devnet", birth);
    EXPECT_TRUE(w.ok()) << w.error().msg;
    return *w;
  }
};

TEST_F(MobileWalletTest, ConstructorsCheckTheNetworkNameFirst) {
  auto bad = qm::MobileWallet::open(dir("a"), "Mainnet");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().msg, "unknown network Mainnet");
  EXPECT_FALSE(std::filesystem::exists(dir("a")));

  auto w = qm::MobileWallet::open(dir("a"), "");
  ASSERT_TRUE(w.ok()) << w.error().msg;
  EXPECT_TRUE(qm::wallet_exists(dir("a")));
  const qm::WalletInfo info = (*w)->info();
  EXPECT_EQ(info.address, (*w)->address());
  EXPECT_EQ(info.birthHeight, 0u);
  EXPECT_EQ(info.outputs, 0u);
  EXPECT_EQ((*w)->recovery_phrase().size() > 0, true);
  EXPECT_TRUE((*w)->view_key().starts_with("qmview1"));

  // A restore never replaces a seed; the engine's text passes unchanged.
  auto again = qm::MobileWallet::restore(dir("a"), "mainnet", (*w)->recovery_phrase(), 0);
  ASSERT_FALSE(again.ok());
  EXPECT_NE(again.error().msg.find("already exists"), std::string::npos);

  auto created = qm::MobileWallet::create(dir("b"), "testnet", 1000);
  ASSERT_TRUE(created.ok());
  EXPECT_EQ((*created)->info().birthHeight, 1000u);
  EXPECT_EQ((*created)->info().scannedTo, 1000u);
}

TEST_F(MobileWalletTest, ConstructorsRefuseADataDirectoryWithANul) {
  const std::string nul(1, '\0');
  { std::ofstream(dir("victim")) << "x"; }
  const std::string datadir = dir("victim") + nul + "/wallet";
  const std::string invalid = "Invalid argument (os error 22)";
  auto opened = qm::MobileWallet::open(datadir, "devnet");
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().msg, invalid);
  auto created = qm::MobileWallet::create(dir("w") + nul, "devnet", 5);
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error().msg, invalid);
  auto restored = qm::MobileWallet::restore(
      datadir, "devnet", qc::WalletKeys::from_seed(quillmere::types::Bytes32{}).to_mnemonic(), 5);
  ASSERT_FALSE(restored.ok());
  EXPECT_EQ(restored.error().msg, invalid);
  EXPECT_FALSE(std::filesystem::exists(dir("w")));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir("victim")));
}

TEST_F(MobileWalletTest, ANodeAddressWithANulIsMalformed) {
  std::atomic<int> calls{0};
  ScriptedNode node([&](const std::string&, const auto&) {
    ++calls;
    return page(10, 0);
  });
  // Cut at the NUL, the address would reach this live node.
  const std::string cut = node.url() + std::string(1, '\0') + ".elsewhere.example";
  const std::string malformed = "node: Bad URL: failed to parse URL: Malformed input to a URL function";
  auto tip = qm::node_tip(cut);
  ASSERT_FALSE(tip.ok());
  EXPECT_EQ(tip.error().msg, malformed);
  auto w = make_wallet();
  ASSERT_FALSE(w->fetch_tip(cut).ok());
  auto synced = w->sync(cut);
  ASSERT_FALSE(synced.ok());
  EXPECT_EQ(synced.error().msg, malformed);
  EXPECT_EQ(w->balance(cut).tipHeight, 0u);
  auto sent = w->send(cut, w->address(), "1", "");
  ASSERT_FALSE(sent.ok());
  EXPECT_EQ(sent.error().msg, malformed);
  EXPECT_EQ(calls.load(), 0);
}

TEST_F(MobileWalletTest, SyncHoldsTheWalletWhileFetchTipDoesNotWait) {
  auto w = make_wallet();
  const std::string entry = scan_entry(w->address(), 2 * COIN, 3, false, "hello");
  Gate gate;
  ScriptedNode node([&](const std::string& method, const auto&) {
    if (method == "status") return tip_reply(9);
    gate.arrive_and_wait();
    return page(9, 0, entry);
  });

  auto syncing = std::async(std::launch::async, [&] { return w->sync(node.url()); });
  gate.wait_arrived();  // the sync holds the lock and waits for its page

  auto tip = std::async(std::launch::async, [&] { return w->fetch_tip(node.url()); });
  ASSERT_EQ(tip.wait_for(std::chrono::seconds(60)), std::future_status::ready)
      << "fetch_tip waited for the sync";
  EXPECT_EQ(*tip.get(), 9u);

  std::atomic<bool> history_called{false};
  auto history = std::async(std::launch::async, [&] {
    history_called = true;
    return w->history();
  });
  while (!history_called) std::this_thread::yield();
  gate.release();

  auto found = syncing.get();
  ASSERT_TRUE(found.ok()) << found.error().msg;
  EXPECT_EQ(*found, 1u);
  // history could only run once the page had been ingested.
  const auto entries = history.get();
  ASSERT_EQ(entries.size(), 1u);
  const qm::HistoryView expected{"Received", "2.00000000", "0.00000000", "hello",
                                 3,          false,        1700000000,   entries[0].txid};
  EXPECT_EQ(entries[0], expected);
  EXPECT_EQ(entries[0].txid.size(), 64u);
}

TEST_F(MobileWalletTest, AFailedThirdPageKeepsTheFirstTwo) {
  auto w = make_wallet();
  const std::string entry = scan_entry(w->address(), COIN, 5, false);
  Froms asked;
  std::atomic<bool> third_fails{true};
  ScriptedNode node([&](const std::string&, const auto& params) {
    const std::uint64_t from = from_of(params);
    asked.add(from);
    if (from == 0) return page(9, 20, entry);
    if (from == 10) return page(19, 10);
    if (third_fails) return std::string(R"({"id":1,"error":"page unavailable"})");
    return page(29, 0);
  });

  auto failed = w->sync(node.url());
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().msg, "page unavailable");
  EXPECT_EQ(asked.take(), (std::vector<std::uint64_t>{0, 10, 20}));
  EXPECT_EQ(w->info().scannedTo, 19u);
  EXPECT_EQ(w->info().outputs, 1u);

  third_fails = false;
  auto resumed = w->sync(node.url());
  ASSERT_TRUE(resumed.ok());
  EXPECT_EQ(*resumed, 0u);
  EXPECT_EQ(asked.take(), std::vector<std::uint64_t>{19});  // the last height ingested is asked again
  EXPECT_EQ(w->info().scannedTo, 29u);

  // A node that cannot be reached fails the sync with the client's text.
  auto unreachable = w->sync(UNREACHABLE_NODE);
  ASSERT_FALSE(unreachable.ok());
  EXPECT_TRUE(unreachable.error().msg.starts_with("node: ")) << unreachable.error().msg;
}

TEST_F(MobileWalletTest, AFailingSecondPageIsRetriedAtRpcThenReported) {
  auto w = make_wallet();
  const std::string entry = scan_entry(w->address(), COIN, 5, false);
  qm::testing::ScriptedServer node([&](const httplib::Request& req, httplib::Response& res) {
    if (from_of(*qm::json::parse(req.body)->get("params")) == 0) {
      res.set_content(page(9, 20, entry), "application/json");
    } else {
      res.status = 503;
    }
  });
  auto failed = w->sync(node.url());
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().msg, "node: " + node.url("/rpc") + ": status code 503");
  std::vector<std::pair<std::string, std::uint64_t>> asked;
  for (const auto& seen : node.seen())
    asked.emplace_back(seen.path, from_of(*qm::json::parse(seen.body)->get("params")));
  const std::vector<std::pair<std::string, std::uint64_t>> expected = {{"/", 0}, {"/", 10}, {"/rpc", 10}};
  EXPECT_EQ(asked, expected);
  EXPECT_EQ(w->info().scannedTo, 9u);
  EXPECT_EQ(w->info().outputs, 1u);
}

// The next page is asked for before this one is ingested; when the ingestion fails, its error is
// the answer, at once, and the page under way is let go unread.
TEST_F(MobileWalletTest, AFailedSaveIsReportedWithoutWaitingForThePageUnderWay) {
  auto w = make_wallet();
  const std::string entry = scan_entry(w->address(), COIN, 5, false);
  Froms asked;
  Gate second_page;
  ScriptedNode node([&](const std::string&, const auto& params) {
    asked.add(from_of(params));
    if (from_of(params) == 0) return page(9, 20, entry);
    second_page.arrive_and_wait();
    return page(19, 0);
  });
  std::filesystem::create_directory(dir("w") + "/mobile.seed.outputs.json.tmp");  // saves fail

  auto syncing = std::async(std::launch::async, [&] { return w->sync(node.url()); });
  struct Release {
    Gate& gate;
    ~Release() { gate.release(); }
  } release{second_page};
  ASSERT_EQ(syncing.wait_for(std::chrono::seconds(60)), std::future_status::ready)
      << "the sync waited for the page under way";
  auto failed = syncing.get();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().msg, "Is a directory (os error 21)");
  second_page.wait_arrived();
  EXPECT_EQ(asked.take(), (std::vector<std::uint64_t>{0, 10}));
}

// A page is scanned while its reply arrives, but the wallet takes nothing of it unless the whole
// reply is read and is a page: the wallet's own output in a reply that ends badly is not found.
TEST_F(MobileWalletTest, APageCountsOnlyOnceItsWholeReplyIsRead) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string& own)> reply;
    std::string error;
  };
  const Case cases[] = {
      {"a text error after the page",
       [](const std::string& own) {
         return R"({"result":{"blocks":0,"outputs":[)" + own + R"(],"scanned_to":9},"error":"node busy"})";
       },
       "node busy"},
      {"cut short after the output",
       [](const std::string& own) { return R"({"result":{"blocks":0,"outputs":[)" + own + ","; },
       "io: Failed to read JSON: EOF while parsing a value at line 1 column "},
      {"trailing characters", [](const std::string& own) { return page(9, 0, own) + "x"; },
       "io: Failed to read JSON: trailing characters at line 1 column "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = make_wallet(c.name);
    const std::string own = scan_entry(w->address(), COIN, 5, false);
    ScriptedNode node([&](const std::string&, const auto&) { return c.reply(own); });
    const std::string saved = file_text(dir(c.name) + "/mobile.seed.outputs.json");
    ASSERT_FALSE(saved.empty());
    auto failed = w->sync(node.url());
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().msg.starts_with(c.error)) << failed.error().msg;
    EXPECT_EQ(w->info().outputs, 0u);
    EXPECT_EQ(w->info().scannedTo, 0u);
    EXPECT_TRUE(w->history().empty());
    EXPECT_EQ(file_text(dir(c.name) + "/mobile.seed.outputs.json"), saved);
  }
}

// A page whose reply passes the cap is asked for again from the same height with half as many
// blocks; pages that come within half the cap let the next ask for twice as many, back to 256.
TEST_F(MobileWalletTest, APageOverTheCapIsAskedForInHalvesAndTheLimitGrowsBack) {
  auto w = make_wallet();
  const std::string own = scan_entry(w->address(), COIN, 40, false) + ",";
  // Heights 0 to 99 of 1,000 bytes each, nothing after: 64 of them pass the cap, 32 do not.
  const TestChain chain{999, [&](std::uint64_t h) {
                          if (h >= 100) return std::string();
                          return filler_entry(1000) + (h == 40 ? own : "");
                        }};
  ChainNode node(chain);
  qm::http::Options page_options;
  page_options.max_body_bytes = 40'000;

  auto found = w->sync(node.url(), page_options);
  ASSERT_TRUE(found.ok()) << found.error().msg;
  EXPECT_EQ(*found, 1u);
  EXPECT_EQ(w->info().scannedTo, 999u);
  const std::vector<Asks::Ask> expected = {
      {0, 256},  {0, 128},   {0, 64},    {0, 32},  // 100 kB, 100 kB, 64 kB, then 33 kB
      {32, 32},  {64, 32},   {96, 32},             // each over half the cap, until 4 kB
      {128, 64}, {192, 128}, {320, 256}, {576, 256}, {832, 256}};
  EXPECT_EQ(node.asked.take(), expected);

  // Every sync starts with a page of 256 blocks.
  ASSERT_TRUE(w->sync(node.url(), page_options).ok());
  EXPECT_EQ(node.asked.take(), (std::vector<Asks::Ask>{{999, 256}}));
}

// Only a single block over the cap fails the sync, with the text it always had; what came before
// it stays ingested.
TEST_F(MobileWalletTest, ASingleBlockOverTheCapFailsTheSync) {
  auto w = make_wallet();
  const std::string own = scan_entry(w->address(), COIN, 50, false) + ",";
  const TestChain chain{200, [&](std::uint64_t h) {
                          if (h == 100) return filler_entry(50'000);
                          return std::string(h == 50 ? own : "");
                        }};
  ChainNode node(chain);
  qm::http::Options page_options;
  page_options.max_body_bytes = 40'000;

  auto failed = w->sync(node.url(), page_options);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().msg, "io: Failed to read JSON: reply body larger than 40000 bytes");
  const std::vector<Asks::Ask> expected = {{0, 256},  {0, 128}, {0, 64},   // block 100 is in the first two
                                           {64, 128}, {64, 64}, {64, 32},  // grown back after a small page
                                           {96, 64},  {96, 32}, {96, 16}, {96, 8}, {96, 4},  // up to block 99
                                           {100, 8},  {100, 4}, {100, 2}, {100, 1}};
  EXPECT_EQ(node.asked.take(), expected);
  EXPECT_EQ(w->info().scannedTo, 99u);
  EXPECT_EQ(w->info().outputs, 1u);
}

// A node on a link of its own: it serves `chain` as ChainNode does, but `deliver` decides how each
// reply crosses the link, and says whether its body went out whole. Notes every request, and the
// ones the wallet gave up on before their body was all sent: its time-outs.
class LinkNode {
 public:
  using Deliver = std::function<bool(int fd, const std::string& body, std::uint64_t limit,
                                     const std::atomic<bool>& stop)>;

  LinkNode(const TestChain& chain, Deliver deliver)
      : server_([this, &chain, deliver = std::move(deliver)](int fd, const std::string& request,
                                                             const std::atomic<bool>& stop) {
          const auto params = *qm::json::parse(request.substr(request.find("\r\n\r\n") + 4))->get("params");
          const std::uint64_t from = from_of(params), limit = params.get("limit")->as_u64().value();
          {
            std::lock_guard lock(m_);
            asked_.emplace_back(from, limit);
            ++serving_;
          }
          const bool whole = deliver(fd, chain.reply(from, limit), limit, stop);
          std::lock_guard lock(m_);
          if (!whole) given_up_.emplace_back(from, limit);
          --serving_;
          idle_.notify_all();
        }) {}

  std::string url() const { return server_.url(); }
  // What was asked, and what of it timed out, since the last take. Waits until the reply under
  // way, if any, has found its end: a wallet that gave up on it may be gone before the node notices.
  // The chain may change once this has returned, until the next sync.
  std::pair<std::vector<Asks::Ask>, std::vector<Asks::Ask>> take() {
    std::unique_lock lock(m_);
    idle_.wait(lock, [&] { return serving_ == 0; });
    return {std::exchange(asked_, {}), std::exchange(given_up_, {})};
  }

  static std::string head(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n";
  }
  static bool whole(int fd, const std::string& body) {
    qm::testing::RawServer::send_all(fd, head(body) + body);
    return true;
  }
  // The head and the body's first 4 kB (never all of it), then nothing until the wallet leaves.
  static bool stalled(int fd, const std::string& body, const std::atomic<bool>& stop) {
    qm::testing::RawServer::send_all(
        fd, head(body) + body.substr(0, std::min<std::size_t>(4096, body.size() - 1)));
    qm::testing::RawServer::stall(fd, stop);
    return false;
  }
  // The head, then the body at `bytes_per_second`; false when the wallet left before its end.
  static bool paced(int fd, const std::string& body, double bytes_per_second) {
    qm::testing::RawServer::send_all(fd, head(body));
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t sent = 0; sent < body.size();) {
      const std::size_t n = std::min<std::size_t>(4096, body.size() - sent);
      // Each piece goes when the link would have carried it: a late wake-up is made up at once.
      std::this_thread::sleep_until(start +
                                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>((sent + n) / bytes_per_second)));
      if (::send(fd, body.data() + sent, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) return false;
      sent += n;
    }
    return true;
  }

 private:
  std::mutex m_;
  std::condition_variable idle_;
  int serving_ = 0;
  std::vector<Asks::Ask> asked_, given_up_;
  qm::testing::RawServer server_;
};

// How many times each page (each "from") of `asks` was asked for at most.
std::size_t most_asks_of_one_page(const std::vector<Asks::Ask>& asks) {
  std::map<std::uint64_t, std::size_t> per_from;
  std::size_t most = 0;
  for (const auto& [from, limit] : asks) most = std::max(most, ++per_from[from]);
  return most;
}

// A node that stalls in every body: the page's requests together wait no more than two time
// limits, as long as one call may take, and the sync fails with the last one's text.
TEST_F(MobileWalletTest, ANodeThatStallsEveryBodyFailsTheSyncWithinTwoTimeLimits) {
  auto w = make_wallet();
  const TestChain chain{99, [](std::uint64_t) { return filler_entry(100); }};
  LinkNode node(chain, [](int fd, const std::string& body, std::uint64_t, const std::atomic<bool>& stop) {
    return LinkNode::stalled(fd, body, stop);
  });
  const qm::http::Options page_options{std::chrono::milliseconds(500), std::chrono::milliseconds(500)};

  const auto start = std::chrono::steady_clock::now();
  auto failed = w->sync(node.url(), page_options);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error().msg.starts_with("io: timed out reading response at line 1 column "))
      << failed.error().msg;
  const std::vector<Asks::Ask> expected = {{0, 256}, {0, 128}};
  EXPECT_EQ(node.take(), std::make_pair(expected, expected));
  // Two time limits of waiting, and less than one more for everything else; before, nine of them.
  EXPECT_LT(took, 3 * page_options.time_limit);
  EXPECT_EQ(w->info().scannedTo, 0u);

  // The next sync starts where this one would have gone on: with half of the page that timed out.
  ASSERT_FALSE(w->sync(node.url(), page_options).ok());
  const std::vector<Asks::Ask> next = {{0, 64}, {0, 32}};
  EXPECT_EQ(node.take(), std::make_pair(next, next));
}

// A node that answers single blocks but stalls every larger page: each sync pays at most two time
// limits for a page, the wallet learns the page size across syncs and reaches the tip, and from
// then on a sync pays at most the one time-out of trying a larger page again.
TEST_F(MobileWalletTest, ANodeThatStallsEveryPageOverOneBlockIsSyncedThrough) {
  auto w = make_wallet();
  TestChain chain{9, [](std::uint64_t) { return filler_entry(100); }};
  LinkNode node(chain,
                [](int fd, const std::string& body, std::uint64_t limit, const std::atomic<bool>& stop) {
                  return limit == 1 ? LinkNode::whole(fd, body) : LinkNode::stalled(fd, body, stop);
                });
  const qm::http::Options page_options{std::chrono::milliseconds(200), std::chrono::milliseconds(200)};

  int syncs = 0;
  while (w->info().scannedTo < chain.tip) {
    ASSERT_LT(syncs++, 6) << "the tip is not reached within six syncs";
    (void)w->sync(node.url(), page_options);
    const auto [asked, timed_out] = node.take();
    EXPECT_LE(most_asks_of_one_page(timed_out), 2u) << "sync " << syncs;
  }
  for (int later = 0; later < 3; ++later) {
    SCOPED_TRACE(later);
    chain.tip += 5;
    auto found = w->sync(node.url(), page_options);
    ASSERT_TRUE(found.ok()) << found.error().msg;
    EXPECT_EQ(w->info().scannedTo, chain.tip);
    EXPECT_LE(node.take().second.size(), 1u);
  }
}

// A link on which 256 blocks take three time limits: the first sync learns what fits, the second
// reaches the tip, and the sync after it pays no time-out at all.
TEST_F(MobileWalletTest, ALinkTooSlowForFullPagesReachesTheTipByTheSecondSync) {
  auto w = make_wallet();
  TestChain chain{199, [](std::uint64_t) { return filler_entry(2000); }};
  const qm::http::Options page_options{std::chrono::milliseconds(600), std::chrono::milliseconds(600)};
  const double full_page = 256 * 2000;
  const double bytes_per_second = full_page / (3 * 0.6);
  LinkNode node(chain, [&](int fd, const std::string& body, std::uint64_t, const std::atomic<bool>&) {
    return LinkNode::paced(fd, body, bytes_per_second);
  });

  (void)w->sync(node.url(), page_options);
  node.take();
  if (w->info().scannedTo < chain.tip) {
    auto second = w->sync(node.url(), page_options);
    ASSERT_TRUE(second.ok()) << second.error().msg;
    node.take();
  }
  EXPECT_EQ(w->info().scannedTo, chain.tip);

  chain.tip += 100;
  auto third = w->sync(node.url(), page_options);
  ASSERT_TRUE(third.ok()) << third.error().msg;
  EXPECT_EQ(w->info().scannedTo, chain.tip);
  const auto [asked, timed_out] = node.take();
  EXPECT_EQ(timed_out, std::vector<Asks::Ask>{});
  EXPECT_FALSE(asked.empty());
}

TEST_F(MobileWalletTest, SyncStopsOnTheLastPageOrWhenTheNodeStopsAdvancing) {
  struct Case {
    const char* name;
    std::uint64_t birth;
    std::function<std::string(std::uint64_t from)> reply;
    std::vector<std::uint64_t> expected_froms;
  };
  const Case cases[] = {
      {"first page is the last", 0, [](std::uint64_t) { return page(300, 0); }, {0}},
      {"height behind the cursor", 10, [](std::uint64_t) { return page(5, 3); }, {10}},
      {"no scanned_to: one height a page",
       0,
       [](std::uint64_t from) {
         return result_reply(R"({"blocks":)" + std::to_string(3 - std::min<std::uint64_t>(from, 3)) +
                             R"(,"outputs":[],"spent":[]})");
       },
       {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = make_wallet(c.name, c.birth);
    Froms asked;
    ScriptedNode node([&](const std::string&, const auto& params) {
      asked.add(from_of(params));
      return c.reply(from_of(params));
    });
    auto found = w->sync(node.url() + "///");
    ASSERT_TRUE(found.ok()) << found.error().msg;
    EXPECT_EQ(*found, 0u);
    EXPECT_EQ(asked.take(), c.expected_froms);
  }
}

TEST_F(MobileWalletTest, SendChecksAddressAmountTipOwnAddressThenFunds) {
  auto w = make_wallet();
  const std::string other = make_wallet("other")->address();
  std::atomic<int> status_calls{0}, submits{0};
  ScriptedNode node([&](const std::string& method, const auto&) {
    if (method == "status") {
      ++status_calls;
      return tip_reply(50);
    }
    ++submits;
    return result_reply(R"({"txid":"x"})");
  });

  auto bad_address = w->send(node.url(), "qm1nothing", "-1", "");
  ASSERT_FALSE(bad_address.ok());
  const auto decode_error = qc::Address::decode("qm1nothing").error();
  EXPECT_EQ(bad_address.error().msg, "address: " + std::string(qc::to_string(decode_error)));

  auto bad_amount = w->send(node.url(), other, "1e5", "");
  ASSERT_FALSE(bad_amount.ok());
  EXPECT_EQ(bad_amount.error().msg, "not a number");
  EXPECT_EQ(status_calls, 0);

  auto unreachable = w->send(UNREACHABLE_NODE, w->address(), "1", "");
  ASSERT_FALSE(unreachable.ok());
  EXPECT_TRUE(unreachable.error().msg.starts_with("node: ")) << unreachable.error().msg;

  auto own = w->send(node.url(), w->address(), "1", "");
  ASSERT_FALSE(own.ok());
  EXPECT_EQ(own.error().msg, "that is your own address");
  EXPECT_EQ(status_calls, 1);

  auto poor = w->send(node.url(), other, "1", "");
  ASSERT_FALSE(poor.ok());
  EXPECT_EQ(poor.error().msg, "insufficient funds: have 0.00000000 QUILM, need 1.00100000 QUILM");
  EXPECT_EQ(submits, 0);
  EXPECT_TRUE(w->history().empty());
}

TEST_F(MobileWalletTest, ASendIsRecordedWhateverTheNodesTxidLooksLike) {
  auto w = make_wallet();
  const std::string other = make_wallet("other")->address();
  const std::string entry = scan_entry(w->address(), 2 * COIN, 7, false);
  std::atomic<bool> submit_fails{true};
  ScriptedNode node([&](const std::string& method, const auto&) {
    if (method == "status") return tip_reply(10);
    if (method == "scan_feed") return page(10, 0, entry);
    if (submit_fails) return std::string(R"({"id":1,"error":"transaction does not balance"})");
    return result_reply(R"({"txid":5})");
  });
  ASSERT_EQ(*w->sync(node.url()), 1u);

  // A refused submission records nothing.
  auto refused = w->send(node.url(), other, "0,5", "for you");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().msg, "transaction does not balance");
  EXPECT_EQ(w->history().size(), 1u);
  EXPECT_EQ(w->balance(node.url()).available, "2.00000000");

  submit_fails = false;
  auto sent = w->send(node.url(), other, "0,5", "for you");
  ASSERT_TRUE(sent.ok()) << sent.error().msg;
  EXPECT_EQ(*sent, "");
  const auto h = w->history();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].direction, "Sent");
  EXPECT_EQ(h[0].amount, "0.50000000");
  EXPECT_EQ(h[0].fee, "0.00100000");
  EXPECT_EQ(h[0].memo, "for you");
  EXPECT_TRUE(h[0].pending);
  EXPECT_FALSE(h[0].height.has_value());
  const qm::BalanceView b = w->balance(node.url());
  EXPECT_EQ(b.available, "0.00000000");
  EXPECT_EQ(b.pendingOut, "0.50100000");
  EXPECT_EQ(w->info().outputs, 0u);
}

TEST_F(MobileWalletTest, ASendTheNodeAcceptedSucceedsWhenItsSaveFails) {
  auto w = make_wallet();
  const std::string other = make_wallet("other")->address();
  const std::string entry = scan_entry(w->address(), 2 * COIN, 7, false);
  ScriptedNode node([&](const std::string& method, const auto&) {
    if (method == "status") return tip_reply(10);
    if (method == "submit_tx") return result_reply(R"({"txid":"accepted"})");
    return page(10, 0, entry);
  });
  ASSERT_EQ(*w->sync(node.url()), 1u);
  auto sends_on_disk = [&] {
    auto reopened = qm::MobileWallet::open(dir("w"), "devnet");
    EXPECT_TRUE(reopened.ok()) << reopened.error().msg;
    std::vector<qm::HistoryView> sends;
    for (const auto& h : (*reopened)->history())
      if (h.direction == "Sent") sends.push_back(h);
    return sends;
  };

  // No state file can be written: the disk is full, say.
  const std::filesystem::path blocker = dir("w") + "/mobile.seed.outputs.json.tmp";
  std::filesystem::create_directories(blocker / "in-the-way");
  auto sent = w->send(node.url(), other, "0.5", "paid once");
  ASSERT_TRUE(sent.ok()) << sent.error().msg;
  EXPECT_EQ(*sent, "accepted");
  const auto h = w->history();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].direction, "Sent");
  EXPECT_EQ(h[0].memo, "paid once");
  EXPECT_TRUE(h[0].pending);
  EXPECT_EQ(w->balance(node.url()).pendingOut, "0.50100000");
  EXPECT_TRUE(sends_on_disk().empty());

  // The next save that succeeds writes the send.
  std::filesystem::remove_all(blocker);
  ASSERT_TRUE(w->sync(node.url()).ok());
  const auto stored = sends_on_disk();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0], h[0]);
}

TEST_F(MobileWalletTest, BalanceOfAnUnreachableNodeUsesTipZero) {
  auto w = make_wallet();
  const std::string entry = scan_entry(w->address(), 3 * COIN, 4, true);
  ScriptedNode node([&](const std::string& method, const auto&) {
    return method == "status" ? tip_reply(4 + qm::COINBASE_MATURITY) : page(4, 0, entry);
  });
  ASSERT_EQ(*w->sync(node.url()), 1u);

  const qm::BalanceView offline = w->balance(UNREACHABLE_NODE);
  EXPECT_EQ(offline, (qm::BalanceView{"0.00000000", "3.00000000", "0.00000000", "3.00000000", 0, 4}));
  const qm::BalanceView online = w->balance(node.url());
  EXPECT_EQ(online, (qm::BalanceView{"3.00000000", "0.00000000", "0.00000000", "3.00000000", 1444, 4}));
  EXPECT_EQ(w->info().outputs, 1u);
  EXPECT_EQ(w->history().at(0).direction, "Mined");

  ASSERT_TRUE(w->reset_scan().ok());
  EXPECT_EQ(w->info().outputs, 0u);
  EXPECT_TRUE(w->history().empty());
}

TEST_F(MobileWalletTest, HistoryGivesTheFirstEightyEntriesInStoredOrder) {
  make_wallet("w");
  // Two pending sends, then received entries from height 98 down: 100 in all.
  auto entry = [](int i) {
    const bool pending = i < 2;
    return R"({"direction":")" + std::string(pending ? "sent" : "received") + R"(","amount":)" +
           std::to_string(i + 1) + R"(,"fee":)" + (pending ? "100000" : "0") + R"(,"memo":"m)" +
           std::to_string(i) + R"(","height":)" + (pending ? "null" : std::to_string(100 - i)) +
           R"(,"txid":"t)" + std::to_string(i) + R"(","timestamp":)" + std::to_string(1000 + i) + "}";
  };
  std::string state = R"({"outputs":[],"scanned_to":100,"history":[)";
  for (int i = 0; i < 100; ++i) state += (i ? "," : "") + entry(i);
  state += R"(],"birth_height":0})";
  std::ofstream(dir("w") + "/mobile.seed.outputs.json", std::ios::trunc) << state;

  auto w = qm::MobileWallet::open(dir("w"), "devnet");
  ASSERT_TRUE(w.ok()) << w.error().msg;
  const auto h = (*w)->history();
  ASSERT_EQ(h.size(), qm::HISTORY_VIEW_LIMIT);
  for (int i = 0; i < 80; ++i) {
    SCOPED_TRACE(i);
    const bool pending = i < 2;
    const qm::HistoryView expected{
        pending ? "Sent" : "Received",
        quillmere::types::Amount(static_cast<std::uint64_t>(i) + 1).decimal_string(),
        pending ? "0.00100000" : "0.00000000",
        "m" + std::to_string(i),
        pending ? std::nullopt : std::optional<std::uint64_t>(100 - i),
        pending,
        static_cast<std::uint64_t>(1000 + i),
        "t" + std::to_string(i)};
    EXPECT_EQ(h[i], expected);
  }
}

TEST_F(MobileWalletTest, NodeTipReadsTheStatusResult) {
  ScriptedNode node([](const std::string&, const auto&) { return result_reply(R"({"blocks":501})"); });
  EXPECT_EQ(*qm::node_tip(node.url()), 500u);
  auto unreachable = qm::node_tip(UNREACHABLE_NODE);
  ASSERT_FALSE(unreachable.ok());
  EXPECT_TRUE(unreachable.error().msg.starts_with("node: "));
}

}  // namespace
