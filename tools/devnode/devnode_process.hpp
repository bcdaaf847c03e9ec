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
  static std::unique_ptr<DevnodeProcess> start(const std::string& exe, std::vector<std::string> extra = {}) {
    int out[2];
    if (::pipe(out) != 0) return nullptr;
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
      ::execv(exe.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    if (pid < 0) {
      ::close(out[0]);
      return nullptr;
    }
    std::unique_ptr<DevnodeProcess> p(new DevnodeProcess(pid, out[0]));
    const std::string line = p->read_line();
    // "listening on http://127.0.0.1:PORT (…)"
    const auto scheme = line.find("http://");
    const auto colon = scheme == std::string::npos ? std::string::npos : line.find(':', scheme + 7);
    if (colon == std::string::npos) return nullptr;
    p->port_ = std::stoi(line.substr(colon + 1));
    return p;
  }

  ~DevnodeProcess() {
    if (pid_ > 0) stop();
    ::close(out_);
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
  DevnodeProcess(pid_t pid, int out) : pid_(pid), out_(out) {}

  std::string read_line() {
    std::string line;
    char c = 0;
    while (::read(out_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int port_ = 0;
};

}  // namespace quillmere::devnode
