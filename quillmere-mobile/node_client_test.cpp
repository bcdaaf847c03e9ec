/*
 * Tests the mobile client's JSON-RPC calls to a node, using local test servers that log each
 * request or count each connection so attempts can be checked. The tests cover how rpc_call builds
 * its envelope, when it makes a second attempt at "/rpc", and how each failure is worded. They
 * also cover how the reader functions pick the tip, the scan page and the txid out of a reply,
 * either as a parsed tree or streamed in pieces through PiecesSource or RunSource. Scan replies go
 * through both a plain reader and a wallet::PageScan that scans entries as they arrive, and both
 * must give the same page or the same error. The last tests bound the memory a client spends on
 * very large or hostile replies.
 */
#include "quillmere-mobile/node_client.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "quillmere-ledger/tx.hpp"
#include "quillmere-mobile/service_test_support.hpp"
#include "quillmere-mobile/test_hostile_node.hpp"
#include "quillmere-mobile/test_json_source.hpp"
#include "quillmere-mobile/test_servers.hpp"
#include "quillmere-wallet/wallet.hpp"

namespace quillmere::mobile {
namespace {

using ::testing::HasSubstr;
using testing::PiecesSource;
using testing::RawServer;
using testing::ScriptedServer;
using ::testing::StartsWith;
using testing::StreamingNode;

// Records a test failure that shows the text when it does not parse, and returns an empty
// json::Value so the calling test can go on.
json::Value parsed(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.ok()) << text;
  return v.ok() ? std::move(v).value() : json::Value();
}

// Every attempt answered the same way, with a JSON body.
ScriptedServer answering(int status, std::string body, std::string type = "application/json") {
  // Captures status, body and type by copy, so the handler still holds them after answering() has
  // returned and its arguments are gone.
  return ScriptedServer([=](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    res.set_content(body, type);
  });
}

// Ordinary replies get a patient limit so a loaded machine cannot fail them; only
// the stall cases use the short one.
const http::Options kPatient{std::chrono::seconds(20), std::chrono::seconds(20)};
// Both limits are 400 ms, so a call that stalls on both attempts costs about 800 ms of test time.
const http::Options kStall{std::chrono::milliseconds(400), std::chrono::milliseconds(400)};

// A wallet held in memory only, whose pages are scanned as they arrive.
wallet::Wallet scanning_wallet() {
  // The seed is fixed, so every call returns the same keys, and entries that testing::scan_entry
  // builds for this address are found as the wallet's own.
  wallet::Wallet w;
  w.network = wallet::Network::Devnet;
  w.keys = crypto::WalletKeys::from_seed(types::Bytes32{7});
  return w;
}

// rpc_base strips any number of trailing slashes but keeps a final "/rpc". A string made only of
// slashes becomes empty.
TEST(RpcBase, DropsEveryTrailingSlash) {
  EXPECT_EQ(rpc_base("http://n:1///"), "http://n:1");
  EXPECT_EQ(rpc_base("http://n:1/rpc"), "http://n:1/rpc");
  EXPECT_EQ(rpc_base("///"), "");
  EXPECT_EQ(rpc_base(""), "");
}

// Each reply is served with status 200. A string "error" wins over any "result", and a non-string
// "error" is ignored. With no "result", the whole reply is the value. Trailing whitespace is
// accepted, but any other trailing text fails. Parse failures carry the "io: Failed to read JSON:
// " prefix and a line and column.
TEST(RpcCall, ResultRules) {
  struct Case {
    std::string reply;
    std::optional<std::string> value;  // written compactly
    std::optional<std::string> error;
  };
  // Object keys come back sorted when written, so {"b":1,"a":2} is expected as {"a":2,"b":1}.
  const std::vector<Case> cases = {
      {R"({"error":"tx rejected: double spend","result":1})", {}, "tx rejected: double spend"},
      {R"({"error":{"code":-1},"result":null})", "null", {}},
      {R"({"error":null})", R"({"error":null})", {}},
      {R"({"result":7})", "7", {}},
      {R"({"id":1,"result":{"b":1,"a":2}})", R"({"a":2,"b":1})", {}},
      {"[1,2]", "[1,2]", {}},
      {"42", "42", {}},
      {R"({"other":true})", R"({"other":true})", {}},
      {"{\"result\":7} \t\r\n\n", "7", {}},
      {"{\"result\":7} x", {}, "io: Failed to read JSON: trailing characters at line 1 column 14"},
      {"", {}, "io: Failed to read JSON: EOF while parsing a value at line 1 column 0"},
      {R"({"result":[1,)", {}, "io: Failed to read JSON: EOF while parsing a value at line 1 column 13"},
  };
  for (const auto& c : cases) {
    // A fresh server for each case keeps seen() limited to that case's requests.
    auto server = answering(200, c.reply);
    auto r = rpc_call(server.url(), "status", json::Object{}, kPatient);
    if (c.value) {
      ASSERT_TRUE(r.ok()) << c.reply << " -> " << r.error().msg;
      EXPECT_EQ(json::write(*r), *c.value) << c.reply;
    } else {
      ASSERT_FALSE(r.ok()) << c.reply;
      EXPECT_EQ(r.error().msg, *c.error) << c.reply;
    }
    // A body that was read is never retried at "/rpc".
    EXPECT_EQ(server.seen().size(), 1u) << c.reply;
  }
}

// Uses the overload without options, so the default limits apply.
TEST(RpcCall, SendsOneCompactEnvelope) {
  auto server = answering(200, R"({"result":{}})");
  ASSERT_TRUE(rpc_call(server.url(), "status", json::Object{}).ok());
  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/");
  // The envelope keys come in the order id, method, params, with no spaces. Counting the text
  // gives 38 bytes, which the Content-Length check below relies on.
  EXPECT_EQ(seen[0].body, R"({"id":1,"method":"status","params":{}})");
  EXPECT_EQ(seen[0].body.size(), 38u);
  auto header = [&](const char* name) {
    auto it = seen[0].headers.find(name);  // cpp-httplib compares names without case
    return it == seen[0].headers.end() ? std::string("<none>") : it->second;
  };
  EXPECT_EQ(header("content-type"), "application/json");
  // Exactly one Content-Type header is sent, even though lookups ignore case.
  EXPECT_EQ(seen[0].headers.count("Content-Type"), 1u);
  EXPECT_EQ(header("Content-Length"), "38");
  EXPECT_EQ(header("Accept"), "*/*");
  // No Expect header is sent, so the body is never held back waiting for a 100-continue answer.
  EXPECT_EQ(header("Expect"), "<none>");
  EXPECT_NE(header("User-Agent"), "<none>");
}

// The handler answers only paths ending in "/rpc" and gives 404 everywhere else, so each case's
// first attempt fails unless it already targets "/rpc".
TEST(RpcCall, RetriesAtRpcAfterAFailedAttempt) {
  // The first attempt's 404 is dropped; the second attempt's reply is the result.
  ScriptedServer server([](const httplib::Request& req, httplib::Response& res) {
    // ends_with also lets the "/api/rpc" case below be answered.
    if (req.path.ends_with("/rpc")) {
      res.set_content(R"({"result":"second"})", "application/json");
    } else {
      res.status = 404;
    }
  });
  struct Case {
    std::string node;
    std::vector<std::string> paths;
  };
  // The node address is cut by rpc_base before the first attempt, and the retry adds "/rpc" to
  // that cut base. For example, "/api/" is tried as "/api" and then as "/api/rpc".
  const std::vector<Case> cases = {
      {server.url(), {"/", "/rpc"}},
      {server.url("///"), {"/", "/rpc"}},
      {server.url("/api/"), {"/api", "/api/rpc"}},
      // Already at "/rpc" and answered there: no second attempt.
      {server.url("/rpc"), {"/rpc"}},
  };
  // An index into the server's shared log, so each case collects only the paths its own call
  // produced.
  std::size_t before = 0;
  for (const auto& c : cases) {
    auto r = rpc_call(c.node, "status", json::Object{}, kPatient);
    ASSERT_TRUE(r.ok()) << c.node;
    EXPECT_EQ(*r->as_string(), "second");
    auto seen = server.seen();
    std::vector<std::string> paths;
    for (std::size_t i = before; i < seen.size(); ++i) paths.push_back(seen[i].path);
    before = seen.size();
    EXPECT_EQ(paths, c.paths) << c.node;
    // The retry resends exactly the body of the first attempt.
    EXPECT_EQ(seen.back().body, seen[seen.size() - paths.size()].body);
  }
}

// A failed first attempt at an address that already ends in "/rpc" still appends "/rpc", so the
// second request goes to "/rpc/rpc".
TEST(RpcCall, AddressEndingInRpcIsRetriedAtRpcRpc) {
  ScriptedServer server([](const httplib::Request& req, httplib::Response& res) {
    // Every other path gets 503 while still carrying a JSON body, which shows that a failure
    // status is not read as a reply.
    res.status = req.path == "/rpc/rpc" ? 200 : 503;
    res.set_content(R"({"result":1})", "application/json");
  });
  ASSERT_TRUE(rpc_call(server.url("/rpc"), "status", json::Object{}, kPatient).ok());
  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].path, "/rpc/rpc");
}

