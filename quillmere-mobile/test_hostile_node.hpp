#pragma once

// A node whose one reply is made piece by piece as it is sent, so that replies of any size cost
// the server nothing, and the peak memory of a call run in a child process. For the node
// client's tests and benchmarks only.

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "quillmere-crypto/group.hpp"
#include "quillmere-mobile/test_loopback.hpp"
#include "types/bytes.hpp"

namespace quillmere::mobile::testing {

// head, then unit(0) ... unit(count - 1), then tail.
struct GeneratedBody {
  std::string head;
  std::function<std::string(std::size_t)> unit;
  std::size_t count = 0;
  std::string tail;
  std::size_t elements = 0;  // of the array the body is about

  std::uint64_t size() const {
    std::uint64_t n = head.size() + tail.size();
    for (std::size_t i = 0; i < count; ++i) n += unit(i).size();
    return n;
  }
};

// The smallest entry that is kept: every required member, every text empty.
inline std::string smallest_entry(std::size_t) {
  return R"({"height":0,"commit":"","ephemeral_pk":"","output_pk":"","view_tag":0,"payload":""})";
}

// head, as many copies of `unit` (one element each) as fit, and tail (one more element): at
// most `bytes` in all, fewer by less than one unit. Units are made 64 KiB at a time.
inline GeneratedBody repeated(std::string head, const std::string& unit, std::string tail,
                              std::uint64_t bytes) {
  const std::uint64_t units = (bytes - head.size() - tail.size()) / unit.size();
  const std::size_t per_block = std::max<std::size_t>(1, 65536 / unit.size());
  std::string block, last;
  for (std::size_t i = 0; i < per_block; ++i) block += unit;
  for (std::uint64_t i = 0; i < units % per_block; ++i) last += unit;
  const auto blocks = static_cast<std::size_t>(units / per_block);
  return {std::move(head), [block, last, blocks](std::size_t i) { return i < blocks ? block : last; },
          blocks + 1, std::move(tail), static_cast<std::size_t>(units) + 1};
}

// `[0,0,…,0]`: the cheapest elements JSON has.
inline GeneratedBody zeros_array(std::uint64_t bytes) {
  return repeated("[", "0,", "0]", bytes);
}

// Blanks around an empty object.
inline GeneratedBody blank_padded(std::uint64_t bytes) {
  auto body = repeated("{", " ", "}", bytes);
  body.elements = 0;
  return body;
}

// A "scan_feed" result whose "spent" holds nothing but empty texts.
inline GeneratedBody empty_spent_texts(std::uint64_t bytes) {
  return repeated(R"({"spent":[)", R"("",)", R"(""]})", bytes);
}

// A "scan_feed" result of the smallest entries that are kept.
inline GeneratedBody smallest_entries(std::uint64_t bytes) {
  return repeated(R"({"blocks":1,"outputs":[)", smallest_entry(0) + ",", smallest_entry(0) + "]}", bytes);
}

// head, one run of the byte `c` filling the body to `bytes` in all, and tail: one text, name or
// number of nearly any length.
inline GeneratedBody one_long_run(std::string head, char c, std::string tail, std::uint64_t bytes) {
  auto body = repeated(std::move(head), std::string(1, c), std::move(tail), bytes);
  body.elements = 0;
  return body;
}

// A "scan_feed" reply whose entries are made by `entry` (each without its separating comma).
inline GeneratedBody scan_page_reply(std::size_t entries, std::function<std::string(std::size_t)> entry) {
  return {
      R"({"id":1,"result":{"blocks":256,"outputs":[)",
      [entries, entry = std::move(entry)](std::size_t i) { return entry(i) + (i + 1 < entries ? "," : ""); },
      entries, R"(],"scanned_to":255,"spent":[]}})", entries};
}

// An entry as nodes send them: 32-byte keys and an 80-byte payload in hexadecimal.
inline std::string node_like_entry(std::size_t i) {
  auto hex = [i](std::size_t salt, std::size_t bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s(2 * bytes, '0');
    for (std::size_t k = 0; k < s.size(); ++k) s[k] = digits[(i * 7919 + salt * 104729 + k * 31) % 16];
    return s;
  };
  return R"({"coinbase":false,"commit":")" + hex(1, 32) + R"(","ephemeral_pk":")" + hex(2, 32) +
         R"(","height":)" + std::to_string(i / 64) + R"(,"output_pk":")" + hex(3, 32) + R"(","payload":")" +
         hex(4, 80) + R"(","timestamp":1700000000,"view_tag":)" + std::to_string(i % 256) + "}";
}

