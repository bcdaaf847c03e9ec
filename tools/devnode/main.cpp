// The node stand-in: a JSON-RPC node on 127.0.0.1 for development, tests and demos.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "quillmere-mobile/network.hpp"
#include "quillmere-wallet/network.hpp"
#include "tools/devnode/chain_file.hpp"
#include "tools/devnode/node_service.hpp"

namespace {

namespace dn = quillmere::devnode;

constexpr const char* HOST = "127.0.0.1";
constexpr std::size_t MAX_BODY = 16u << 20;

struct Options {
  int port = quillmere::mobile::DEFAULT_NODE_PORT;
  std::optional<std::string> data;
  std::string network = "mainnet";
};

void usage(std::FILE* to) {
  std::fputs(
      "usage: quillmere_devnode [--port N] [--data FILE] [--network mainnet|testnet|devnet]\n"
      "  --port 0 picks a free port; the first line of output names the port in use.\n",
      to);
}

std::optional<Options> parse_args(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage(stdout);
      std::exit(0);
    }
    if (i + 1 >= argc) return std::nullopt;
    const std::string_view value = argv[++i];
    if (arg == "--port") {
      int port = -1;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
      if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535)
        return std::nullopt;
      o.port = port;
    } else if (arg == "--data") {
      o.data = std::string(value);
    } else if (arg == "--network") {
      o.network = std::string(value);
    } else {
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  auto options = parse_args(argc, argv);
  if (!options) {
    usage(stderr);
    return 2;
  }
  auto network = quillmere::mobile::parse_network(options->network);
  if (!network) {
    std::fprintf(stderr, "quillmere_devnode: %s\n", network.error().msg.c_str());
    return 2;
  }
  const std::string chain_id(quillmere::wallet::chain_id(*network));

  std::optional<dn::Chain> chain;
  if (options->data) {
    auto opened = dn::open_chain_file(*options->data, chain_id);
    if (!opened) {
      std::fprintf(stderr, "quillmere_devnode: %s\n", opened.error().c_str());
      return 1;
    }
    chain.emplace(std::move(*opened));
  } else {
    chain.emplace(chain_id);
  }
  dn::NodeService service(std::move(*chain), options->data);

  // SIGINT and SIGTERM are taken by one waiting thread, never by a server thread.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  httplib::Server server;
  server.set_payload_max_length(MAX_BODY);
  // The library's default adds SO_REUSEPORT, with which a second node binds a port that one
  // already serves and the two answer in turn from different chains. SO_REUSEADDR alone still
  // lets a node take a port that a finished one left in TIME_WAIT.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // Replies go out as they are made: a page of many outputs is never held whole, and the client
  // reads its start while the node makes the rest.
  auto rpc = [&service](const httplib::Request& req, httplib::Response& res) {
    res.set_chunked_content_provider(
        "application/json", [&service, body = req.body](std::size_t, httplib::DataSink& sink) {
          const bool written = service.handle(
              body, [&sink](std::string_view piece) { return sink.write(piece.data(), piece.size()); });
          if (written) sink.done();
          return written;
        });
  };
  server.Post("/", rpc);
  server.Post("/rpc", rpc);

  int port = options->port;
  if (port == 0) {
    port = server.bind_to_any_port(HOST);
  } else if (!server.bind_to_port(HOST, port)) {
    port = -1;
  }
  if (port <= 0) {
    std::fprintf(stderr, "quillmere_devnode: cannot listen on %s:%d\n", HOST, options->port);
    return 1;
  }
  std::printf("listening on http://%s:%d (%s, tip %llu)\n", HOST, port, chain_id.c_str(),
              static_cast<unsigned long long>(service.tip()));
  std::fflush(stdout);

  std::atomic<bool> listen_returned{false};
  std::thread stopper([&server, &listen_returned, stop_signals] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    // The server ignores a stop that comes before it listens: a signal sent as soon as the port
    // is named would otherwise be lost and the node would never end.
    while (!server.is_running() && !listen_returned)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server.stop();
  });
  service.on_stop([] { ::kill(::getpid(), SIGTERM); });

  const bool clean = server.listen_after_bind();
  listen_returned = true;
  pthread_kill(stopper.native_handle(), SIGTERM);  // wakes the stopper if no signal came
  stopper.join();
  return clean ? 0 : 1;
}