// When both attempts fail, only the second failure is reported, in the form "node: <url of the
// second attempt>: <reason>".
TEST(RpcCall, BothAttemptsFailingReportsTheSecond) {
  auto server = answering(500, "oops", "text/plain");
  auto r = rpc_call(server.url("/"), "status", json::Object{}, kPatient);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().msg, "node: " + server.url("/rpc") + ": status code 500");

  // Nothing listens on this port, so both attempts fail at connect time, and the reported URL
  // again ends in "/rpc".
  const std::string refused = "http://127.0.0.1:" + std::to_string(testing::refused_port());
  auto r2 = rpc_call(refused, "status", json::Object{}, kPatient);
  ASSERT_FALSE(r2.ok());
  EXPECT_THAT(r2.error().msg, StartsWith("node: " + refused + "/rpc: Connection Failed"));
}

// A 200 body that is not JSON still counts as read, so no second attempt is made, and the parse
// error points at column 1.
TEST(RpcCall, HtmlFromTheFirstAttemptIsNotRetried) {
  auto server = answering(200, "<html><body>hello</body></html>", "text/html");
  auto r = rpc_call(server.url(), "status", json::Object{}, kPatient);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().msg, "io: Failed to read JSON: expected value at line 1 column 1");
  EXPECT_EQ(server.seen().size(), 1u);
}

// RawServer writes these bytes as they stand and then closes. Each body is cut short in a
// different framing, and every case must fail on its first and only connection.
TEST(RpcCall, BrokenBodiesFailWithoutRetry) {
  struct Case {
    const char* name;
    std::string reply;  // head and body as sent; the connection then closes
    std::string message;
  };
  const std::vector<Case> cases = {
      {"close-delimited, cut short", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{\"result\":[1,",
       "io: Failed to read JSON: EOF while parsing a value at line 1 column 13"},
      {"fewer bytes than Content-Length",
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"result\":", "io: Failed to read JSON: "},
      {"chunked, cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\n{\"result\":\r\n",
       "io: Failed to read JSON: "},
  };
  for (const auto& c : cases) {
    RawServer server(
        [&](int fd, const std::string&, const std::atomic<bool>&) { RawServer::send_all(fd, c.reply); });
    auto r = rpc_call(server.url(), "status", json::Object{}, kPatient);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_THAT(r.error().msg, StartsWith(c.message)) << c.name;
    EXPECT_THAT(r.error().msg, HasSubstr(" at line 1 column ")) << c.name;
    // A body whose reading has begun is never retried, whatever its framing.
    EXPECT_EQ(server.connections(), 1) << c.name;
  }
}

// A status line of 200,000 characters fails before any body is read, so it counts as a failed
// attempt, is retried, and is reported as a Bad Status.
TEST(RpcCall, OverLongStatusLineIsRetriedThenReportedAsABadStatus) {
  RawServer server([](int fd, const std::string&, const std::atomic<bool>&) {
    RawServer::send_all(fd, "HTTP/1.1 200 " + std::string(200'000, 'O') + "\r\n\r\n{}");
  });
  auto r = rpc_call(server.url(), "status", json::Object{}, kPatient);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().msg, "node: " + server.url("/rpc") + ": Bad Status: status line too long");
  EXPECT_EQ(server.connections(), 2);
}

// The server sends nothing at all. The time-out happens before a body, so the call retries and
// reports the second time-out, at about twice kStall's limit.
TEST(RpcCall, StalledReplyIsRetriedThenReported) {
  RawServer server(
      [](int fd, const std::string&, const std::atomic<bool>& stop) { RawServer::stall(fd, stop); });
  auto r = rpc_call(server.url(), "status", json::Object{}, kStall);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().msg, "node: " + server.url("/rpc") + ": Network Error: timed out reading response");
  EXPECT_EQ(server.connections(), 2);
}

// Headers and part of the body arrive before the stall, so the time-out falls inside the body:
// there is no retry, and the error carries a JSON position.
TEST(RpcCall, StalledBodyTimesOutWithoutRetry) {
  RawServer server([](int fd, const std::string&, const std::atomic<bool>& stop) {
    RawServer::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"result\":");
    RawServer::stall(fd, stop);
  });
  auto r = rpc_call(server.url(), "status", json::Object{}, kStall);
  ASSERT_FALSE(r.ok());
  // The text "{\"result\":" is 10 characters long, so reading stops at column 10.
  EXPECT_EQ(r.error().msg, "io: timed out reading response at line 1 column 10");
  EXPECT_EQ(server.connections(), 1);

  // Nothing of the value yet: no position.
  RawServer silent([](int fd, const std::string&, const std::atomic<bool>& stop) {
    RawServer::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n  ");
    RawServer::stall(fd, stop);
  });
  auto r2 = rpc_call(silent.url(), "status", json::Object{}, kStall);
  ASSERT_FALSE(r2.ok());
  // Only blanks arrived, so there is no value to place and the message has no position.
  EXPECT_EQ(r2.error().msg, "io: timed out reading response");
}

