#include "quillmere-mobile/http.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "quillmere-mobile/node_client.hpp"
#include "quillmere-mobile/test_hostile_node.hpp"
#include "quillmere-mobile/test_servers.hpp"

namespace quillmere::mobile::http {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::RawServer;
using testing::ScriptedServer;
using ::testing::StartsWith;

// Ordinary replies get a patient limit so a loaded machine cannot fail them; only
// the stall cases use the short one.
const Options kPatient{std::chrono::seconds(20), std::chrono::seconds(20)};
const Options kStall{std::chrono::milliseconds(400), std::chrono::milliseconds(400)};

std::string body_of(Reply& reply) {
  std::string all;
  for (;;) {
    auto chunk = reply.body().next();
    if (!chunk.ok() || chunk->empty()) return all;
    all.append(*chunk);
  }
}

types::Result<Reply, Error> post_to(const std::string& url, const Options& o = kPatient) {
  return post(url, "application/json", "{}", o);
}

// Every path redirects as the table of a test says; "/end" answers 200 with its method.
ScriptedServer redirecting(std::function<std::pair<int, std::string>(const std::string&)> route) {
  return ScriptedServer([route](const httplib::Request& req, httplib::Response& res) {
    auto [status, location] = route(req.path);
    res.status = status;
    if (!location.empty()) res.set_header("Location", location);
    res.set_content(R"({"method":")" + req.method + R"("})", "application/json");
  });
}

TEST(HttpPost, RedirectsAfterAPost) {
  struct Case {
    int status;
    bool followed;
  };
  for (const Case c :
       {Case{301, true}, Case{302, true}, Case{303, true}, Case{307, false}, Case{308, false}}) {
    auto server = redirecting([&](const std::string& path) -> std::pair<int, std::string> {
      if (path == "/") return {c.status, "/end"};
      return {200, ""};
    });
    auto r = post_to(server.url("/"));
    ASSERT_TRUE(r.ok()) << c.status << ": " << r.error().to_string();
    auto seen = server.seen();
    if (c.followed) {
      EXPECT_EQ(r->status(), 200);
      EXPECT_EQ(r->url(), server.url("/end"));
      ASSERT_EQ(seen.size(), 2u);
      EXPECT_EQ(seen[1].method, "GET");
      EXPECT_EQ(seen[1].body, "");
      EXPECT_EQ(body_of(*r), R"({"method":"GET"})");
    } else {
      // After a POST, 307 and 308 are the reply that is read.
      EXPECT_EQ(r->status(), c.status);
      EXPECT_EQ(seen.size(), 1u);
      EXPECT_EQ(body_of(*r), R"({"method":"POST"})");
    }
  }
}

TEST(HttpPost, AGetFollows307And308) {
  auto target = redirecting([](const std::string&) -> std::pair<int, std::string> { return {200, ""}; });
  auto server = redirecting([&](const std::string& path) -> std::pair<int, std::string> {
    if (path == "/") return {303, "/a"};
    if (path == "/a") return {307, "/b"};
    return {308, target.url("/end")};  // absolute, to another server
  });
  auto r = post_to(server.url("/"));
  ASSERT_TRUE(r.ok()) << r.error().to_string();
  EXPECT_EQ(r->url(), target.url("/end"));
  EXPECT_EQ(body_of(*r), R"({"method":"GET"})");
}

TEST(HttpPost, TheFifthRedirectFails) {
  auto hops = [](int n) {
    return redirecting([n](const std::string& path) -> std::pair<int, std::string> {
      int at = path == "/" ? 0 : std::atoi(path.c_str() + 2);
      if (at < n) return {302, "/r" + std::to_string(at + 1)};
      return {200, ""};
    });
  };
  auto four = hops(4);
  auto ok = post_to(four.url("/"));
  ASSERT_TRUE(ok.ok()) << ok.error().to_string();
  EXPECT_EQ(ok->url(), four.url("/r4"));

  auto five = hops(5);
  auto r = post_to(five.url("/"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, ErrorKind::TooManyRedirects);
  EXPECT_EQ(r.error().to_string(), five.url("/r4") + ": Too Many Redirects: reached max redirects (5)");
}

TEST(HttpPost, StatusFailuresNameTheUrls) {
  auto server = redirecting([](const std::string& path) -> std::pair<int, std::string> {
    if (path == "/") return {302, "/gone"};
    if (path == "/gone") return {404, ""};
    return {400, ""};
  });
  auto r = post_to(server.url("/"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().to_string(),
            server.url("/gone") + ": status code 404 (redirected from " + server.url("/") + ")");
  auto r2 = post_to(server.url("/bad"));
  ASSERT_FALSE(r2.ok());
  EXPECT_EQ(r2.error().to_string(), server.url("/bad") + ": status code 400");

  // Statuses below 400 other than followed redirects are replies to read.
  auto plain = redirecting([](const std::string&) -> std::pair<int, std::string> { return {302, ""}; });
  auto r3 = post_to(plain.url("/"));
  ASSERT_TRUE(r3.ok());
  EXPECT_EQ(r3->status(), 302);
}

TEST(HttpPost, MalformedHeads) {
  struct Case {
    std::string reply;
    ErrorKind kind;
  };
  const std::vector<Case> cases = {
      {"HELLO THERE\r\n\r\n", ErrorKind::BadStatus},
      {"HTTP/1.1 2x0 OK\r\n\r\n", ErrorKind::BadStatus},
      {"HTTP/1.1 200 OK\r\nno colon here\r\n\r\n{}", ErrorKind::BadHeader},
      {"HTTP/1.1 200 OK\r\nBad Name: x\r\n\r\n{}", ErrorKind::BadHeader},
      {"HTTP/1.1 200 OK\r\nX: a\x01"
       "b\r\n\r\n{}",
       ErrorKind::BadHeader},
  };
  for (const auto& c : cases) {
    RawServer server(
        [&](int fd, const std::string&, const std::atomic<bool>&) { RawServer::send_all(fd, c.reply); });
    auto r = post_to(server.url("/"));
    ASSERT_FALSE(r.ok()) << c.reply;
    EXPECT_EQ(r.error().kind, c.kind) << c.reply << " -> " << r.error().to_string();
    EXPECT_THAT(r.error().to_string(), StartsWith(server.url("/") + ": " + std::string(kind_text(c.kind))));
  }
}

// Lines longer than the client holds are malformed heads too, not a shortage of memory.
TEST(HttpPost, OverLongHeadLines) {
  struct Case {
    std::string reply;
    std::string text;
  };
  const std::string long_text(200'000, 'a');
  const std::vector<Case> cases = {
      {"HTTP/1.1 200 " + long_text + "\r\n\r\n{}", "Bad Status: status line too long"},
      {"HTTP/1.1 " + long_text, "Bad Status: status line too long"},
      {"HTTP/1.1 200 OK\r\nX-Long: " + long_text + "\r\n\r\n{}", "Bad Header: header too long"},
  };
  for (const auto& c : cases) {
    RawServer server(
        [&](int fd, const std::string&, const std::atomic<bool>&) { RawServer::send_all(fd, c.reply); });
    auto r = post_to(server.url("/"));
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error().to_string(), server.url("/") + ": " + c.text);
  }
}

TEST(HttpPost, UrlsThatCannotBeUsed) {
  auto bad = post_to("");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind, ErrorKind::BadUrl);
  EXPECT_THAT(bad.error().to_string(), StartsWith("Bad URL: failed to parse URL: "));

  auto no_scheme = post_to("127.0.0.1:17888");
  ASSERT_FALSE(no_scheme.ok());
  EXPECT_THAT(no_scheme.error().to_string(), HasSubstr("Bad URL"));

  auto ftp = post_to("ftp://example.com/x");
  ASSERT_FALSE(ftp.ok());
  EXPECT_EQ(ftp.error().to_string(), "ftp://example.com/x: Unknown Scheme: unknown scheme 'ftp'");

  // A name no resolver can look up, answered without asking the network: its first label is one
  // byte over the 63 that a DNS name allows, so the system's resolver refuses to form the query.
  const std::string unresolvable = "http://" + std::string(64, 'x') + ".invalid:17888";
  auto dns = post_to(unresolvable, Options{std::chrono::seconds(5), std::chrono::seconds(5)});
  ASSERT_FALSE(dns.ok());
  EXPECT_THAT(dns.error().to_string(), StartsWith(unresolvable + "/: Dns Failed"));
}

TEST(HttpPost, RefusedConnectionShowsTheSystemText) {
  std::string url = "http://127.0.0.1:" + std::to_string(testing::refused_port()) + "/";
  auto r = post_to(url);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().to_string(),
            url + ": Connection Failed: Connect error: Connection refused (os error 111)");
}

TEST(HttpPost, IgnoresProxySettingsOfTheEnvironment) {
  auto server = redirecting([](const std::string&) -> std::pair<int, std::string> { return {200, ""}; });
  const std::string dead = "http://127.0.0.1:" + std::to_string(testing::refused_port());
  for (const char* var : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
    setenv(var, dead.c_str(), 1);
  auto r = post_to(server.url("/"));
  for (const char* var : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) unsetenv(var);
  ASSERT_TRUE(r.ok()) << r.error().to_string();
  EXPECT_EQ(server.seen().size(), 1u);
}

TEST(HttpPost, CredentialsInTheUrlAreSentButNeverShown) {
  auto server = redirecting([](const std::string&) -> std::pair<int, std::string> { return {200, ""}; });
  std::string url = server.url("/");
  url.insert(std::string("http://").size(), "alice:s3cret@");
  ASSERT_TRUE(post_to(url).ok());
  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].headers.find("Authorization")->second, "Basic YWxpY2U6czNjcmV0");

