#include "quillmere-crypto/backend/backend.hpp"

#include <atomic>
#include <cstdlib>

namespace quillmere::crypto::detail {

namespace {

Backend fastest_supported() {
  return backend_supported(Backend::ifma) ? Backend::ifma : Backend::serial;
}

Backend initial_backend() {
  if (const char* env = std::getenv("QUILLMERE_BACKEND")) {
    const std::optional<Backend> wanted = backend_from_name(env);
    // A name this CPU cannot run falls back to the automatic choice rather than
    // crash on an illegal instruction.
    if (wanted && backend_supported(*wanted)) return *wanted;
  }
  return fastest_supported();
}

std::atomic<Backend>& slot() {
  static std::atomic<Backend> b{initial_backend()};
  return b;
}

}  // namespace

Backend active_backend() {
  return slot().load(std::memory_order_relaxed);
}

bool backend_supported(Backend b) {
  switch (b) {
    case Backend::serial:
      return true;
    case Backend::ifma:
#if QM_HAVE_IFMA_BACKEND
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx512ifma") && __builtin_cpu_supports("avx512vl") &&
             __builtin_cpu_supports("avx512dq");
#else
      return false;
#endif
  }
  return false;
}

std::string_view backend_name(Backend b) {
  switch (b) {
    case Backend::serial:
      return "serial";
    case Backend::ifma:
      return "ifma";
  }
  return "serial";
}

std::optional<Backend> backend_from_name(std::string_view name) {
  for (Backend b : {Backend::serial, Backend::ifma})
    if (backend_name(b) == name) return b;
  return std::nullopt;
}

void force_backend(Backend b) {
  if (!backend_supported(b)) std::abort();
  slot().store(b, std::memory_order_relaxed);
}

}  // namespace quillmere::crypto::detail
