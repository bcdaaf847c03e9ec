#include "quillmere-crypto/rangeproof_ipp.hpp"

#include <vector>

namespace quillmere::crypto::rangeproof::ipp {

namespace {

void domain_separator(merlin::Transcript& t) {
  t.append_message("dom-sep", types::as_bytes("ipp v1"));
  t.append_u64("n", BITS);
}

Scalar inner_product(std::span<const Scalar> x, std::span<const Scalar> y) {
  Scalar acc;
  for (std::size_t i = 0; i < x.size(); ++i) acc += x[i] * y[i];
  return acc;
}

// Folding the generators point by point costs a double-scalar product per
// generator per round. Instead the folded generators are kept as factors of a
// basis: at length n, basis generator i belongs to folded generator i mod n with
// the accumulated factor g_coeff[i] (h_coeff[i] for H), so L and R are single
// multiscalar products over the basis, first the fixed generators with their
// precomputed tables. Those products grow with the basis, so once the vectors
// are short the folded generators are made into points (one small product
// each) and become the basis for the remaining rounds.
//
// The scalars a and b are l(x) and r(x): the range proof blinds them with s_L
// and s_R so that they could be sent in the clear, which is what the inner-product
// argument only compresses. Their products are therefore taken in variable time.
class Folding {
 public:
  // Length at which the folded generators become the new basis.
  static constexpr std::size_t kRebaseAt = 8;

  Folding(const GeneratorTable& gens, const Scalar& w, std::span<const Scalar, BITS> h_factors)
      : gens_(gens), w_(w) {
    g_coeff_.assign(BITS, Scalar::from_u64(1));
    h_coeff_.assign(h_factors.begin(), h_factors.end());
  }

  // Σ a[j]·G'[lo_g + j] + Σ b[j]·H'[lo_h + j] + c·Q over j < n/2, with Q = w·B.
  Point cross_term(std::span<const Scalar> a, std::size_t lo_g, std::span<const Scalar> b, std::size_t lo_h,
                   std::size_t n, const Scalar& c) {
    const std::size_t half = n / 2;
    statics_.assign(GeneratorTable::MSM_SIZE, Scalar{});
    statics_[GeneratorTable::MSM_B] = c * w_;
    dyn_scalars_.clear();
    dyn_points_.clear();
    for (std::size_t i = 0; i < g_coeff_.size(); ++i) {
      const std::size_t j = i % n;
      if (j >= lo_g && j < lo_g + half) term(a[j - lo_g] * g_coeff_[i], GeneratorTable::MSM_G, G_, i);
      if (j >= lo_h && j < lo_h + half) term(b[j - lo_h] * h_coeff_[i], GeneratorTable::MSM_H, H_, i);
    }
    return gens_.msm.mul(statics_, dyn_scalars_, dyn_points_);
  }

  // G'_lo·u⁻¹ + G'_hi·u and H'_lo·u + H'_hi·u⁻¹, from length n to n/2.
  void fold(std::size_t n, const Scalar& u, const Scalar& u_inv) {
    const std::size_t half = n / 2;
    for (std::size_t i = 0; i < g_coeff_.size(); ++i) {
      const bool low = i % n < half;
      g_coeff_[i] *= low ? u_inv : u;
      h_coeff_[i] *= low ? u : u_inv;
    }
    if (half == kRebaseAt) {
      G_ = rebase(half, GeneratorTable::MSM_G, g_coeff_);
      H_ = rebase(half, GeneratorTable::MSM_H, h_coeff_);
    }
  }

 private:
  // A product term over basis element i: a fixed generator until the rebase.
  void term(const Scalar& s, std::size_t fixed_offset, const std::vector<Point>& rebased, std::size_t i) {
    if (rebased.empty()) {
      statics_[fixed_offset + i] = s;
    } else {
      dyn_scalars_.push_back(s);
      dyn_points_.push_back(rebased[i]);
    }
  }

