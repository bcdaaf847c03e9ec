#pragma once

// Small local servers for the node client's tests: a well-behaved HTTP server whose answers
// each test scripts, and a raw socket server that misbehaves on purpose. Test code only.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "quillmere-mobile/test_loopback.hpp"

namespace quillmere::mobile::testing {

struct SeenRequest {
  std::string method;
  std::string path;
  std::string body;
  httplib::Headers headers;
};

// cpp-httplib on 127.0.0.1 and a free port; `answer` decides every reply, whatever the path.
class ScriptedServer {
 public:
  using Answer = std::function<void(const httplib::Request&, httplib::Response&)>;

  explicit ScriptedServer(Answer answer) : answer_(std::move(answer)) {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mu_);
        seen_.push_back({req.method, req.path, req.body, req.headers});
      }
      answer_(req, res);
    };
    server_.Post(R"(.*)", handle);
    server_.Get(R"(.*)", handle);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) std::abort();
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~ScriptedServer() {
    server_.stop();
    thread_.join();
  }

  int port() const { return port_; }
  std::string url(std::string_view path = "") const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  std::vector<SeenRequest> seen() const {
    std::lock_guard lock(mu_);
    return seen_;
  }

 private:
  Answer answer_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mu_;
  std::vector<SeenRequest> seen_;
};

// A listening socket whose connections run `script` one after another. The script gets the
// connection, the request as received (head and Content-Length body) and the stop flag.
class RawServer {
 public:
  using Script = std::function<void(int fd, const std::string& request, const std::atomic<bool>& stop)>;

  explicit RawServer(Script script) : script_(std::move(script)) {
    fd_ = bind_loopback(port_);
    thread_ = std::thread([this] { accept_loop(); });
  }
  ~RawServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }

  int port() const { return port_; }
  std::string url(std::string_view path = "") const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  int connections() const { return connections_; }
  std::vector<std::string> requests() const {
    std::lock_guard lock(mu_);
    return requests_;
  }

  static void send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Holds the connection open, sending nothing, until the client leaves or the server stops.
  static void stall(int fd, const std::atomic<bool>& stop) {
    char buf[256];
    while (!stop) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
  }

 private:
  void accept_loop() {
    accept_until_stopped(fd_, stop_, [this](int conn) {
      ++connections_;
      std::string request = read_request(conn);
      {
        std::lock_guard lock(mu_);
        requests_.push_back(request);
      }
      script_(conn, request, stop_);
    });
  }

  std::string read_request(int conn) {
    std::string req;
    char buf[4096];
    while (!stop_ && !request_complete(req)) {
      pollfd p{conn, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      ssize_t n = ::recv(conn, buf, sizeof buf, 0);
      if (n <= 0) break;
      req.append(buf, static_cast<std::size_t>(n));
    }
    return req;
  }

  Script script_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
  mutable std::mutex mu_;
  std::vector<std::string> requests_;
};

// A port on which nothing listens: connections to it are refused.
inline int refused_port() {
  int port = 0;
  ::close(bind_loopback(port, /*listen=*/false));
  return port;
}

}  // namespace quillmere::mobile::testing
