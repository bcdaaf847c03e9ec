#pragma once

// Shared by the service tests: temporary directories, a private key store, and a scripted node.

#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "quillmere-crypto/labels.hpp"
#include "quillmere-crypto/stealth.hpp"
#include "quillmere-mobile/json.hpp"
#include "quillmere-mobile/test_json_source.hpp"
#include "types/bytes.hpp"

namespace quillmere::mobile::testing {

// A fresh directory per test; the device key of the wallets' seed files lives in it too.
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("qm-service-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    ::setenv("QUILLMERE_KEYSTORE_DIR", (root_ / "keystore").c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::string dir(const std::string& name) const { return (root_ / name).string(); }

  std::filesystem::path root_;
};

// A node on a free loopback port whose replies the test scripts, method by method.
class ScriptedNode {
 public:
  // Returns the whole reply body for one request.
  using Handler = std::function<std::string(const std::string& method, const json::Value& params)>;

  explicit ScriptedNode(Handler handler) : handler_(std::move(handler)) {
    server_.Post("/", [this](const httplib::Request& req, httplib::Response& res) {
      auto body = json::parse(req.body);
      const json::Value* method = body ? body->get("method") : nullptr;
      const json::Value* params = body ? body->get("params") : nullptr;
      if (!method || !method->as_string() || !params) {
        res.status = 400;
        return;
      }
      res.set_content(handler_(*method->as_string(), *params), "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~ScriptedNode() {
    server_.stop();
    thread_.join();
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  Handler handler_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// An output for the address, as the node's scan feed lists it.
inline std::string scan_entry(const std::string& address, std::uint64_t value, std::uint64_t height,
                              bool coinbase, const std::string& memo = "") {
  auto to = crypto::Address::decode(address);
  auto created = crypto::stealth::create_output_with_features(
      *to, value, types::as_bytes(memo), types::as_bytes(crypto::labels::CHAIN_DEVNET),
      coinbase ? crypto::Features::Coinbase : crypto::Features::Plain);
  const crypto::Output& o = created->output;
  using types::to_hex;
  return R"({"coinbase":)" + std::string(coinbase ? "true" : "false") + R"(,"commit":")" + to_hex(o.commit) +
         R"(","ephemeral_pk":")" + to_hex(o.ephemeral_pk) + R"(","height":)" + std::to_string(height) +
         R"(,"output_pk":")" + to_hex(o.output_pk) + R"(","payload":")" + to_hex(o.payload) +
         R"(","timestamp":1700000000,"view_tag":)" + std::to_string(o.view_tag) + "}";
}

inline std::string result_reply(const std::string& result_json) {
  return R"({"id":1,"result":)" + result_json + "}";
}

// Nothing listens on port 1 of the loopback.
inline const std::string UNREACHABLE_NODE = "http://127.0.0.1:1";

}  // namespace quillmere::mobile::testing
