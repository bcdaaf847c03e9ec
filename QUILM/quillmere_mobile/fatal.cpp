#include "QUILM/quillmere_mobile/fatal.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace quillmere::app {

namespace {

void reportToStderr(std::string_view title, std::string_view message) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
               static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
}

std::atomic<FatalHandler> currentHandler{&reportToStderr};

}  // namespace

FatalHandler setFatalHandler(FatalHandler handler) {
  return currentHandler.exchange(handler != nullptr ? handler : &reportToStderr);
}

void fatalStop(std::string_view message) {
  currentHandler.load()(fatalErrorTitle, message);
  std::abort();
}

}  // namespace quillmere::app
