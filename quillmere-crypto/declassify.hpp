#pragma once

#include <cstddef>

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#endif

namespace quillmere::crypto {

// Marks a value computed from secrets as public from here on: a result the caller
// is told anyway (a proof element, a phrase's length, whether a typed word is in
// the list). The constant-time check runs the secret paths under valgrind's
// memcheck with their secrets marked undefined; a mark here ends that tracking
// for what the code may branch on by design. Nothing happens outside valgrind.
inline void declassify_bytes(void* p, std::size_t n) {
#ifdef VALGRIND_MAKE_MEM_DEFINED
  VALGRIND_MAKE_MEM_DEFINED(p, n);
#else
  (void)p;
  (void)n;
#endif
}

// Non-const on purpose: the caller then reads the value back from memory, not
// from a register copy whose marks would be stale.
template <class T>
void declassify(T& v) {
  declassify_bytes(&v, sizeof v);
}

}  // namespace quillmere::crypto