// Started ahead of its reading, a page request keeps the call's rules: the "/rpc" attempt after
// a failure before the body, none after a body that is not JSON, and the time limit.
TEST(StartedScanFeed, KeepsTheRulesOfACall) {
  // With "blocks" at 0 and "scanned_to" at 7, the page parses as complete, and finish reports 7.
  const std::string page = R"({"result":{"blocks":0,"scanned_to":7}})";
  ScriptedServer retried([&](const httplib::Request& req, httplib::Response& res) {
    res.status = req.path == "/rpc" ? 200 : 404;
    res.set_content(page, "application/json");
  });
  const wallet::Wallet w = scanning_wallet();
  wallet::PageScan scan(w);
  // The feed is built with from = 5 and then finished against the scan. With no limit given, the
  // request asks for 256 blocks, as the envelope checked below shows.
  auto r = PendingScanFeed(retried.url("/"), 5, kPatient).finish(scan);
  // A failed finish carries its error in .error and offers fewer_blocks_may_help(), so callers can
  // tell whether a smaller page would be worth asking for.
  ASSERT_TRUE(r.ok()) << r.error().error.msg;
  EXPECT_EQ(r->scanned_to, 7u);
  ASSERT_EQ(retried.seen().size(), 2u);
  EXPECT_EQ(retried.seen()[1].path, "/rpc");
  EXPECT_EQ(retried.seen()[1].body, R"({"id":1,"method":"scan_feed","params":{"from":5,"limit":256}})");

  auto html = answering(200, "<html></html>", "text/html");
  auto r2 = PendingScanFeed(html.url(), 5, kPatient).finish(scan);
  ASSERT_FALSE(r2.ok());
  EXPECT_EQ(r2.error().error.msg, "io: Failed to read JSON: expected value at line 1 column 1");
  // A body that is not JSON gives no reason to ask for fewer blocks.
  EXPECT_FALSE(r2.error().fewer_blocks_may_help());
  EXPECT_EQ(html.seen().size(), 1u);

  // A node that never answers: each attempt waits out its own limit, and a time-out before the
  // body is no reason to ask for fewer blocks.
  RawServer stalled(
      [](int fd, const std::string&, const std::atomic<bool>& stop) { RawServer::stall(fd, stop); });
  PendingScanFeed slow(stalled.url(), 5, kStall);
  // finish is called on an rvalue, so a named feed has to be moved into it.
  auto r3 = std::move(slow).finish(scan);
  ASSERT_FALSE(r3.ok());
  EXPECT_EQ(r3.error().error.msg,
            "node: " + stalled.url("/rpc") + ": Network Error: timed out reading response");
  EXPECT_FALSE(r3.error().fewer_blocks_may_help());
  EXPECT_EQ(stalled.connections(), 2);
}

// A page request given a wait budget has both its attempts wait on the node no longer than that
// together: the "/rpc" attempt gets what the first left, and none when the first left nothing.
TEST(StartedScanFeed, ItsAttemptsShareOneWaitBudget) {
  RawServer stalled(
      [](int fd, const std::string&, const std::atomic<bool>& stop) { RawServer::stall(fd, stop); });
  const wallet::Wallet w = scanning_wallet();
  const auto limit = kStall.time_limit;
  struct Case {
    std::chrono::nanoseconds budget;
    int attempts;
    std::string failed_url;
  };
  // kStall's limit is 400 ms. A budget of 400 ms is used up by the first attempt, so no "/rpc"
  // connection is made and the error names "/". A budget of 600 ms leaves 200 ms for a second
  // attempt, which then fails at "/rpc".
  const Case cases[] = {
      {limit, 1, stalled.url("/")},
      {limit + limit / 2, 2, stalled.url("/rpc")},
  };
  // A running total, so each case counts only the connections it opened on the shared server.
  int connections = 0;
  for (const Case& c : cases) {
    wallet::PageScan scan(w);
    auto r = PendingScanFeed(stalled.url(), 5, kStall, SCAN_FEED_LIMIT, c.budget).finish(scan);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().error.msg, "node: " + c.failed_url + ": Network Error: timed out reading response");
    EXPECT_EQ(stalled.connections() - connections, c.attempts);
    connections = stalled.connections();
    // Every attempt waited out what it was given, and the failure counts all of it.
    EXPECT_GE(r.error().time_waited, c.budget - std::chrono::milliseconds(1));
  }
}