  std::vector<Point> rebase(std::size_t n, std::size_t fixed_offset, std::vector<Scalar>& coeff) {
    std::vector<Point> folded(n);
    for (std::size_t j = 0; j < n; ++j) {
      statics_.assign(GeneratorTable::MSM_SIZE, Scalar{});
      for (std::size_t i = j; i < coeff.size(); i += n) statics_[fixed_offset + i] = coeff[i];
      folded[j] = gens_.msm.mul(statics_, {}, {});
    }
    coeff.assign(n, Scalar::from_u64(1));
    return folded;
  }

  const GeneratorTable& gens_;
  const Scalar w_;
  std::vector<Scalar> g_coeff_, h_coeff_;
  std::vector<Point> G_, H_;  // the basis once rebased; empty while it is the fixed generators
  std::vector<Scalar> statics_, dyn_scalars_;
  std::vector<Point> dyn_points_;
};

}  // namespace

std::optional<Proof> prove(merlin::Transcript& transcript, const Scalar& w,
                           std::span<const Scalar, BITS> h_factors, std::array<Scalar, BITS>& a,
                           std::array<Scalar, BITS>& b) {
  domain_separator(transcript);
  Folding folding(generator_table(), w, h_factors);
  Proof proof;
  bool refused = false;
  std::size_t n = BITS;
  for (std::size_t round = 0; round < ROUNDS; ++round) {
    const std::size_t half = n / 2;
    const std::span<Scalar> a_lo(a.data(), half), a_hi(a.data() + half, half);
    const std::span<Scalar> b_lo(b.data(), half), b_hi(b.data() + half, half);
    const Scalar c_l = inner_product(a_lo, b_hi);
    const Scalar c_r = inner_product(a_hi, b_lo);
    proof.L[round] = folding.cross_term(a_lo, half, b_hi, 0, n, c_l).compress();
    proof.R[round] = folding.cross_term(a_hi, 0, b_lo, half, n, c_r).compress();
    transcript.append_point("L", proof.L[round]);
    transcript.append_point("R", proof.R[round]);
    refused = refused || proof.L[round] == Bytes32{} || proof.R[round] == Bytes32{};

    const Scalar u = transcript.challenge_scalar("u");
    const Scalar u_inv = u.invert();
    for (std::size_t i = 0; i < half; ++i) {
      a[i] = a_lo[i] * u + u_inv * a_hi[i];
      b[i] = b_lo[i] * u_inv + u * b_hi[i];
    }
    folding.fold(n, u, u_inv);
    n = half;
  }
  proof.a = a[0];
  proof.b = b[0];
  if (refused) return std::nullopt;
  return proof;
}

std::optional<VerificationScalars> verification_scalars(merlin::Transcript& transcript, const Proof& proof) {
  domain_separator(transcript);
  VerificationScalars out;
  std::array<Scalar, ROUNDS> u{};
  for (std::size_t k = 0; k < ROUNDS; ++k) {
    if (!transcript.validate_and_append_point("L", proof.L[k])) return std::nullopt;
    if (!transcript.validate_and_append_point("R", proof.R[k])) return std::nullopt;
    u[k] = transcript.challenge_scalar("u");
    if (u[k].is_zero()) return std::nullopt;
  }
  std::array<Scalar, ROUNDS> u_inv = u;
  Scalar::batch_invert(u_inv);
  Scalar all_inv = Scalar::from_u64(1);
  for (std::size_t k = 0; k < ROUNDS; ++k) {
    all_inv *= u_inv[k];
    out.u_sq[k] = u[k] * u[k];
    out.u_inv_sq[k] = u_inv[k] * u_inv[k];
  }
  // s[i] takes u_k for every set bit of i (bit ROUNDS-1-k) and u_k⁻¹ for every
  // clear one; built from s[0] = Π u_k⁻¹ by multiplying in u_k² bit by bit.
  out.s[0] = all_inv;
  for (std::size_t i = 1; i < BITS; ++i) {
    std::size_t lg = 0;
    while ((std::size_t{2} << lg) <= i) ++lg;
    const std::size_t k = std::size_t{1} << lg;
    out.s[i] = out.s[i - k] * out.u_sq[ROUNDS - 1 - lg];
  }
  return out;
}

}  // namespace quillmere::crypto::rangeproof::ipp
