// The AVX2 backend: the vector formulas over 32-bit multiplications.

#include "quillmere-crypto/backend/backend.hpp"

#if QM_HAVE_X86_BACKENDS

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "quillmere-crypto/backend/vector.hpp"
#include "quillmere-crypto/edwards.hpp"
#include "quillmere-crypto/field25519.hpp"

// Everything below is compiled for AVX2; callers reach it only after
// the dispatch has seen the CPU run it. Library headers stay above this line, so
// no inline function shared with the rest of the program is compiled for it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "quillmere-crypto/backend/avx2/avx2_field.hpp"

namespace quillmere::crypto::detail::avx2 {

#include "quillmere-crypto/backend/vector_curve.inc"

}  // namespace quillmere::crypto::detail::avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // QM_HAVE_X86_BACKENDS