// read_status_tip takes "tip_height" when it is a non-negative integer that fits std::uint64_t.
// Otherwise it takes "blocks" minus one, and zero or unusable values give 0. For example,
// {"tip_height":5.0,"blocks":10} rejects the float and returns 10 - 1 = 9.
TEST(NodeMethods, StatusTip) {
  struct Case {
    const char* result;
    std::uint64_t tip;
  };
  // 18446744073709551615 is the largest std::uint64_t and is kept; one more than that does not
  // fit, so it falls back to 0.
  const std::vector<Case> cases = {
      {R"({"tip_height":500})", 500},
      {R"({"blocks":501})", 500},
      {R"({"blocks":0})", 0},
      {R"({"tip_height":5.0,"blocks":10})", 9},
      {R"({"tip_height":-3})", 0},
      {R"({"tip_height":"7","blocks":"8"})", 0},
      {R"({"tip_height":18446744073709551616})", 0},
      {R"({"tip_height":18446744073709551615})", 18446744073709551615u},
      {R"({})", 0},
      {"[500]", 0},
      {"null", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(read_status_tip(parsed(c.result)), c.tip) << c.result;
}

// A full entry fills every field; the unknown "extra" member is ignored.
TEST(NodeMethods, ScanEntries) {
  const std::string full =
      R"({"height":12,"timestamp":1700000000,"commit":"c0","ephemeral_pk":"e0","output_pk":"o0",)"
      R"("view_tag":7,"payload":"p0","coinbase":true,"extra":[1]})";
  auto entry = read_scan_entry(parsed(full));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->height, 12u);
  EXPECT_EQ(entry->timestamp, 1700000000u);
  EXPECT_EQ(entry->commit, "c0");
  EXPECT_EQ(entry->ephemeral_pk, "e0");
  EXPECT_EQ(entry->output_pk, "o0");
  EXPECT_EQ(entry->view_tag, 7);
  EXPECT_EQ(entry->payload, "p0");
  EXPECT_TRUE(entry->coinbase);

  // Each case changes one member of the entry above.
  struct Case {
    const char* member;
    const char* value;  // nullptr: member removed
    bool kept;
  };
  // height must be a non-negative integer. commit, ephemeral_pk, output_pk and payload must be
  // strings, and view_tag must be an integer. timestamp and coinbase may be missing or of the
  // wrong type and the entry is still kept.
  const std::vector<Case> cases = {
      {"height", nullptr, false},  {"height", R"("12")", false},    {"height", "12.0", false},
      {"height", "-1", false},     {"timestamp", nullptr, true},    {"timestamp", "1.5", true},
      {"commit", nullptr, false},  {"commit", "12", false},         {"ephemeral_pk", "null", false},
      {"output_pk", "[]", false},  {"view_tag", nullptr, false},    {"view_tag", R"("7")", false},
      {"view_tag", "300", true},   {"payload", nullptr, false},     {"payload", "{}", false},
      {"coinbase", nullptr, true}, {"coinbase", R"("true")", true}, {"coinbase", "1", true},
  };
  for (const auto& c : cases) {
    json::Value v = parsed(full);
    if (c.value == nullptr) {
      // Removing the member tests the missing case; otherwise the member is replaced by the parsed
      // value.
      v.as_object()->erase(c.member);
    } else {
      (*v.as_object())[c.member] = parsed(c.value);
    }
    auto e = read_scan_entry(v);
    EXPECT_EQ(e.has_value(), c.kept) << c.member << "=" << (c.value ? c.value : "<missing>");
  }
  auto defaults = [&](const char* member) {
    json::Value v = parsed(full);
    v.as_object()->erase(member);
    return *read_scan_entry(std::move(v));
  };
  // A missing timestamp reads as 0, and a missing coinbase reads as false.
  EXPECT_EQ(defaults("timestamp").timestamp, 0u);
  EXPECT_FALSE(defaults("coinbase").coinbase);
  json::Value wide = parsed(full);
  (*wide.as_object())["view_tag"] = 300;
  // view_tag keeps only its low byte: 300 - 256 = 44.
  EXPECT_EQ(read_scan_entry(wide)->view_tag, 44);

  // Anything other than an object yields no entry.
  for (const char* not_object : {"[]", "\"x\"", "3", "null"}) {
    EXPECT_FALSE(read_scan_entry(parsed(not_object))) << not_object;
  }
}

// The 45 passed to read_scan_page is the height used for "scanned_to" when the reply gives no
// usable one. Array elements that are not valid entries, or not objects, are dropped while the
// order of the rest is kept.
TEST(NodeMethods, ScanPage) {
  const std::string s1(64, 'a'), s2(64, 'b'), s3(64, 'c');
  auto page = read_scan_page(parsed(R"({"scanned_to":300,"blocks":4,"outputs":[
      {"height":1,"commit":"a","ephemeral_pk":"b","output_pk":"c","view_tag":1,"payload":"d"},
      {"height":"2"},
      7,
      {"height":3,"commit":"a3","ephemeral_pk":"b","output_pk":"c","view_tag":1,"payload":"d"}],
      "spent":[")" + s1 + R"(",5,null,")" +
                                    s2 + R"(",{"x":")" + s3 + R"("},[")" + s3 + R"("]]})"),
                             45);
  EXPECT_EQ(page.scanned_to, 300u);
  // "blocks" is 4, above zero, so this page is not the last.
  EXPECT_FALSE(page.last);
  ASSERT_EQ(page.entries.size(), 2u);
  EXPECT_EQ(page.entries[0].height, 1u);
  EXPECT_EQ(page.entries[1].commit, "a3");
  // Only "spent" strings of exactly 64 characters are kept. Numbers, null and texts nested in
  // objects or arrays are skipped.
  EXPECT_EQ(page.spent, (std::vector<std::string>{s1, s2}));

  // A spent text of any other length names no commitment: the wallet would skip it anyway.
  auto spent = read_scan_page(parsed(R"({"spent":["", "s1", ")" + s1 + R"(x", ")" + s2 + R"("]})"), 45).spent;
  EXPECT_EQ(spent, (std::vector<std::string>{s2}));

  struct Case {
    const char* result;
    std::uint64_t scanned_to;
    bool last;
  };
  // A missing, zero or non-integer "blocks" marks the page as the last. A missing, negative or
  // string "scanned_to" falls back to 45. "outputs" or "spent" that are not arrays contribute
  // nothing.
  const std::vector<Case> cases = {
      {R"({})", 45, true},
      {R"({"blocks":0,"scanned_to":50})", 50, true},
      {R"({"blocks":3})", 45, false},
      {R"({"blocks":3.0,"scanned_to":-1})", 45, true},
      {R"({"blocks":"3","scanned_to":"60"})", 45, true},
      {R"({"blocks":1,"outputs":{"height":1},"spent":"s"})", 45, false},
  };
  for (const auto& c : cases) {
    auto p = read_scan_page(parsed(c.result), 45);
    EXPECT_EQ(p.scanned_to, c.scanned_to) << c.result;
    EXPECT_EQ(p.last, c.last) << c.result;
    EXPECT_TRUE(p.entries.empty()) << c.result;
    EXPECT_TRUE(p.spent.empty()) << c.result;
  }
}

// "txid" is returned only when it is a string; every other shape gives an empty string.
TEST(NodeMethods, SubmitTxid) {
  EXPECT_EQ(read_submit_txid(parsed(R"({"txid":"ab12"})")), "ab12");
  EXPECT_EQ(read_submit_txid(parsed(R"({"txid":12})")), "");
  EXPECT_EQ(read_submit_txid(parsed(R"("ab12")")), "");
  EXPECT_EQ(read_submit_txid(parsed(R"({})")), "");
}

// Each of the 32 bytes is set to v, so a field placed in the wrong spot shows up in the expected
// JSON.
types::Bytes32 filled(std::uint8_t v) {
  types::Bytes32 b;
  b.fill(v);
  return b;
}

// Builds the JSON array of n copies of v, which is the form transaction_json uses for byte fields.
std::string numbers(std::uint8_t v, std::size_t n = 32) {
  std::string s = "[";
  for (std::size_t i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(v);
  return s + "]";
}

// Each field gets its own fill value. The second output reuses the first, changing only features
// and emptying payload, so only those two values may differ between the outputs.
ledger::Transaction sample_tx() {
  ledger::Transaction tx;
  tx.version = 2;
  tx.inputs.push_back({filled(1), {filled(2), filled(3)}});
  crypto::Output out;
  out.features = crypto::Features::Plain;
  out.commit = filled(10);
  out.range_proof = {255, 0, 7};
  out.ephemeral_pk = filled(11);
  out.output_pk = filled(12);
  out.view_tag = 200;
  out.payload = {9, 8};
  out.sender_sig = {filled(13), filled(14)};
  tx.outputs.push_back(out);
  out.features = crypto::Features::Coinbase;
  out.payload = {};
  tx.outputs.push_back(out);
  crypto::TxKernel k;
  k.feature = crypto::Features::Plain;
  k.fee_motes = 100000;
  k.reward_motes = 0;
  k.lock_height = 77;
  k.excess = filled(20);
  k.excess_sig = {filled(21), filled(22)};
  tx.kernels.push_back(k);
  return tx;
}

// transaction_json writes keys sorted at every level and byte fields as number arrays. It writes
// features as lower-case names, and signatures as objects with "r" and "s". An input's two-part
// member is written under "sig".
TEST(TransactionJson, ExactForm) {
  const std::string sig_in = R"({"r":)" + numbers(2) + R"(,"s":)" + numbers(3) + "}";
  const std::string sig_out = R"({"r":)" + numbers(13) + R"(,"s":)" + numbers(14) + "}";
  auto output = [&](const char* features, const std::string& payload) {
    return R"({"commit":)" + numbers(10) + R"(,"ephemeral_pk":)" + numbers(11) + R"(,"features":")" +
           features + R"(","output_pk":)" + numbers(12) + R"(,"payload":)" + payload +
           R"(,"range_proof":[255,0,7],"sender_sig":)" + sig_out + R"(,"view_tag":200})";
  };
  const std::string expected =
      R"({"inputs":[{"commit":)" + numbers(1) + R"(,"sig":)" + sig_in + R"(}],"kernels":[{"excess":)" +
      numbers(20) + R"(,"excess_sig":{"r":)" + numbers(21) + R"(,"s":)" + numbers(22) +
      R"(},"feature":"plain","fee_motes":100000,"lock_height":77,"reward_motes":0}],"outputs":[)" +
      output("plain", "[9,8]") + "," + output("coinbase", "[]") + R"(],"version":2})";
  EXPECT_EQ(json::write(transaction_json(sample_tx())), expected);

  auto coinbase = sample_tx();
  // The kernel's feature is named the same way as an output's.
  coinbase.kernels[0].feature = crypto::Features::Coinbase;
  EXPECT_THAT(json::write(transaction_json(coinbase)), HasSubstr(R"("feature":"coinbase")"));
}

