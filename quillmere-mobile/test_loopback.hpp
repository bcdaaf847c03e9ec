#pragma once

// Plain sockets on 127.0.0.1 for the node client's test servers. Test code only.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace quillmere::mobile::testing {

// A socket bound to 127.0.0.1 at a port the system picks, listening when `listen` is set;
// `port` is set to that port. Test set-up that fails aborts.
inline int bind_loopback(int& port, bool listen = true) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || (listen && ::listen(fd, 8) != 0) ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    std::abort();
  }
  port = ntohs(addr.sin_port);
  return fd;
}

// Hands each connection the listening socket accepts to `serve`, and closes it after, until
// `stop` is set.
template <class Serve>
void accept_until_stopped(int listening, const std::atomic<bool>& stop, Serve serve) {
  while (!stop) {
    pollfd p{listening, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const int conn = ::accept(listening, nullptr, nullptr);
    if (conn < 0) continue;
    serve(conn);
    ::close(conn);
  }
}

// Whether `request` holds a whole HTTP request: its head and the body its Content-Length announces.
inline bool request_complete(const std::string& request) {
  const auto end = request.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  std::size_t length = 0;
  const auto cl = request.find("Content-Length: ");
  if (cl != std::string::npos && cl < end) length = std::strtoul(request.c_str() + cl + 16, nullptr, 10);
  return request.size() >= end + 4 + length;
}

}  // namespace quillmere::mobile::testing
