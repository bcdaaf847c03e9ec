// The AVX-512 IFMA backend: the vector formulas over 52-bit multiply-add lanes.

#include "quillmere-crypto/backend/backend.hpp"

#if QM_HAVE_X86_BACKENDS

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "quillmere-crypto/backend/vector.hpp"
#include "quillmere-crypto/edwards.hpp"
#include "quillmere-crypto/field25519.hpp"

// Everything below is compiled for AVX-512 IFMA; callers reach it only after
// the dispatch has seen the CPU run it. Library headers stay above this line, so
// no inline function shared with the rest of the program is compiled for it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512vl,avx512dq,avx512ifma"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512dq,avx512ifma")
#endif

#include "quillmere-crypto/backend/ifma/ifma_field.hpp"

namespace quillmere::crypto::detail::ifma {

#include "quillmere-crypto/backend/vector_curve.inc"

}  // namespace quillmere::crypto::detail::ifma

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // QM_HAVE_X86_BACKENDS
