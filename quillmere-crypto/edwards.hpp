#pragma once

#include <cstddef>
#include <cstdint>

#include "quillmere-crypto/field25519.hpp"

// Points of the twisted Edwards curve -x^2 + y^2 = 1 + d·x^2·y^2 in the coordinate
// systems the group layer computes with, and the ristretto255 maps onto them.
// Internal to quillmere-crypto; everything is constant time unless named vartime.
namespace quillmere::crypto::detail {

// Extended coordinates: x = X/Z, y = Y/Z, x·y = T/Z. Defaults to the identity.
struct EdwardsPoint {
  Fe X = kFeZero;
  Fe Y = kFeOne;
  Fe Z = kFeOne;
  Fe T = kFeZero;
};

// Projective coordinates (X:Y:Z), enough for doubling.
struct ProjectivePoint {
  Fe X, Y, Z;
};

// The result of an addition or doubling before normalisation: x = X/Z, y = Y/T.
struct CompletedPoint {
  Fe X, Y, Z, T;
};

// A point prepared as the right operand of an addition.
struct ProjectiveNiels {
  Fe YpX = kFeOne;
  Fe YmX = kFeOne;
  Fe Z = kFeOne;
  Fe T2d = kFeZero;
};

// As ProjectiveNiels with Z = 1: one multiplication fewer per addition.
struct AffineNiels {
  Fe YpX = kFeOne;
  Fe YmX = kFeOne;
  Fe XY2d = kFeZero;
};

inline EdwardsPoint to_extended(const CompletedPoint& p) {
  return EdwardsPoint{fe_mul(p.X, p.T), fe_mul(p.Y, p.Z), fe_mul(p.Z, p.T), fe_mul(p.X, p.Y)};
}

inline ProjectivePoint to_projective(const CompletedPoint& p) {
  return ProjectivePoint{fe_mul(p.X, p.T), fe_mul(p.Y, p.Z), fe_mul(p.Z, p.T)};
}

inline ProjectivePoint to_projective(const EdwardsPoint& p) {
  return ProjectivePoint{p.X, p.Y, p.Z};
}

inline ProjectiveNiels to_niels(const EdwardsPoint& p) {
  return ProjectiveNiels{fe_add(p.Y, p.X), fe_sub(p.Y, p.X), p.Z, fe_mul(p.T, kD2)};
}

inline CompletedPoint dbl(const ProjectivePoint& p) {
  const Fe xx = fe_square(p.X);
  const Fe yy = fe_square(p.Y);
  const Fe zz2 = fe_add(fe_square(p.Z), fe_square(p.Z));
  const Fe xpy2 = fe_square(fe_add(p.X, p.Y));
  const Fe yy_plus_xx = fe_add(yy, xx);
  const Fe yy_minus_xx = fe_sub(yy, xx);
  return CompletedPoint{fe_sub(xpy2, yy_plus_xx), yy_plus_xx, yy_minus_xx, fe_sub(zz2, yy_minus_xx)};
}

inline CompletedPoint dbl(const EdwardsPoint& p) {
  return dbl(to_projective(p));
}

inline CompletedPoint add(const EdwardsPoint& p, const ProjectiveNiels& q) {
  const Fe pp = fe_mul(fe_add(p.Y, p.X), q.YpX);
  const Fe mm = fe_mul(fe_sub(p.Y, p.X), q.YmX);
  const Fe tt2d = fe_mul(p.T, q.T2d);
  const Fe zz = fe_mul(p.Z, q.Z);
  const Fe zz2 = fe_add(zz, zz);
  return CompletedPoint{fe_sub(pp, mm), fe_add(pp, mm), fe_add(zz2, tt2d), fe_sub(zz2, tt2d)};
}

inline CompletedPoint sub(const EdwardsPoint& p, const ProjectiveNiels& q) {
  const Fe pm = fe_mul(fe_add(p.Y, p.X), q.YmX);
  const Fe mp = fe_mul(fe_sub(p.Y, p.X), q.YpX);
  const Fe tt2d = fe_mul(p.T, q.T2d);
  const Fe zz = fe_mul(p.Z, q.Z);
  const Fe zz2 = fe_add(zz, zz);
  return CompletedPoint{fe_sub(pm, mp), fe_add(pm, mp), fe_sub(zz2, tt2d), fe_add(zz2, tt2d)};
}

inline CompletedPoint add(const EdwardsPoint& p, const AffineNiels& q) {
  const Fe pp = fe_mul(fe_add(p.Y, p.X), q.YpX);
  const Fe mm = fe_mul(fe_sub(p.Y, p.X), q.YmX);
  const Fe txy2d = fe_mul(p.T, q.XY2d);
  const Fe z2 = fe_add(p.Z, p.Z);
  return CompletedPoint{fe_sub(pp, mm), fe_add(pp, mm), fe_add(z2, txy2d), fe_sub(z2, txy2d)};
}

inline CompletedPoint sub(const EdwardsPoint& p, const AffineNiels& q) {
  const Fe pm = fe_mul(fe_add(p.Y, p.X), q.YmX);
  const Fe mp = fe_mul(fe_sub(p.Y, p.X), q.YpX);
  const Fe txy2d = fe_mul(p.T, q.XY2d);
  const Fe z2 = fe_add(p.Z, p.Z);
  return CompletedPoint{fe_sub(pm, mp), fe_add(pm, mp), fe_sub(z2, txy2d), fe_add(z2, txy2d)};
}

inline EdwardsPoint add(const EdwardsPoint& p, const EdwardsPoint& q) {
  return to_extended(add(p, to_niels(q)));
}

inline EdwardsPoint sub(const EdwardsPoint& p, const EdwardsPoint& q) {
  return to_extended(sub(p, to_niels(q)));
}

inline EdwardsPoint neg(const EdwardsPoint& p) {
  return EdwardsPoint{fe_neg(p.X), p.Y, p.Z, fe_neg(p.T)};
}

inline EdwardsPoint dbl_extended(const EdwardsPoint& p) {
  return to_extended(dbl(p));
}

// p·2^k, k >= 1.
EdwardsPoint mul_by_pow2(const EdwardsPoint& p, int k);

// Constant-time choice of x·P from a table of P, 2P, ..., 8P; x in [-8, 8].
ProjectiveNiels select_niels(const ProjectiveNiels table[8], std::int8_t x);
AffineNiels select_affine(const AffineNiels table[8], std::int8_t x);

// P, 2P, ..., 8P.
void multiples_table(const EdwardsPoint& p, ProjectiveNiels out[8]);

// The 64 signed digits e[i] in [-8, 8) (e[63] in [-8, 8]) with s = Σ e[i]·16^i.
// `s` is 32 little-endian bytes below 2^255. Constant time.
void radix16_digits(const std::uint8_t s[32], std::int8_t out[64]);

// Width-w non-adjacent form: out[i] odd in (-2^(w-1), 2^(w-1)) or zero, at most one
// non-zero digit in any w consecutive places. Variable time; public scalars only.
void naf_digits(const std::uint8_t s[32], int w, std::int8_t out[256]);

// Constant-time equality and identity in the ristretto255 sense (points equal modulo
// the 4-torsion the encoding forgets).
std::uint64_t ristretto_eq(const EdwardsPoint& a, const EdwardsPoint& b);
std::uint64_t ristretto_is_identity(const EdwardsPoint& a);

// The ristretto255 encoding of the class of p.
void ristretto_encode(std::uint8_t out[32], const EdwardsPoint& p);
// Only canonical encodings; false otherwise (`out` then unspecified).
bool ristretto_decode(const std::uint8_t in[32], EdwardsPoint& out);
// The one-way map from 32 bytes (bit 255 ignored) to a point.
EdwardsPoint ristretto_elligator(const std::uint8_t in[32]);

// The standard base point (the ed25519 base point, which represents ristretto255's).
const EdwardsPoint& edwards_basepoint();

// Affine form of each point with one shared inversion. Public points only.
void batch_to_affine_niels(const EdwardsPoint* in, AffineNiels* out, std::size_t n);

}  // namespace quillmere::crypto::detail