TEST(NodeMethods, RequestsOnTheWire) {
  // A single server serves all three methods, choosing its reply by the method name found in the
  // request body.
  ScriptedServer server([](const httplib::Request& req, httplib::Response& res) {
    if (req.body.find("scan_feed") != std::string::npos) {
      res.set_content(R"({"result":{"scanned_to":255,"blocks":9,"outputs":[],"spent":[]}})",
                      "application/json");
    } else if (req.body.find("submit_tx") != std::string::npos) {
      res.set_content(R"({"result":{"txid":"beef"}})", "application/json");
    } else {
      res.set_content(R"({"result":{"tip_height":1234}})", "application/json");
    }
  });
  auto tip = rpc_status(server.url());
  ASSERT_TRUE(tip.ok());
  EXPECT_EQ(*tip, 1234u);
  const wallet::Wallet w = scanning_wallet();
  wallet::PageScan scan(w);
  auto page = rpc_scan_feed(server.url(), 0, scan);
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(page->scanned_to, 255u);
  // "blocks" is 9, so this page is not the last.
  EXPECT_FALSE(page->last);
  auto txid = rpc_submit_tx(server.url(), sample_tx());
  ASSERT_TRUE(txid.ok());
  EXPECT_EQ(*txid, "beef");

  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].body, R"({"id":1,"method":"status","params":{}})");
  EXPECT_EQ(seen[1].body, R"({"id":1,"method":"scan_feed","params":{"from":0,"limit":256}})");
  // submit_tx sends the transaction under "tx", exactly as transaction_json writes it.
  EXPECT_EQ(seen[2].body, R"({"id":1,"method":"submit_tx","params":{"tx":)" +
                              json::write(transaction_json(sample_tx())) + "}}");
}

// An error text from the node reaches the caller unchanged, with neither the "node:" nor the "io:"
// prefix.
TEST(NodeMethods, NodeErrorTextPassesUnchanged) {
  auto server = answering(200, R"({"error":"transaction does not balance"})");
  auto r = rpc_submit_tx(server.url(), sample_tx());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().msg, "transaction does not balance");
}

std::string repeated(const std::string& s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// The node's error text reaches the caller whole up to 4,096 characters, whatever their width;
// a longer one is cut there and ends with "…".
TEST(NodeReplies, ErrorTextsAreCutAt4096Characters) {
  // Characters of two and four bytes test that the cut counts characters rather than bytes; more
  // is the ending that the test comment names.
  const std::string e = "\xc3\xa9", smile = "\xf0\x9f\x98\x80", more = "\xe2\x80\xa6";
  const std::string a4095(4095, 'a');
  struct Case {
    std::string text;
    std::string shown;
  };
  // The limit counts characters. 4,096 two-byte characters, which is 8,192 bytes, pass whole. In
  // the last case the 4,096th character spans two bytes and is kept whole before the ending.
  const std::vector<Case> cases = {
      {"", ""},
      {"node busy", "node busy"},
      {a4095 + "b", a4095 + "b"},
      {a4095 + "bc", a4095 + "b" + more},
      {repeated(e, 4096), repeated(e, 4096)},
      {repeated(e, 4097), repeated(e, 4096) + more},
      {repeated(smile, 4096), repeated(smile, 4096)},
      {repeated(smile, 4097), repeated(smile, 4096) + more},
      {repeated(smile, 9000), repeated(smile, 4096) + more},
      {a4095 + e + "x", a4095 + e + more},
  };
  const wallet::Wallet w = scanning_wallet();
  for (const auto& c : cases) {
    // node_error_text is checked directly and through both streaming readers. Pieces of 7 bytes
    // split multi-byte characters across reads.
    EXPECT_EQ(node_error_text(c.text), c.shown) << c.text.size();
    const std::string body = R"({"result":{},"error":")" + c.text + R"("})";
    PiecesSource submitted(body, 1000), paged(body, 7);
    EXPECT_EQ(read_submit_reply(submitted).error().msg, c.shown) << c.text.size();
    wallet::PageScan scan(w);
    EXPECT_EQ(read_scan_feed_reply(paged, 0, scan).error().msg, c.shown) << c.text.size();
  }
  // rpc_call cuts a node's error text the same way.
  auto server = answering(200, R"({"error":")" + a4095 + "bc\"}");
  EXPECT_EQ(rpc_call(server.url(), "status", json::Object{}, kPatient).error().msg, a4095 + "b" + more);
}