// An entry as the node stand-in sends one for someone else's output: its keys are points, so a
// scan does all its work on it, and its payload has 120 bytes. The points come from a small
// pool, so that making a page of many entries costs next to nothing.
inline std::string genuine_entry(std::size_t i) {
  static const std::vector<std::string> points = [] {
    std::vector<std::string> p;
    for (int k = 0; k < 251; ++k)
      p.push_back(types::to_hex(crypto::Point::mul_base(crypto::Scalar::random()).compress()));
    return p;
  }();
  auto point = [&](std::size_t salt) { return points[(i * 31 + salt * (i / 251 + 1)) % points.size()]; };
  std::string payload(240, '0');
  for (std::size_t k = 0; k < payload.size(); ++k) payload[k] = "0123456789abcdef"[(i * 7919 + k * 31) % 16];
  return R"({"coinbase":false,"commit":")" + point(1) + R"(","ephemeral_pk":")" + point(2) +
         R"(","height":)" + std::to_string(1 + i / 500) + R"(,"output_pk":")" + point(3) +
         R"(","payload":")" + payload + R"(","timestamp":1700000000,"view_tag":)" + std::to_string(i % 256) +
         "}";
}

// Answers every connection on 127.0.0.1 with 200 and the body, sent as it is made; its length
// announced, or not, when the body ends with the connection.
class StreamingNode {
 public:
  explicit StreamingNode(GeneratedBody body, bool announce_length = true)
      : body_(std::move(body)), size_(body_.size()), announce_length_(announce_length) {
    fd_ = bind_loopback(port_);
    thread_ = std::thread([this] { serve(); });
  }
  ~StreamingNode() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  StreamingNode(const StreamingNode&) = delete;
  StreamingNode& operator=(const StreamingNode&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::uint64_t body_size() const { return size_; }

 private:
  void serve() {
    accept_until_stopped(fd_, stop_, [this](int conn) {
      read_request(conn);
      answer(conn);
    });
  }

  void read_request(int conn) {
    std::string req;
    char buf[4096];
    while (!request_complete(req)) {
      pollfd p{conn, POLLIN, 0};
      if (stop_ || ::poll(&p, 1, 1000) <= 0) return;
      ssize_t n = ::recv(conn, buf, sizeof buf, 0);
      if (n <= 0) return;
      req.append(buf, static_cast<std::size_t>(n));
    }
  }

  // Stops quietly when the client leaves early.
  void answer(int conn) {
    std::string out = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    if (announce_length_) out += "Content-Length: " + std::to_string(size_) + "\r\n";
    out += "Connection: close\r\n\r\n" + body_.head;
    for (std::size_t i = 0; i < body_.count; ++i) {
      out += body_.unit(i);
      if (out.size() >= 64 * 1024 && !send_all(conn, out)) return;
    }
    out += body_.tail;
    send_all(conn, out);
  }

  bool send_all(int conn, std::string& bytes) {
    std::string_view rest = bytes;
    while (!rest.empty() && !stop_) {
      ssize_t n = ::send(conn, rest.data(), rest.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    bytes.clear();
    return !stop_;
  }

  GeneratedBody body_;
  std::uint64_t size_;
  bool announce_length_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// One line of /proc/self/status in bytes, e.g. "VmHWM" (the peak resident set) or "VmRSS".
inline std::uint64_t proc_status_bytes(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return 0;
  char line[256];
  std::uint64_t kb = 0;
  const std::size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
      kb = std::strtoull(line + n + 1, nullptr, 10);
      break;
    }
  }
  std::fclose(f);
  return kb * 1024;
}

struct ChildPeak {
  bool ran = false;             // the child reported back and exited normally
  bool ok = false;              // what `call` returned
  std::uint64_t start_rss = 0;  // resident at the start of the child (what it shares with us)
  std::uint64_t peak_rss = 0;   // the child's peak resident set
};

// Runs `call` in a child process, so that its peak resident set is its own.
inline ChildPeak peak_rss_of(const std::function<bool()>& call) {
  int fds[2];
  if (::pipe(fds) != 0) std::abort();
  const pid_t pid = ::fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    ::close(fds[0]);
    ChildPeak r;
    r.start_rss = proc_status_bytes("VmRSS");
    r.ok = call();
    r.peak_rss = proc_status_bytes("VmHWM");
    r.ran = true;
    ssize_t wrote = ::write(fds[1], &r, sizeof r);
    ::_exit(wrote == static_cast<ssize_t>(sizeof r) ? 0 : 1);
  }
  ::close(fds[1]);
  ChildPeak r;
  ssize_t got = ::read(fds[0], &r, sizeof r);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (got != static_cast<ssize_t>(sizeof r) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return ChildPeak{};
  return r;
}

// The most a reply of `bytes` may take while it is read.
inline std::uint64_t reply_memory_bound(std::uint64_t bytes) {
  return 3 * bytes + 32'000'000;
}

}  // namespace quillmere::mobile::testing