  std::string refused = "http://alice:s3cret@127.0.0.1:" + std::to_string(testing::refused_port());
  auto r = rpc_call(refused, "status", json::Object{}, kPatient);
  ASSERT_FALSE(r.ok());
  EXPECT_THAT(r.error().msg, Not(HasSubstr("s3cret")));
  EXPECT_THAT(r.error().msg, StartsWith("node: http://alice@127.0.0.1:"));
}

TEST(HttpPost, TimeLimitCoversTheWholeReply) {
  RawServer server(
      [](int fd, const std::string&, const std::atomic<bool>& stop) { RawServer::stall(fd, stop); });
  auto r = post_to(server.url("/"), kStall);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().to_string(), server.url("/") + ": Network Error: timed out reading response");
}

// A started POST has reached the server before the caller waits for anything, and finishing it
// gives what post gives.
TEST(HttpStartedPost, TheRequestIsOutBeforeTheCallerWaits) {
  std::promise<std::string> arrived;
  std::promise<void> answer;
  RawServer server([&](int fd, const std::string& request, const std::atomic<bool>&) {
    arrived.set_value(request);
    answer.get_future().wait_for(std::chrono::seconds(60));
    RawServer::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n{\"result\":1}");
  });
  PendingPost pending = start_post(server.url("/"), "application/json", R"({"id":1})", kPatient);
  auto request = arrived.get_future();
  ASSERT_EQ(request.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_THAT(request.get(), ::testing::EndsWith("\r\n\r\n{\"id\":1}"));
  answer.set_value();
  auto r = std::move(pending).finish();
  ASSERT_TRUE(r.ok()) << r.error().to_string();
  EXPECT_EQ(r->status(), 200);
  EXPECT_EQ(body_of(*r), R"({"result":1})");
}

TEST(HttpStartedPost, FailuresAreHeldForFinish) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(testing::refused_port()) + "/";
  for (const std::string& url : {std::string(""), std::string("ftp://example.com/x"), refused}) {
    PendingPost pending = start_post(url, "application/json", "{}", kPatient);
    auto started = std::move(pending).finish();
    auto posted = post_to(url);
    ASSERT_FALSE(started.ok()) << url;
    ASSERT_FALSE(posted.ok()) << url;
    EXPECT_EQ(started.error().to_string(), posted.error().to_string());
  }
}