// An entry text longer than any of use is held one character past that length: too long to
// decode, so the entry is never the wallet's, while it still counts for the page's height.
TEST(NodeReplies, OverLongEntryTextsAreNeverTheWallets) {
  const wallet::Wallet w = scanning_wallet();
  // The wallet's own entry, with value 7 at height 3.
  const std::string own = testing::scan_entry(w.address_string(), 7, 3, false);
  // Skipping `"member":"`, which is the member's length plus 4 characters (10 for "commit"),
  // reaches the start of the value. The next quote ends the value, and the zeros are inserted just
  // before it.
  auto lengthened = [&](const std::string& member, std::size_t extra, std::uint64_t height) {
    std::string entry = testing::scan_entry(w.address_string(), 8, height, false);
    const std::size_t at = entry.find('"', entry.find("\"" + member + "\":\"") + member.size() + 4);
    return entry.insert(at, std::string(extra, '0'));
  };
  // After the own entry come five entries, each with one text too long, at heights 9, 11, 12, 5
  // and 5. The 65-character spent text names no commitment.
  const std::string body = R"({"result":{"outputs":[)" + own + "," + lengthened("payload", 2, 9) + "," +
                           lengthened("payload", 100'000, 11) + "," + lengthened("commit", 2, 12) + "," +
                           lengthened("ephemeral_pk", 1, 5) + "," + lengthened("output_pk", 2, 5) +
                           R"(],"spent":[")" + std::string(65, 'a') + R"("]}})";

  PiecesSource scanned_body(body, 4096);
  wallet::PageScan scan(w);
  auto scanned = read_scan_feed_reply(scanned_body, 0, scan);
  ASSERT_TRUE(scanned.ok()) << scanned.error().msg;
  // Only the untouched entry is a hit, yet all six count toward the page. The highest height among
  // them, 12 from the lengthened commit, becomes latest_height.
  ASSERT_EQ(scanned->scanned.hits.size(), 1u);
  EXPECT_EQ(scanned->scanned.hits[0].output.value, 7u);
  EXPECT_EQ(scanned->scanned.entries, 6u);
  EXPECT_EQ(scanned->scanned.latest_height, 12u);
  EXPECT_TRUE(scanned->scanned.spent.empty());

  PiecesSource kept_body(body, 4096);
  // Without a PageScan, the reader returns the entries themselves, which lets the held text
  // lengths be checked.
  auto kept = read_scan_feed_reply(kept_body, 0);
  ASSERT_TRUE(kept.ok());
  ASSERT_EQ(kept->entries.size(), 6u);
  EXPECT_EQ(kept->entries[0].payload.size(), PAYLOAD_TEXT_LENGTH);
  EXPECT_EQ(kept->entries[1].payload.size(), PAYLOAD_TEXT_LENGTH + 1);
  // A payload 100,000 characters too long is held at the same one-past length as one that is 2
  // characters too long.
  EXPECT_EQ(kept->entries[2].payload.size(), PAYLOAD_TEXT_LENGTH + 1);
  EXPECT_EQ(kept->entries[3].commit.size(), KEY_TEXT_LENGTH + 1);
  EXPECT_EQ(kept->entries[4].ephemeral_pk.size(), KEY_TEXT_LENGTH + 1);
  EXPECT_EQ(kept->entries[5].output_pk.size(), KEY_TEXT_LENGTH + 1);
  EXPECT_TRUE(kept->spent.empty());
  // The same from a tree of the reply.
  EXPECT_EQ(read_scan_page(*parsed(body).get("result"), 0).entries[2].payload.size(),
            PAYLOAD_TEXT_LENGTH + 1);
}

// One value of 16 MiB in a page costs the client less than a megabyte, whatever member holds it:
// the reply is read, and what is read of it stays the same.
TEST(NodeReplies, HugeValuesInAPageAreNotHeld) {
  if (testing::kSanitized) GTEST_SKIP() << "the sanitizers' allocator is not the one measured";
  // 16 MiB of one repeated byte is placed between each case's head and tail.
  const std::uint64_t n = 16u << 20;
  const std::string key(64, 'c');
  struct Case {
    std::string head;
    char byte;
    std::string tail;
    std::string error;          // empty: read
    std::uint64_t entries = 0;  // counted for the page
  };
  // The long run sits in turn in a spent text, an entry payload, an unknown member's value, a
  // member name, a number and an error text. The head of the number case is 20 characters, so the
  // out-of-range error falls on the last digit, at column 20 + n.
  const std::vector<Case> cases = {
      {R"({"result":{"spent":[")", 'a', R"("]}})", ""},
      {R"({"result":{"outputs":[{"height":9,"commit":")" + key + R"(","ephemeral_pk":")" + key +
           R"(","output_pk":")" + key + R"(","view_tag":1,"payload":")",
       'a', R"("}]}})", "", 1},
      {R"({"result":{"note":")", 'a', R"("}})", ""},
      {R"({"result":{")", 'a', R"(":1}})", ""},
      {R"({"result":{"blocks":)", '1', "}}",
       "io: Failed to read JSON: number out of range at line 1 column " + std::to_string(20 + n)},
      {R"({"error":")", 'a', R"("})", std::string(4096, 'a') + "\xe2\x80\xa6"},
  };
  const wallet::Wallet w = scanning_wallet();
  for (const auto& c : cases) {
    // RunSource produces the head, then n copies of the byte, then the tail, without ever holding
    // them as one string.
    testing::RunSource body(c.head, c.byte, n, c.tail);
    wallet::PageScan scan(w);
    auto page = read_scan_feed_reply(body, 0, scan);
    // peak_growth stays under 1 MiB even though the reply holds 16 MiB.
    EXPECT_LT(body.peak_growth(), 1u << 20) << c.head;
    // An empty expected message stands for success, so one comparison covers both outcomes.
    ASSERT_EQ(page.ok() ? "" : page.error().msg, c.error) << c.head;
    if (!page.ok()) continue;
    EXPECT_EQ(page->scanned.entries, c.entries) << c.head;
    // Only the case with an entry counts a height, and that entry's height is 9.
    EXPECT_EQ(page->scanned.latest_height, c.entries != 0 ? 9u : 0u) << c.head;
    EXPECT_TRUE(page->scanned.hits.empty()) << c.head;
    EXPECT_TRUE(page->scanned.spent.empty()) << c.head;
  }
}

// The extra members come after payload, so a repeated key placed there overrides the entry's own
// value.
std::string entry_with_commit(const std::string& commit, const std::string& extra = "") {
  return R"({"height":1,"commit":")" + commit +
         R"(","ephemeral_pk":"e","output_pk":"o","view_tag":1,"payload":"p")" + extra + "}";
}

TEST(NodeReplies, ScanPagesAreReadAsTheyArriveUnderTheResultRules) {
  const std::string e1 = entry_with_commit("c1"), e2 = entry_with_commit("c2");
  struct Case {
    std::string body;
    std::string error;  // empty: the page below
    // The defaults describe an empty final page: scanned_to falls back to the 45 passed in, and no
    // entries are kept.
    std::uint64_t scanned_to = 45;
    bool last = true;
    std::vector<std::string> commits = {};
  };
  // An object "result" overrides the top-level members wherever it appears; a null "result" or an
  // array reply gives an empty page. A non-string "error", when it is the last "error", does not
  // fail the call.
  const std::vector<Case> cases = {
      // Without "result" the reply itself is the page.
      {R"({"scanned_to":5,"blocks":1,"outputs":[)" + e1 + "]}", "", 5, false, {"c1"}},
      {R"({"scanned_to":5,"outputs":[)" + e1 + R"(],"result":{"scanned_to":9,"blocks":1}})", "", 9, false},
      {R"({"result":{"scanned_to":9},"scanned_to":5,"blocks":1,"outputs":[)" + e1 + "]}", "", 9},
      {R"({"outputs":[)" + e1 + R"(],"result":null})", ""},
      {R"([{"scanned_to":9}])", ""},
      // Repeated keys: the last one counts, at every level.
      {R"({"result":{"scanned_to":9},"result":{"scanned_to":10}})", "", 10},
      {R"({"result":{"scanned_to":9,"scanned_to":"x"}})", ""},
      {R"({"result":{"outputs":[)" + e1 + R"(],"outputs":[)" + e2 + "]}}", "", 45, true, {"c2"}},
      {R"({"result":{"outputs":[)" + e1 + R"(],"outputs":{"height":1}}})", ""},
      {R"({"result":{"outputs":[)" + entry_with_commit("c1", R"(,"height":"1")") + "," + e2 + "]}}",
       "",
       45,
       true,
       {"c2"}},
      {R"({"result":{"outputs":[)" + entry_with_commit("c1", R"(,"commit":"c3")") + "]}}",
       "",
       45,
       true,
       {"c3"}},
      // Entries nested anywhere else are not entries.
      {R"({"result":{"outputs":[[)" + e1 + R"(],{"x":)" + e1 + "}]}}", ""},
      // A text "error" fails the call, whatever else the reply holds; the last "error" counts.
      {R"({"error":"node busy","result":{"scanned_to":9}})", "node busy"},
      {R"({"error":"node busy","error":{"code":1},"result":{"scanned_to":9}})", "", 9},
      // The body must be whole JSON before anything in it counts.
      {R"({"error":"node busy",)", "io: Failed to read JSON: EOF while parsing a value at line 1 column 21"},
  };
  // Scanned as it arrives, a reply keeps the same rules: the same failure, or the same page.
  const wallet::Wallet w = scanning_wallet();
  // A piece size of 1 splits every token, 7 splits them at odd places, and 1 MiB takes each body
  // in one read.
  for (std::size_t step : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
    for (const auto& c : cases) {
      PiecesSource body(c.body, step), scanned_body(c.body, step);
      auto r = read_scan_feed_reply(body, 45);
      wallet::PageScan scan(w);
      auto scanned = read_scan_feed_reply(scanned_body, 45, scan);
      if (!c.error.empty()) {
        ASSERT_FALSE(r.ok()) << c.body;
        EXPECT_EQ(r.error().msg, c.error) << c.body;
        ASSERT_FALSE(scanned.ok()) << c.body;
        EXPECT_EQ(scanned.error().msg, c.error) << c.body;
        continue;
      }
      ASSERT_TRUE(r.ok()) << c.body << " -> " << r.error().msg;
      EXPECT_EQ(r->scanned_to, c.scanned_to) << c.body;
      EXPECT_EQ(r->last, c.last) << c.body;
      std::vector<std::string> commits;
      for (const auto& e : r->entries) commits.push_back(e.commit);
      EXPECT_EQ(commits, c.commits) << c.body;
      ASSERT_TRUE(scanned.ok()) << c.body << " -> " << scanned.error().msg;
      EXPECT_EQ(scanned->scanned_to, c.scanned_to) << c.body;
      EXPECT_EQ(scanned->last, c.last) << c.body;
      // The scanning reader counts entries instead of returning them, so only their number is
      // compared.
      EXPECT_EQ(scanned->scanned.entries, c.commits.size()) << c.body;
    }
  }
}

