#include "tools/devnode/devnode_process.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>

#include "quillmere-mobile/json.hpp"

namespace dn = quillmere::devnode;
namespace json = quillmere::mobile::json;
namespace fs = std::filesystem;

namespace {

json::Value post(int port, const std::string& path, const std::string& body) {
  httplib::Client client("127.0.0.1", port);
  auto res = client.Post(path.c_str(), body, "application/json");
  if (!res || res->status != 200) return json::Value("<http failure>");
  auto v = json::parse(res->body);
  return v ? std::move(*v) : json::Value("<not json>");
}

std::uint64_t tip_of(int port) {
  auto reply = post(port, "/", R"({"id":1,"method":"status","params":{}})");
  return reply.get("result")->get("tip_height")->as_u64().value_or(UINT64_MAX);
}

TEST(DevnodeProcess, AnswersAtRootAndRpcAndStopsOnRequest) {
  auto node = dn::DevnodeProcess::start(QM_DEVNODE_PATH, {"--network", "devnet"});
  ASSERT_TRUE(node);
  ASSERT_GT(node->port(), 0);
  EXPECT_EQ(tip_of(node->port()), 0u);
  auto mined = post(node->port(), "/rpc", R"({"id":7,"method":"dev_mine","params":{"blocks":4}})");
  EXPECT_EQ(mined.get("id")->as_u64(), 7u);
  EXPECT_EQ(tip_of(node->port()), 4u);

  auto stopping = post(node->port(), "/", R"({"id":1,"method":"dev_stop","params":{}})");
  EXPECT_EQ(*stopping.get("result")->as_string(), "stopping");
  EXPECT_EQ(node->wait(), 0);
}

// A port is one node's: a second node on it would answer every other request from its own chain.
// A port that a stopped node left with connections in TIME_WAIT is free again at once.
TEST(DevnodeProcess, APortServedByANodeRefusesASecondAndIsFreeOnceItStops) {
  auto first = dn::DevnodeProcess::start(QM_DEVNODE_PATH, {"--network", "devnet"});
  ASSERT_TRUE(first);
  const std::string port = std::to_string(first->port());
  // The node closes each connection once it has answered, so its side waits in TIME_WAIT.
  ASSERT_EQ(tip_of(first->port()), 0u);

  std::string refusal;
  auto second = dn::DevnodeProcess::start(QM_DEVNODE_PATH, {"--port", port, "--network", "devnet"}, &refusal);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(refusal, "quillmere_devnode: cannot listen on 127.0.0.1:" + port + "\n");
  post(first->port(), "/", R"({"id":1,"method":"dev_mine","params":{"blocks":1}})");
  EXPECT_EQ(tip_of(first->port()), 1u);

  EXPECT_EQ(first->stop(), 0);
  auto again = dn::DevnodeProcess::start(QM_DEVNODE_PATH, {"--port", port, "--network", "devnet"}, &refusal);
  ASSERT_TRUE(again) << refusal;
  EXPECT_EQ(std::to_string(again->port()), port);
  EXPECT_EQ(tip_of(again->port()), 0u);
}

TEST(DevnodeProcess, KeepsItsChainInTheDataFileAcrossRestarts) {
  const fs::path dir = fs::temp_directory_path() / ("qm-devnode-data-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string data = (dir / "chain.bin").string();
  {
    auto node = dn::DevnodeProcess::start(QM_DEVNODE_PATH, {"--data", data});
    ASSERT_TRUE(node);
    post(node->port(), "/", R"({"id":1,"method":"dev_mine","params":{"blocks":3}})");
    EXPECT_EQ(node->stop(), 0);
  }
  {
    auto node = dn::DevnodeProcess::start(QM_DEVNODE_PATH, {"--data", data});
    ASSERT_TRUE(node);
    EXPECT_EQ(tip_of(node->port()), 3u);
    EXPECT_EQ(node->stop(), 0);
  }
  // A data file of another network is refused before anything listens.
  EXPECT_EQ(dn::DevnodeProcess::start(QM_DEVNODE_PATH, {"--data", data, "--network", "devnet"}), nullptr);
  fs::remove_all(dir);
}

}  // namespace
