// Multiscalar products over fixed points with precomputed tables, in variable
// and in constant time, and the constant-time selection of a point.

#include <algorithm>
#include <array>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include <sodium.h>

#include "quillmere-crypto/backend/vector.hpp"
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

// One non-zero digit: at its bit position, add or subtract an odd multiple.
using Step = detail::MsmStep;

// The non-zero digits of all terms grouped by bit position, so the doubling loop
// visits only them instead of testing every term at every position.
//
// Its two lists run to a few hundred kilobytes for a proof's verification: past
// the allocator's threshold, they would be handed back to the system after every
// call and faulted in again on the next, so each thread keeps them across calls
// (one schedule at a time per thread).
class Schedule {
 public:
  Schedule() : pending_(scratch().pending), steps_(scratch().steps) {
    pending_.clear();
    steps_.clear();
  }
  Schedule(const Schedule&) = delete;
  Schedule& operator=(const Schedule&) = delete;

  template <class Entry>
  void add_term(const Entry* table, const Naf& naf) {
    for (std::size_t k = 0; k < naf.size(); ++k) {
      const std::int8_t d = naf[k];
      if (d == 0) continue;
      const std::size_t idx = static_cast<std::size_t>(d > 0 ? d : -d) / 2;
      pending_.push_back({k, Step{&table[idx], std::is_same_v<Entry, AffineNiels>, d < 0}});
      ++count_[k];
    }
  }

  // Steps ordered by bit position; offsets[k]..offsets[k+1] are those of position k.
  void finish() {
    std::size_t at = 0;
    for (std::size_t k = 0; k < 256; ++k) {
      offsets_[k] = at;
      at += count_[k];
    }
    offsets_[256] = at;
    steps_.resize(at);
    std::array<std::size_t, 257> fill = offsets_;
    for (const auto& [k, step] : pending_) steps_[fill[k]++] = step;
  }

  int top() const {
    for (int k = 255; k >= 0; --k)
      if (count_[static_cast<std::size_t>(k)] != 0) return k;
    return -1;
  }

  const Step* steps() const { return steps_.data(); }
  const std::size_t* offsets() const { return offsets_.data(); }

  std::span<const Step> at(std::size_t k) const {
    return std::span<const Step>(steps_).subspan(offsets_[k], count_[k]);
  }

 private:
  struct Scratch {
    std::vector<std::pair<std::size_t, Step>> pending;
    std::vector<Step> steps;
  };
  static Scratch& scratch() {
    thread_local Scratch kept;
    return kept;
  }

  std::vector<std::pair<std::size_t, Step>>& pending_;
  std::vector<Step>& steps_;
  std::array<std::size_t, 256> count_{};
  std::array<std::size_t, 257> offsets_{};
};

void apply(detail::CompletedPoint& t, const Step& step) {
  const EdwardsPoint e = detail::to_extended(t);
  if (step.affine) {
    const auto& q = *static_cast<const AffineNiels*>(step.entry);
    t = step.negative ? detail::sub(e, q) : detail::add(e, q);
  } else {
    const auto& q = *static_cast<const ProjectiveNiels*>(step.entry);
    t = step.negative ? detail::sub(e, q) : detail::add(e, q);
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
    for (std::size_t j = 1; j < kStaticEntries; ++j)
      row[j] = detail::to_extended(detail::add(row[j - 1], twice));
  }
  tables_.resize(multiples.size());
  detail::batch_to_affine_niels(multiples.data(), tables_.data(), multiples.size());
}