// Of a page scanned as it arrives only what is the wallet's is kept, and only what the result
// rules choose: the outputs of the last "outputs" of the result, the spent texts that name a
// commitment.
TEST(NodeReplies, ScannedPagesKeepWhatIsTheWallets) {
  const wallet::Wallet w = scanning_wallet();
  // Two of the wallet's outputs, 7 at height 3 and 8 with memo "two"; the foreign entry belongs to
  // no one.
  const std::string own = testing::scan_entry(w.address_string(), 7, 3, true);
  const std::string own2 = testing::scan_entry(w.address_string(), 8, 4, false, "two");
  const std::string foreign = testing::node_like_entry(1);
  const std::string s1(64, 'a'), s2(64, 'B');
  struct Case {
    std::string body;
    std::vector<std::uint64_t> values;  // of the hits, in page order
    std::vector<types::Bytes32> spent = {};
    std::string error = {};
  };
  types::Bytes32 a, b;
  a.fill(0xaa);
  b.fill(0xbb);
  // Hits come in page order, and the same entry twice gives one hit. Spent texts are read as hex:
  // 64 'a' gives 0xaa and 64 'B' gives 0xbb, while a text starting with "zz" is dropped.
  const std::vector<Case> cases = {
      {R"({"result":{"outputs":[)" + foreign + "," + own2 + "," + foreign + "," + own + "]}}", {8, 7}},
      {R"({"result":{"outputs":[)" + own + "," + own + "]}}", {7}},
      {R"({"result":{"outputs":[)" + own + R"(],"outputs":[)" + own2 + "]}}", {8}},
      {R"({"result":{"outputs":[)" + own + R"(],"outputs":null}})", {}},
      {R"({"outputs":[)" + own + "]}", {7}},
      {R"({"outputs":[)" + own + R"(],"result":{}})", {}},
      {R"({"result":{"spent":[")" + s1 + R"(","zz)" + s1.substr(2) + R"(",")" + s2 + R"("]}})", {}, {a, b}},
      {R"({"result":{"spent":[")" + s1 + R"("],"spent":[]}})", {}},
      {R"({"result":{"outputs":[)" + own + R"(],"spent":[")" + s1 + R"("]},"error":"node busy"})",
       {},
       {},
       "node busy"},
      {R"({"result":{"outputs":[)" + own + R"(]}}x)", {}, {}, "trailing characters"},
      {R"({"result":{"outputs":[)" + own + R"(]})", {}, {}, "EOF while parsing an object"},
  };
  for (const auto& c : cases) {
    PiecesSource body(c.body, 100);
    wallet::PageScan scan(w);
    auto r = read_scan_feed_reply(body, 0, scan);
    if (!c.error.empty()) {
      ASSERT_FALSE(r.ok()) << c.body;
      auto whole = json::parse(c.body);
      EXPECT_EQ(r.error().msg,
                whole.ok() ? c.error : "io: Failed to read JSON: " + whole.error().to_string());
      EXPECT_THAT(r.error().msg, HasSubstr(c.error));
      continue;
    }
    ASSERT_TRUE(r.ok()) << c.body << " -> " << r.error().msg;
    std::vector<std::uint64_t> values;
    for (const auto& hit : r->scanned.hits) values.push_back(hit.output.value);
    EXPECT_EQ(values, c.values) << c.body;
    EXPECT_EQ(r->scanned.spent, c.spent) << c.body;
  }
}

// The status and submit readers follow the same result rules as scan pages. A string "tip_height"
// falls back to "blocks" 3 - 1 = 2, a non-string "txid" gives an empty string, and a null last
// "txid" wins over the first one.
TEST(NodeReplies, StatusAndSubmissionAreReadAsTheyArrive) {
  struct Case {
    std::string body;
    std::uint64_t tip;
    std::string txid;
  };
  const std::vector<Case> cases = {
      {R"({"tip_height":7,"txid":"cd"})", 7, "cd"},
      {R"({"result":{"tip_height":5,"txid":"ab"},"tip_height":7,"txid":"cd"})", 5, "ab"},
      {R"({"result":{"tip_height":"5","blocks":3,"txid":7}})", 2, ""},
      {R"({"result":"ab"})", 0, ""},
      {R"({"result":{"txid":"ab","txid":null}})", 0, ""},
  };
  for (const auto& c : cases) {
    PiecesSource status_body(c.body, 3);
    auto tip = read_status_reply(status_body);
    ASSERT_TRUE(tip.ok()) << c.body;
    EXPECT_EQ(*tip, c.tip) << c.body;
    PiecesSource submit_body(c.body, 3);
    auto txid = read_submit_reply(submit_body);
    ASSERT_TRUE(txid.ok()) << c.body;
    EXPECT_EQ(*txid, c.txid) << c.body;
  }
  PiecesSource refused(R"({"error":"transaction does not balance"})", 3);
  EXPECT_EQ(read_submit_reply(refused).error().msg, "transaction does not balance");
}