// Only waiting on the network counts: a request held longer than the limit before finish still
// gets the reply that came meanwhile, and one whose node never answers still fails once finish
// has waited the limit.
TEST(HttpStartedPost, TheTimeBeforeFinishIsNotCounted) {
  RawServer prompt([](int fd, const std::string&, const std::atomic<bool>&) {
    RawServer::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n{\"result\":1}");
  });
  PendingPost held = start_post(prompt.url("/"), "application/json", "{}", kStall);
  std::this_thread::sleep_for(kStall.time_limit * 2);
  auto r = std::move(held).finish();
  ASSERT_TRUE(r.ok()) << r.error().to_string();
  EXPECT_EQ(body_of(*r), R"({"result":1})");

  RawServer silent(
      [](int fd, const std::string&, const std::atomic<bool>& stop) { RawServer::stall(fd, stop); });
  PendingPost pending = start_post(silent.url("/"), "application/json", "{}", kStall);
  std::this_thread::sleep_for(kStall.time_limit * 2);
  auto r2 = std::move(pending).finish();
  ASSERT_FALSE(r2.ok());
  EXPECT_EQ(r2.error().to_string(), silent.url("/") + ": Network Error: timed out reading response");
}

// Dropped unfinished, the request lets go of its connection at once.
TEST(HttpStartedPost, DroppingClosesTheConnection) {
  std::promise<bool> left;
  RawServer server([&](int fd, const std::string&, const std::atomic<bool>& stop) {
    RawServer::stall(fd, stop);
    left.set_value(!stop);
  });
  { PendingPost pending = start_post(server.url("/"), "application/json", "{}", kPatient); }
  auto gone = left.get_future();
  ASSERT_EQ(gone.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_TRUE(gone.get());
}

// A reader slower than the network: the transfer waits for it, whole, up to the cap.
TEST(HttpPost, SlowReadersGetTheWholeBodyUpToTheCap) {
  struct Case {
    std::uint64_t size;
    bool announced;
  };
  for (const Case c : {Case{8u << 20, true}, Case{MAX_BODY_BYTES, false}, Case{MAX_BODY_BYTES + 1, false}}) {
    testing::StreamingNode node(testing::blank_padded(c.size), c.announced);
    auto r = post_to(node.url());
    ASSERT_TRUE(r.ok()) << r.error().to_string();
    std::uint64_t got = 0;
    std::optional<json::ReadError> failure;
    for (;;) {
      auto chunk = r->body().next();
      if (!chunk.ok()) {
        failure = chunk.error();
        break;
      }
      if (chunk->empty()) break;
      got += chunk->size();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (c.size <= MAX_BODY_BYTES) {
      EXPECT_FALSE(failure) << c.size << ": " << failure->text;
      EXPECT_EQ(got, c.size);
    } else {
      ASSERT_TRUE(failure) << c.size;
      EXPECT_EQ(failure->text, "reply body larger than 67108864 bytes");
      EXPECT_EQ(r->body_failure(), BodyFailure::TooLarge);
      EXPECT_LE(got, MAX_BODY_BYTES);
    }
  }
}

// The limit is the network's, not the reader's: a reader that spends longer than the limit on
// what it was handed, all told, still gets the whole of a reply that comes promptly (far longer
// than the client and the system buffer, so that it is still arriving while the reader works).
TEST(HttpPost, TimeTheReaderSpendsIsNotCounted) {
  // Long enough that the reply's own transfer fits well within it on a loaded, sanitized build.
  const Options limit{std::chrono::seconds(2), std::chrono::seconds(2)};
  testing::StreamingNode node(testing::blank_padded(32u << 20));
  auto r = post_to(node.url(), limit);
  ASSERT_TRUE(r.ok()) << r.error().to_string();
  std::uint64_t got = 0;
  for (int reads = 1;; ++reads) {
    auto chunk = r->body().next();
    ASSERT_TRUE(chunk.ok()) << chunk.error().text << " after " << got << " bytes";
    if (chunk->empty()) break;
    got += chunk->size();
    if (reads <= 2) std::this_thread::sleep_for(limit.time_limit * 6 / 10);
  }
  EXPECT_EQ(got, node.body_size());
  EXPECT_FALSE(r->body_failure());
  EXPECT_LT(r->time_waited(), limit.time_limit);
}

// A node that keeps sending, too slowly, fails once the time spent waiting on it adds up to the
// limit, though no single wait comes near it; the reader is told the body timed out.
TEST(HttpPost, ANodeThatSendsTooSlowlyTimesOut) {
  RawServer trickling([](int fd, const std::string&, const std::atomic<bool>& stop) {
    RawServer::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
    for (int i = 0; i < 200 && !stop; ++i) {
      if (::send(fd, " ", 1, MSG_NOSIGNAL) <= 0) return;  // the client has gone
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  auto r = post_to(trickling.url("/"), kStall);
  ASSERT_TRUE(r.ok()) << r.error().to_string();
  std::uint64_t got = 0;
  for (;;) {
    auto chunk = r->body().next();
    if (!chunk.ok()) {
      EXPECT_TRUE(chunk.error().timed_out);
      EXPECT_EQ(chunk.error().text, "timed out reading response");
      break;
    }
    ASSERT_FALSE(chunk->empty()) << "the whole body came";
    got += chunk->size();
  }
  EXPECT_EQ(r->body_failure(), BodyFailure::TimedOut);
  EXPECT_LT(got, 100u);
}

// A TLS server whose certificate no public root vouches for.
struct SelfSignedTls {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();

  SelfSignedTls() {
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
  }
  ~SelfSignedTls() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

TEST(HttpPost, HttpsTrustsOnlyTheBuiltInRoots) {
  SelfSignedTls identity;
  ASSERT_NE(identity.key, nullptr);
  httplib::SSLServer server(identity.cert, identity.key);
  server.Post(R"(.*)", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"result":1})", "application/json");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread t([&] { server.listen_after_bind(); });

  std::string base = "https://127.0.0.1:" + std::to_string(port);
  auto r = rpc_call(base, "status", json::Object{}, kPatient);
  server.stop();
  t.join();
  ASSERT_FALSE(r.ok());
  EXPECT_THAT(r.error().msg, StartsWith("node: " + base + "/rpc: Connection Failed: TLS handshake failed"));
}

TEST(HttpPost, BuiltInRootsArePublicCertificates) {
  std::string_view pem = builtin_root_certificates();
  std::size_t count = 0;
  for (auto at = pem.find("-----BEGIN CERTIFICATE-----"); at != std::string_view::npos;
       at = pem.find("-----BEGIN CERTIFICATE-----", at + 1)) {
    ++count;
  }
  EXPECT_GT(count, 50u);
  EXPECT_EQ(pem.find("PRIVATE KEY"), std::string_view::npos);
}

// The DER encoding of every certificate in a PEM text.
std::vector<std::string> certificates_in(std::string_view pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  std::vector<std::string> out;
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    unsigned char* der = nullptr;
    int n = i2d_X509(cert, &der);
    if (n > 0) out.emplace_back(reinterpret_cast<const char*>(der), static_cast<std::size_t>(n));
    OPENSSL_free(der);
    X509_free(cert);
  }
  ERR_clear_error();  // the end of the text
  BIO_free(bio);
  return out;
}

// Exactly the Mozilla set that Debian's ca-certificates ships, whatever this machine's
// administrator added to its own store.
TEST(HttpPost, BuiltInRootsAreTheShippedMozillaSet) {
  std::vector<std::string> shipped;
  for (const auto& file : std::filesystem::directory_iterator(QM_ROOT_CERTIFICATES_DIR)) {
    if (file.path().extension() != ".crt") continue;
    std::ifstream in(file.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto certs = certificates_in(text.str());
    EXPECT_EQ(certs.size(), 1u) << file.path();
    shipped.insert(shipped.end(), certs.begin(), certs.end());
  }
  ASSERT_GT(shipped.size(), 50u);
  auto embedded = certificates_in(builtin_root_certificates());
  std::sort(shipped.begin(), shipped.end());
  std::sort(embedded.begin(), embedded.end());
  EXPECT_EQ(embedded.size(), shipped.size());
  EXPECT_TRUE(embedded == shipped);
}

}  // namespace
}  // namespace quillmere::mobile::http
