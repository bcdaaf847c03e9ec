#include "quillmere-mobile/ffi/fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace quillmere::mobile::ffi {

void broken_invariant(const char* what) noexcept {
  std::fprintf(stderr, "quillmere_mobile: %s\n", what);
  std::abort();
}

}  // namespace quillmere::mobile::ffi