Point VartimePrecomputedMsm::mul(std::span<const Scalar> static_scalars,
                                 std::span<const Scalar> dynamic_scalars,
                                 std::span<const Point> dynamic_points) const {
  const std::size_t n_static = std::min(static_scalars.size(), count_);
  const std::size_t n_dynamic = std::min(dynamic_scalars.size(), dynamic_points.size());

  Schedule schedule;
  Naf naf;
  for (std::size_t i = 0; i < n_static; ++i) {
    if (static_scalars[i].is_zero()) continue;
    detail::naf_digits(static_scalars[i].to_bytes().data(), kStaticWidth, naf.data());
    schedule.add_term(&tables_[i * kStaticEntries], naf);
  }

  std::vector<std::array<ProjectiveNiels, kDynamicEntries>> dynamic_tables(n_dynamic);
  for (std::size_t i = 0; i < n_dynamic; ++i) {
    const EdwardsPoint& p = dynamic_points[i].p_;
    const ProjectiveNiels twice = detail::to_niels(detail::dbl_extended(p));
    EdwardsPoint acc = p;
    dynamic_tables[i][0] = detail::to_niels(acc);
    for (std::size_t j = 1; j < kDynamicEntries; ++j) {
      acc = detail::to_extended(detail::add(acc, twice));
      dynamic_tables[i][j] = detail::to_niels(acc);
    }
    detail::naf_digits(dynamic_scalars[i].to_bytes().data(), kDynamicWidth, naf.data());
    schedule.add_term(dynamic_tables[i].data(), naf);
  }
  schedule.finish();

  EdwardsPoint acc;
  const int top = schedule.top();
  if (top < 0) return Point(acc);
  if (const auto* v = detail::vector_ops())
    return Point(v->run_schedule(schedule.steps(), schedule.offsets(), top));
  detail::ProjectivePoint r = detail::to_projective(acc);
  for (int k = top;; --k) {
    detail::CompletedPoint t = detail::dbl(r);
    for (const Step& step : schedule.at(static_cast<std::size_t>(k))) apply(t, step);
    if (k == 0) return Point(detail::to_extended(t));
    r = detail::to_projective(t);
  }
}

PrecomputedMsm::PrecomputedMsm(std::span<const Point> points) : count_(points.size()) {
  std::vector<EdwardsPoint> multiples(count_ * 8);
  for (std::size_t i = 0; i < count_; ++i) {
    EdwardsPoint* row = &multiples[i * 8];
    const ProjectiveNiels p = detail::to_niels(points[i].p_);
    row[0] = points[i].p_;
    for (std::size_t j = 1; j < 8; ++j) row[j] = detail::to_extended(detail::add(row[j - 1], p));
  }
  tables_.resize(multiples.size());
  detail::batch_to_affine_niels(multiples.data(), tables_.data(), multiples.size());
  lanes_.prepare(tables_.data(), tables_.size());
}

Point PrecomputedMsm::mul(std::span<const Scalar> scalars) const {
  const std::size_t n = std::min(scalars.size(), count_);
  if (n == 0) return Point::identity();
  // Straus with signed radix-16 digits, every digit looked up in constant time.
  std::vector<std::array<std::int8_t, 64>> digits(n);
  for (std::size_t i = 0; i < n; ++i) detail::radix16_digits(scalars[i].to_bytes().data(), digits[i].data());
  const detail::VectorOps* v = detail::vector_ops();
  if (const detail::LaneBlock* lanes = lanes_.for_ops(v)) {
    const Point r(v->precomputed_mul(lanes, digits.data(), n));
    for (auto& d : digits) sodium_memzero(d.data(), d.size());
    return r;
  }
  detail::CompletedPoint sum = detail::add(EdwardsPoint{}, AffineNiels{});
  for (int k = 63; k >= 0; --k) {
    if (k != 63) {
      // Doublings need no T, so the sum stays projective between additions.
      detail::ProjectivePoint r = detail::to_projective(sum);
      for (int d = 0; d < 3; ++d) r = detail::to_projective(detail::dbl(r));
      sum = detail::dbl(r);
    }
    for (std::size_t i = 0; i < n; ++i)
      sum = detail::add(detail::to_extended(sum),
                        detail::select_affine(&tables_[8 * i], digits[i][static_cast<std::size_t>(k)]));
  }
  for (auto& d : digits) sodium_memzero(d.data(), d.size());
  return Point(detail::to_extended(sum));
}

}  // namespace quillmere::crypto
