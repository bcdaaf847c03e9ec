#pragma once

// Starts the node stand-in as a child process on a free loopback port, for tests and benchmarks.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillmere::devnode {

class DevnodeProcess {
 public:
  // Runs `exe --port 0` with the extra arguments and waits for the line that names the port.
  // A node that never names one is nothing; what it wrote to its error output then goes to
  // `refusal` when one is given.
  static std::unique_ptr<DevnodeProcess> start(const std::string& exe, std::vector<std::string> extra = {},
                                               std::string* refusal = nullptr) {
    int out[2], err[2] = {-1, -1};
    if (::pipe(out) != 0) return nullptr;
    if (refusal != nullptr && ::pipe(err) != 0) {
      ::close(out[0]);
      ::close(out[1]);
      return nullptr;
    }
    std::vector<std::string> args{exe, "--port", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Only async-signal-safe calls until exec. The node goes down with the process that
      // started it, even when that one crashes.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(127);
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      if (err[1] >= 0) {
        ::dup2(err[1], STDERR_FILENO);
        ::close(err[0]);
        ::close(err[1]);
      }
      ::execv(exe.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    if (err[1] >= 0) ::close(err[1]);
    if (pid < 0) {
      ::close(out[0]);
      if (err[0] >= 0) ::close(err[0]);
      return nullptr;
    }
    std::unique_ptr<DevnodeProcess> p(new DevnodeProcess(pid, out[0], err[0]));
    const std::string line = read_line(out[0]);
    // "listening on http://127.0.0.1:PORT (…)"
    const auto scheme = line.find("http://");
    const auto colon = scheme == std::string::npos ? std::string::npos : line.find(':', scheme + 7);
    if (colon == std::string::npos) {
      // No port line: the node has ended, or is about to, and its error output is complete.
      if (refusal != nullptr) {
        p->wait();
        *refusal = read_all(err[0]);
      }
      return nullptr;
    }
    p->port_ = std::stoi(line.substr(colon + 1));
    return p;
  }

  ~DevnodeProcess() {
    if (pid_ > 0) stop();
    ::close(out_);
    if (err_ >= 0) ::close(err_);
  }
  DevnodeProcess(const DevnodeProcess&) = delete;
  DevnodeProcess& operator=(const DevnodeProcess&) = delete;

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // SIGTERM, then the exit status (-1 when it did not exit normally).
  int stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    return wait();
  }
  // Waits for the process to end by itself.
  int wait() {
    int status = 0;
    pid_t r;
    do {
      r = ::waitpid(pid_, &status, 0);
    } while (r < 0 && errno == EINTR);
    const bool exited = r == pid_ && WIFEXITED(status);
    pid_ = -1;
    return exited ? WEXITSTATUS(status) : -1;
  }

 private:
  DevnodeProcess(pid_t pid, int out, int err) : pid_(pid), out_(out), err_(err) {}

  static std::string read_line(int fd) {
    std::string line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  static std::string read_all(int fd) {
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
      if (n > 0) text.append(buf, static_cast<std::size_t>(n));
    return text;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;  // the node's error output, when the starter asked for it
  int port_ = 0;
};

}  // namespace quillmere::devnode
