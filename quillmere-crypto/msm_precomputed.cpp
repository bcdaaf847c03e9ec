// Multiscalar products over fixed points with precomputed tables, and the
// constant-time selection of a point.

#include <algorithm>
#include <array>
#include <vector>

#include "quillmere-crypto/group.hpp"

namespace quillmere::crypto {

namespace {

using detail::AffineNiels;
using detail::EdwardsPoint;
using detail::ProjectiveNiels;

// Width-8 NAF digits for fixed points: odd multiples up to 127·P, built once, so
// a term costs about one addition per nine bits. Points met once get width 5,
// whose eight-entry table is cheap enough to build on the spot.
constexpr int kStaticWidth = 8;
constexpr std::size_t kStaticEntries = std::size_t{1} << (kStaticWidth - 2);
constexpr int kDynamicWidth = 5;
constexpr std::size_t kDynamicEntries = std::size_t{1} << (kDynamicWidth - 2);

using Naf = std::array<std::int8_t, 256>;

int top_digit(const Naf& naf) {
  for (int k = 255; k >= 0; --k)
    if (naf[static_cast<std::size_t>(k)] != 0) return k;
  return -1;
}

template <class Entry>
struct Term {
  const Entry* table;
  Naf naf;
};

template <class Entry>
void add_digit(detail::CompletedPoint& t, const Term<Entry>& term, std::size_t k) {
  const std::int8_t d = term.naf[k];
  if (d > 0) {
    t = detail::add(detail::to_extended(t), term.table[static_cast<std::size_t>(d / 2)]);
  } else if (d < 0) {
    t = detail::sub(detail::to_extended(t), term.table[static_cast<std::size_t>(-d / 2)]);
  }
}

}  // namespace

Point Point::conditional_select(const Point& a, const Point& b, std::uint8_t choice) {
  const std::uint64_t c = choice & 1u;
  Point r = a;
  detail::fe_cmov(r.p_.X, b.p_.X, c);
  detail::fe_cmov(r.p_.Y, b.p_.Y, c);
  detail::fe_cmov(r.p_.Z, b.p_.Z, c);
  detail::fe_cmov(r.p_.T, b.p_.T, c);
  return r;
}

VartimePrecomputedMsm::VartimePrecomputedMsm(std::span<const Point> static_points)
    : count_(static_points.size()) {
  std::vector<EdwardsPoint> multiples(count_ * kStaticEntries);
  for (std::size_t i = 0; i < count_; ++i) {
    EdwardsPoint* row = &multiples[i * kStaticEntries];
    const ProjectiveNiels twice = detail::to_niels(detail::dbl_extended(static_points[i].p_));
    row[0] = static_points[i].p_;
    for (std::size_t j = 1; j < kStaticEntries; ++j) row[j] = detail::to_extended(detail::add(row[j - 1], twice));
  }
  tables_.resize(multiples.size());
  detail::batch_to_affine_niels(multiples.data(), tables_.data(), multiples.size());
}

Point VartimePrecomputedMsm::mul(std::span<const Scalar> static_scalars, std::span<const Scalar> dynamic_scalars,
                                 std::span<const Point> dynamic_points) const {
  const std::size_t n_static = std::min(static_scalars.size(), count_);
  const std::size_t n_dynamic = std::min(dynamic_scalars.size(), dynamic_points.size());

  std::vector<Term<AffineNiels>> statics;
  statics.reserve(n_static);
  int top = -1;
  for (std::size_t i = 0; i < n_static; ++i) {
    if (static_scalars[i].is_zero()) continue;
    Term<AffineNiels>& term = statics.emplace_back();
    term.table = &tables_[i * kStaticEntries];
    detail::naf_digits(static_scalars[i].to_bytes().data(), kStaticWidth, term.naf.data());
    top = std::max(top, top_digit(term.naf));
  }

  std::vector<std::array<ProjectiveNiels, kDynamicEntries>> dynamic_tables(n_dynamic);
  std::vector<Term<ProjectiveNiels>> dynamics(n_dynamic);
  for (std::size_t i = 0; i < n_dynamic; ++i) {
    const EdwardsPoint& p = dynamic_points[i].p_;
    const ProjectiveNiels twice = detail::to_niels(detail::dbl_extended(p));
    EdwardsPoint acc = p;
    dynamic_tables[i][0] = detail::to_niels(acc);
    for (std::size_t j = 1; j < kDynamicEntries; ++j) {
      acc = detail::to_extended(detail::add(acc, twice));
      dynamic_tables[i][j] = detail::to_niels(acc);
    }
    dynamics[i].table = dynamic_tables[i].data();
    detail::naf_digits(dynamic_scalars[i].to_bytes().data(), kDynamicWidth, dynamics[i].naf.data());
    top = std::max(top, top_digit(dynamics[i].naf));
  }

  EdwardsPoint acc;
  if (top < 0) return Point(acc);
  detail::ProjectivePoint r = detail::to_projective(acc);
  for (int k = top;; --k) {
    detail::CompletedPoint t = detail::dbl(r);
    const auto kk = static_cast<std::size_t>(k);
    for (const auto& term : statics) add_digit(t, term, kk);
    for (const auto& term : dynamics) add_digit(t, term, kk);
    if (k == 0) return Point(detail::to_extended(t));
    r = detail::to_projective(t);
  }
}

}  // namespace quillmere::crypto
