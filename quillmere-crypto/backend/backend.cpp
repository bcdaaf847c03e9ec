#include "quillmere-crypto/backend/backend.hpp"

#include <atomic>
#include <cstdlib>

#include "quillmere-crypto/backend/batch_lanes.hpp"
#include "quillmere-crypto/backend/vector.hpp"

namespace quillmere::crypto::detail {

namespace {

Backend fastest_supported() {
  for (Backend b : {Backend::ifma, Backend::avx2})
    if (backend_supported(b)) return b;
  return Backend::serial;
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
    case Backend::avx2:
#if QM_HAVE_X86_BACKENDS
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
    case Backend::ifma:
#if QM_HAVE_X86_BACKENDS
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
    case Backend::avx2:
      return "avx2";
    case Backend::ifma:
      return "ifma";
  }
  return "serial";
}

std::optional<Backend> backend_from_name(std::string_view name) {
  for (Backend b : {Backend::serial, Backend::avx2, Backend::ifma})
    if (backend_name(b) == name) return b;
  return std::nullopt;
}

namespace {

// Each vector backend's code: the group operations and the batched scan's lanes.
struct BackendCode {
  const VectorOps* ops = nullptr;
  const BatchLanes* lanes = nullptr;
};

BackendCode code_of(Backend b) {
#if QM_HAVE_X86_BACKENDS
  switch (b) {
    case Backend::avx2:
      return {&avx2::ops, &avx2::batch_lanes};
    case Backend::ifma:
      return {&ifma::ops, &ifma::batch_lanes};
    case Backend::serial:
      break;
  }
#else
  (void)b;
#endif
  return {};
}

}  // namespace

const VectorOps* vector_ops() {
  return code_of(active_backend()).ops;
}

const BatchLanes* batch_lanes(Backend b) {
  return code_of(b).lanes;
}

void LaneTable::prepare(const AffineNiels* in, std::size_t n) {
  ops = vector_ops();
  blocks.clear();
  if (ops == nullptr) return;
  blocks.resize(n * ops->lane_blocks);
  ops->prepare_affine(in, n, blocks.data());
}

void force_backend(Backend b) {
  if (!backend_supported(b)) std::abort();
  slot().store(b, std::memory_order_relaxed);
}

}  // namespace quillmere::crypto::detail
