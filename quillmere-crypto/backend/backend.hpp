#pragma once

#include <optional>
#include <string_view>

// The arithmetic backends of the group layer and the one place that picks among
// them. The serial backend (five 64-bit limbs per field element) runs everywhere
// and is the reference; a vector backend computes the four coordinates of a point
// in the lanes of one vector and runs only where the CPU has the instructions.
// Internal to quillmere-crypto.
namespace quillmere::crypto::detail {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QM_HAVE_X86_BACKENDS 1
#else
#define QM_HAVE_X86_BACKENDS 0
#endif

enum class Backend {
  serial,
  avx2,  // 32x32-bit multiplications in four 64-bit lanes, 25.5-bit limbs
  ifma,  // AVX-512 IFMA: 52-bit multiply-add lanes, 51-bit limbs
};

// The backend every group operation uses: chosen once, from the environment
// variable QUILLMERE_BACKEND (serial, avx2, ifma) when it names one this CPU runs, or
// else the fastest the CPU has.
Backend active_backend();

bool backend_supported(Backend b);
std::string_view backend_name(Backend b);
std::optional<Backend> backend_from_name(std::string_view name);

// For tests: makes `b` the active backend. `b` must be supported; not thread-safe
// (call it before other threads use the group layer).
void force_backend(Backend b);

}  // namespace quillmere::crypto::detail
