#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <span>

// Constant-time checks run under valgrind's memcheck. A case marks its secret
// inputs as undefined memory; memcheck then reports every branch and every memory
// address computed from them ("Conditional jump or move depends on uninitialised
// value", "Use of uninitialised value"). Results are marked defined again before
// they are compared or printed. Outside valgrind the marks do nothing and the cases
// still check their results.
//
// Adding a case: a new ct/<topic>_ct.cpp with
//
//   #include "quillmere-crypto/ct/ct_check.hpp"
//   QM_CT_CASE(schnorr_sign) {
//     Scalar x = Scalar::random();
//     ct::secret(x);
//     auto sig = schnorr::sign(x, Point::base(), msg);
//     ct::declassify(sig);
//     QM_CT_EXPECT(...);
//   }
namespace quillmere::crypto::ct {

using CaseFn = void (*)();

struct Registrar {
  Registrar(const char* name, CaseFn fn);
};

// Marks n bytes at p as secret (undefined to memcheck), or public again.
void secret_bytes(void* p, std::size_t n);
void declassify_bytes(void* p, std::size_t n);

// Non-const on purpose: the compiler must then reload the value from memory after
// the call instead of reusing a copy held in a register, whose marks would be stale.
template <class T>
void secret(T& v) {
  secret_bytes(&v, sizeof v);
}
template <class T>
void declassify(T& v) {
  declassify_bytes(&v, sizeof v);
}

// Texts and byte vectors: their contents, not the objects that hold them.
template <class C>
void secret_contents(C& c) {
  secret_bytes(std::data(c), std::size(c) * sizeof *std::data(c));
}
template <class C>
void declassify_contents(C& c) {
  declassify_bytes(std::data(c), std::size(c) * sizeof *std::data(c));
}

// Under memcheck: whether every byte of [p, p + n) is wholly secret (undefined).
// Outside valgrind nothing is tracked and this says nothing: nullopt.
std::optional<bool> is_secret_bytes(const void* p, std::size_t n);
template <class T>
std::optional<bool> is_secret(const T& v) {
  return is_secret_bytes(&v, sizeof v);
}

// While one exists, every byte drawn from the operating system's random source is
// secret where it enters: the seed of a new wallet, an output's one-time secret,
// signature nonces and the range prover's blinding values. Public uses of
// randomness (the verifier's batch weights) must run outside its scope.
class SecretRandomness {
 public:
  SecretRandomness();
  ~SecretRandomness();
  SecretRandomness(const SecretRandomness&) = delete;
  SecretRandomness& operator=(const SecretRandomness&) = delete;
};

// Records a failed functional check of the running case.
void fail(const char* file, int line, const char* expr);

}  // namespace quillmere::crypto::ct

#define QM_CT_CASE(name)                                                                             \
  static void qm_ct_case_##name();                                                                   \
  static const ::quillmere::crypto::ct::Registrar qm_ct_registrar_##name(#name, &qm_ct_case_##name); \
  static void qm_ct_case_##name()

// Compare only declassified values.
#define QM_CT_EXPECT(cond) ((cond) ? (void)0 : ::quillmere::crypto::ct::fail(__FILE__, __LINE__, #cond))