// 67108864 bytes is 64 MiB, the cap for ordinary replies; 268435456 bytes is 256 MiB, the cap for
// scan pages.
TEST(NodeReplies, BodiesPastTheCapFailWithoutReadingOn) {
  const std::string too_large = "io: Failed to read JSON: reply body larger than 67108864 bytes";
  const std::string page_too_large = "io: Failed to read JSON: reply body larger than 268435456 bytes";
  ASSERT_EQ(http::MAX_BODY_BYTES, 67108864u);
  ASSERT_EQ(SCAN_FEED_MAX_BODY_BYTES, 268435456u);
  const wallet::Wallet w = scanning_wallet();

  // Announced: refused before a byte of it is read, and never retried.
  auto announcing = [](std::uint64_t length) {
    // The server announces the length, sends the start of a body and then stalls. Only a refusal
    // before reading can end the call early, since kPatient waits 20 seconds.
    return std::make_unique<RawServer>([length](int fd, const std::string&, const std::atomic<bool>& stop) {
      RawServer::send_all(
          fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n{\"result\":");
      RawServer::stall(fd, stop);
    });
  };
  auto announced = announcing(http::MAX_BODY_BYTES + 1);
  auto r = rpc_call(announced->url(), "status", json::Object{}, kPatient);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().msg, too_large);
  EXPECT_EQ(announced->connections(), 1);
  auto announced_page = announcing(SCAN_FEED_MAX_BODY_BYTES + 1);
  wallet::PageScan scan(w);
  auto p = rpc_scan_feed(announced_page->url(), 0, scan, kPatient);
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error().msg, page_too_large);
  EXPECT_EQ(announced_page->connections(), 1);

  // Not announced: read up to the cap, then refused where reading stopped. A page may be longer
  // than any other reply.
  StreamingNode unannounced(testing::blank_padded(http::MAX_BODY_BYTES + 1), false);
  ASSERT_EQ(unannounced.body_size(), http::MAX_BODY_BYTES + 1);
  auto r2 = rpc_call(unannounced.url(), "status", json::Object{}, kPatient);
  ASSERT_FALSE(r2.ok());
  EXPECT_THAT(r2.error().msg, StartsWith(too_large + " at line 1 column "));
  wallet::PageScan scan2(w);
  auto p2 = rpc_scan_feed(unannounced.url(), 0, scan2, kPatient);
  // The same body is within the page cap; its blanks and empty result read as a final page.
  ASSERT_TRUE(p2.ok()) << p2.error().msg;
  EXPECT_TRUE(p2->last);

  // A body of exactly the cap is read.
  StreamingNode at_cap(testing::blank_padded(http::MAX_BODY_BYTES), false);
  ASSERT_EQ(at_cap.body_size(), http::MAX_BODY_BYTES);
  auto r3 = rpc_call(at_cap.url(), "status", json::Object{}, kPatient);
  ASSERT_TRUE(r3.ok()) << r3.error().msg;
}

// Replies many times larger than what the client buffers arrive whole, however they are framed:
// every entry is scanned, and the wallet's own output at the very end is found.
TEST(NodeReplies, LargeRepliesArriveWhole) {
  const wallet::Wallet w = scanning_wallet();
  // 12,000 entries; only the last one is the wallet's.
  const std::size_t count = 12'000;  // about 6 MB
  const std::string own = testing::scan_entry(w.address_string(), 4242, 9999, false, "last");
  const auto body = testing::scan_page_reply(
      count, [&](std::size_t i) { return i + 1 < count ? testing::node_like_entry(i) : own; });
  // The whole text is built once, for the chunked server only; the streaming nodes send it piece
  // by piece.
  std::string text = body.head;
  for (std::size_t i = 0; i < body.count; ++i) text += body.unit(i);
  text += body.tail;

  StreamingNode with_length(body);
  StreamingNode until_close(body, false);
  ScriptedServer chunked([&](const httplib::Request&, httplib::Response& res) {
    // Each call writes up to 100,000 bytes from offset and calls done once the end is reached.
    res.set_chunked_content_provider("application/json", [&](std::size_t offset, httplib::DataSink& sink) {
      const std::size_t n = std::min<std::size_t>(100'000, text.size() - offset);
      sink.write(text.data() + offset, n);
      if (offset + n == text.size()) sink.done();
      return true;
    });
  });
  // Three framings are tried: announced length, end at close, and chunked. Each must deliver every
  // entry and the final hit.
  for (const std::string& url : {with_length.url(), until_close.url(), chunked.url()}) {
    wallet::PageScan scan(w);
    auto page = rpc_scan_feed(url, 0, scan, kPatient);
    ASSERT_TRUE(page.ok()) << url << ": " << page.error().msg;
    EXPECT_EQ(page->scanned_to, 255u);
    const wallet::ScannedPage& scanned = page->scanned;
    EXPECT_EQ(scanned.entries, count) << url;
    EXPECT_EQ(scanned.latest_height, 9999u);
    ASSERT_EQ(scanned.hits.size(), 1u) << url;
    EXPECT_EQ(scanned.hits[0].output.value, 4242u);
    EXPECT_EQ(scanned.hits[0].output.memo, "last");
    EXPECT_EQ(scanned.hits[0].height, 9999u);
  }
}

// Each reply is read by the client in a child process whose whole peak resident set, program
// included, must stay within three times the reply's size and 32 MB; a genuine page, which is
// scanned as it arrives, within 48 MB, less than the page itself.
TEST(NodeReplies, HostileRepliesCostLittleMoreThanTheirSize) {
  if (testing::kSanitized) GTEST_SKIP() << "the sanitizers' own bookkeeping outweighs what is measured";
  // Each hostile body is generated at 16 MiB.
  const std::uint64_t size = 16u << 20;
  const auto smallest = testing::smallest_entries(size);
  const std::size_t node_like_count = 28'000;
  const std::size_t genuine_count = 127'500;
  struct Case {
    const char* name;
    testing::GeneratedBody body;
    std::size_t entries;
    std::uint64_t bound = 0;  // 0: reply_memory_bound
  };
  // The hostile cases are a flat array of zeros, empty spent texts, the smallest possible entries
  // and node-like entries. The genuine page is large enough that the 48 MB bound is below the
  // page's own size.
  const std::vector<Case> cases = {
      {"[0,0,0,…]", testing::zeros_array(size), 0},
      {"spent: [\"\",\"\",…]", testing::empty_spent_texts(size), 0},
      {"outputs: the smallest entries", smallest, smallest.elements},
      {"outputs: entries as nodes send them",
       testing::scan_page_reply(node_like_count, testing::node_like_entry), node_like_count},
      {"a genuine page of 500 outputs a block",
       testing::scan_page_reply(genuine_count, testing::genuine_entry), genuine_count, 48'000'000},
  };
  const wallet::Wallet w = scanning_wallet();
  for (const auto& c : cases) {
    StreamingNode node(c.body);
    // peak_rss_of runs the read in a child process and reports whether it ran, the body's verdict
    // and the peak resident set.
    auto peak = testing::peak_rss_of([&] {
      wallet::PageScan scan(w);
      auto page = rpc_scan_feed(node.url(), 0, scan, kPatient);
      // The read counts only if every entry was scanned and no spent text was kept.
      return page.ok() && page->scanned.entries == c.entries && page->scanned.spent.empty();
    });
    ASSERT_TRUE(peak.ran) << c.name;
    EXPECT_TRUE(peak.ok) << c.name;
    // A zero in the case uses reply_memory_bound of the body's actual size.
    const std::uint64_t bound = c.bound != 0 ? c.bound : testing::reply_memory_bound(node.body_size());
    EXPECT_LE(peak.peak_rss, bound) << c.name << ": " << node.body_size() << " bytes read with a peak of "
                                    << peak.peak_rss;
  }
}

}  // namespace
}  // namespace quillmere::mobile
