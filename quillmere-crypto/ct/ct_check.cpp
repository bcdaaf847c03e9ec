#include "quillmere-crypto/ct/ct_check.hpp"

#include "quillmere-crypto/random.hpp"

#include <valgrind/memcheck.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "quillmere-crypto/backend/backend.hpp"

namespace quillmere::crypto::ct {

namespace {

struct Case {
  const char* name;
  CaseFn fn;
};

std::vector<Case>& registry() {
  static std::vector<Case> cases;
  return cases;
}

int g_failures_in_case = 0;

}  // namespace

Registrar::Registrar(const char* name, CaseFn fn) {
  registry().push_back(Case{name, fn});
}

void secret_bytes(void* p, std::size_t n) {
  VALGRIND_MAKE_MEM_UNDEFINED(p, n);
}

void declassify_bytes(void* p, std::size_t n) {
  VALGRIND_MAKE_MEM_DEFINED(p, n);
}

std::optional<bool> is_secret_bytes(const void* p, std::size_t n) {
  if (!RUNNING_ON_VALGRIND) return std::nullopt;
  std::vector<unsigned char> vbits(n);
  if (VALGRIND_GET_VBITS(p, vbits.data(), n) != 1) return std::nullopt;
  bool all = true;
  for (const unsigned char v : vbits) all = all && v == 0xff;
  return all;
}

SecretRandomness::SecretRandomness() {
  testing::observe_random_bytes(
      [](std::span<std::uint8_t> filled) { secret_bytes(filled.data(), filled.size()); });
}

SecretRandomness::~SecretRandomness() {
  testing::observe_random_bytes(nullptr);
}

void fail(const char* file, int line, const char* expr) {
  ++g_failures_in_case;
  std::printf("  %s:%d: check failed: %s\n", file, line, expr);
}

}  // namespace quillmere::crypto::ct

int main() {
  using namespace quillmere::crypto::ct;
  namespace qd = quillmere::crypto::detail;
  // A run meant for one backend must not pass on another without saying so.
  const std::string_view backend = qd::backend_name(qd::active_backend());
  std::printf("backend %.*s\n", static_cast<int>(backend.size()), backend.data());
  if (const char* wanted = std::getenv("QUILLMERE_BACKEND"); wanted != nullptr && backend != wanted) {
    const auto b = qd::backend_from_name(wanted);
    if (b && !qd::backend_supported(*b)) {
      std::printf("skipped: backend %s is not available here\n", wanted);
      return 0;
    }
    std::printf("FAIL backend %s was asked for\n", wanted);
    return 1;
  }
  int passed = 0, failed = 0;
  for (const Case& c : registry()) {
    g_failures_in_case = 0;
    c.fn();
    std::printf("%s %s\n", g_failures_in_case == 0 ? "ok  " : "FAIL", c.name);
    (g_failures_in_case == 0 ? passed : failed) += 1;
  }
  // Memcheck's own findings go to stderr and turn the exit code through
  // --error-exitcode; this line counts the functional checks.
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
