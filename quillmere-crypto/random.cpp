#include "quillmere-crypto/random.hpp"

#include <sodium.h>
#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace quillmere::crypto {

void ensure_sodium() {
  static const bool ok = [] { return sodium_init() >= 0; }();
  if (!ok) {
    std::fputs("quillmere: libsodium failed to initialise\n", stderr);
    std::abort();
  }
}

namespace {
std::atomic<bool> g_fail_source{false};
std::atomic<testing::RandomObserver> g_observer{nullptr};
}  // namespace

namespace testing {
void fail_random_source(bool fail) {
  g_fail_source.store(fail, std::memory_order_relaxed);
}

void observe_random_bytes(RandomObserver observer) {
  g_observer.store(observer, std::memory_order_relaxed);
}
}  // namespace testing

bool try_fill_random(std::span<std::uint8_t> out) {
  if (g_fail_source.load(std::memory_order_relaxed)) return false;
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (const auto observer = g_observer.load(std::memory_order_relaxed)) observer(out);
  return true;
}

void fill_random(std::span<std::uint8_t> out) {
  if (!try_fill_random(out)) {
    std::fputs("quillmere: the operating system's random source failed\n", stderr);
    std::abort();
  }
}

}  // namespace quillmere::crypto
