#include "quillmere-crypto/rangeproof.hpp"

#include <algorithm>
#include <vector>

#include "quillmere-crypto/commit.hpp"
#include "quillmere-crypto/declassify.hpp"
#include "quillmere-crypto/labels.hpp"
#include "quillmere-crypto/merlin.hpp"
#include "quillmere-crypto/rangeproof_detail.hpp"
#include "quillmere-crypto/rangeproof_generators.hpp"
#include "quillmere-crypto/rangeproof_ipp.hpp"

namespace quillmere::crypto::rangeproof {

namespace {

using merlin::Transcript;

// The constant-time check runs the prover with the value and the blind marked
// secret; what the proof publishes is marked public again where it is made, so
// that only the secret steps before it are checked.

static_assert(PROOF_SIZE == 7 * 32 + ipp::ROUNDS * 64 + 2 * 32);

// The statement part of the transcript: 64 bits, one party.
void domain_separator(Transcript& t) {
  t.append_message("dom-sep", types::as_bytes("rangeproof v1"));
  t.append_u64("n", BITS);
  t.append_u64("m", 1);
}

struct Parsed {
  Bytes32 A, S, T1, T2;
  Scalar t_x, t_x_blinding, e_blinding;
  ipp::Proof ipp;
};

Bytes32 read32(types::ByteView bytes, std::size_t index) {
  Bytes32 out;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(32 * index), 32, out.begin());
  return out;
}

std::optional<Scalar> read_scalar(types::ByteView bytes, std::size_t index) {
  const Bytes32 b = read32(bytes, index);
  return Scalar::from_canonical_bytes(std::span<const std::uint8_t, 32>(b));
}

std::optional<Parsed> parse(types::ByteView bytes) {
  if (bytes.size() != PROOF_SIZE) return std::nullopt;
  Parsed p;
  p.A = read32(bytes, 0);
  p.S = read32(bytes, 1);
  p.T1 = read32(bytes, 2);
  p.T2 = read32(bytes, 3);
  const std::array<std::optional<Scalar>, 5> scalars = {read_scalar(bytes, 4), read_scalar(bytes, 5),
                                                        read_scalar(bytes, 6), read_scalar(bytes, 19),
                                                        read_scalar(bytes, 20)};
  for (const auto& s : scalars)
    if (!s) return std::nullopt;
  p.t_x = *scalars[0];
  p.t_x_blinding = *scalars[1];
  p.e_blinding = *scalars[2];
  for (std::size_t k = 0; k < ipp::ROUNDS; ++k) {
    p.ipp.L[k] = read32(bytes, 7 + 2 * k);
    p.ipp.R[k] = read32(bytes, 8 + 2 * k);
  }
  p.ipp.a = *scalars[3];
  p.ipp.b = *scalars[4];
  return p;
}

Proof serialize(const Parsed& p) {
  Proof out{};
  std::size_t at = 0;
  auto put = [&](const Bytes32& b) {
    std::copy(b.begin(), b.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    at += 32;
  };
  for (const Bytes32* b : {&p.A, &p.S, &p.T1, &p.T2}) put(*b);
  for (const Scalar* s : {&p.t_x, &p.t_x_blinding, &p.e_blinding}) put(s->to_bytes());
  for (std::size_t k = 0; k < ipp::ROUNDS; ++k) {
    put(p.ipp.L[k]);
    put(p.ipp.R[k]);
  }
  put(p.ipp.a.to_bytes());
  put(p.ipp.b.to_bytes());
  return out;
}

// ---- prover ----

// One proof, step by step as the construction's transcript runs. The witness
// (bits, blind and the random blinding values) is wiped however the proof ends.
class Prover {
 public:
  Prover(Transcript& t, std::uint64_t value, const Scalar& blind)
      : t_(t),
        gens_(generator_table()),
        blinding_(commit::generator_h_table()),
        value_(value),
        blind_(blind) {}

  Prover(const Prover&) = delete;
  Prover& operator=(const Prover&) = delete;

  ~Prover() {
    for (auto* v : {&a_L_, &s_L_, &s_R_, &l0_, &r0_, &r1_})
      for (Scalar& s : *v) s.wipe();
    for (Scalar* s : {&blind_, &alpha_, &rho_, &tau1_, &tau2_}) s->wipe();
    value_ = 0;
  }

  std::optional<ProofWithCommitment> run() {
    commit_value();
    commit_bits();
    commit_polynomial();
    if (!open_polynomial()) return std::nullopt;
    if (!inner_product()) return std::nullopt;
    // The construction would publish these too, but a verifier refuses them.
    for (const Bytes32* b : {&p_.A, &p_.S, &p_.T1, &p_.T2})
      if (*b == Bytes32{}) return std::nullopt;
    return ProofWithCommitment{serialize(p_), V_};
  }

 private:
  void commit_value() {
    // The bits are read with shifts and masks only: no branch or index depends on them.
    for (std::size_t i = 0; i < BITS; ++i) a_L_[i] = Scalar::from_u64((value_ >> i) & 1u);
    V_ = Commitment::new_(value_, blind_);
    declassify(V_);
    domain_separator(t_);
    t_.append_point("V", V_);
  }

  // A = alpha·B_blinding + <a_L, G> + <a_R, H> and S = rho·B_blinding + <s_L, G> + <s_R, H>.
  void commit_bits() {
    alpha_ = Scalar::random();
    rho_ = Scalar::random();
    for (std::size_t i = 0; i < BITS; ++i) {
      s_L_[i] = Scalar::random();
      s_R_[i] = Scalar::random();
    }
    // With a_R = a_L − 1, <a_L, G> + <a_R, H> is the sum of G[i] + H[i] over the
    // set bits minus the sum of all H[i]: a constant-time selection per bit
    // instead of a product.
    Point bits = Point::identity();
    for (std::size_t i = 0; i < BITS; ++i) {
      const auto bit = static_cast<std::uint8_t>((value_ >> i) & 1u);
      bits += Point::conditional_select(Point::identity(), gens_.G_plus_H[i], bit);
    }
    p_.A = (blinding_.mul(alpha_) + bits - gens_.H_sum).compress();

    std::vector<Scalar> scalars;
    scalars.reserve(2 * BITS + 1);
    scalars.push_back(rho_);
    for (const Scalar& s : s_L_) scalars.push_back(s);
    for (const Scalar& s : s_R_) scalars.push_back(s);
    p_.S = gens_.blinded_msm.mul(scalars).compress();
    for (Scalar& s : scalars) s.wipe();

    declassify(p_.A);
    declassify(p_.S);
    t_.append_point("A", p_.A);
    t_.append_point("S", p_.S);
    y_ = t_.challenge_scalar("y");
    z_ = t_.challenge_scalar("z");
  }

  // l(X) = l0 + s_L·X and r(X) = r0 + r1·X; T1 and T2 commit to the X and X²
  // coefficients of <l(X), r(X)>.
  void commit_polynomial() {
    const Scalar one = Scalar::from_u64(1);
    const Scalar zz = z_ * z_;
    Scalar exp_y = one, exp_2 = one;
    for (std::size_t i = 0; i < BITS; ++i) {
      l0_[i] = a_L_[i] - z_;
      r0_[i] = exp_y * (a_L_[i] - one + z_) + zz * exp_2;
      r1_[i] = exp_y * s_R_[i];
      exp_y *= y_;
      exp_2 += exp_2;
    }
    Scalar t1, t2;
    for (std::size_t i = 0; i < BITS; ++i) {
      t1 += l0_[i] * r1_[i] + s_L_[i] * r0_[i];
      t2 += s_L_[i] * r1_[i];
    }
    tau1_ = Scalar::random();
    tau2_ = Scalar::random();
    p_.T1 = (Point::mul_base(t1) + blinding_.mul(tau1_)).compress();
    p_.T2 = (Point::mul_base(t2) + blinding_.mul(tau2_)).compress();
    t1.wipe();
    t2.wipe();

    declassify(p_.T1);
    declassify(p_.T2);
    t_.append_point("T_1", p_.T1);
    t_.append_point("T_2", p_.T2);
    x_ = t_.challenge_scalar("x");
  }

  // The evaluations at x and their blinding factors.
  bool open_polynomial() {
    // A zero challenge would cancel every blinding factor.
    if (x_.is_zero()) return false;
    for (std::size_t i = 0; i < BITS; ++i) {
      l_[i] = l0_[i] + s_L_[i] * x_;
      r_[i] = r0_[i] + r1_[i] * x_;
    }
    // Blinded by s_L and s_R, l(x) and r(x) could be published as they are.
    declassify(l_);
    declassify(r_);
    for (std::size_t i = 0; i < BITS; ++i) p_.t_x += l_[i] * r_[i];
    p_.t_x_blinding = z_ * z_ * blind_ + (tau1_ + tau2_ * x_) * x_;
    p_.e_blinding = alpha_ + rho_ * x_;
    declassify(p_.t_x_blinding);
    declassify(p_.e_blinding);
    t_.append_scalar("t_x", p_.t_x);
    t_.append_scalar("t_x_blinding", p_.t_x_blinding);
    t_.append_scalar("e_blinding", p_.e_blinding);
    return true;
  }

  // <l, r> = t_x against G, H·y⁻ⁱ and Q = w·B.
  bool inner_product() {
    const Scalar w = t_.challenge_scalar("w");
    std::array<Scalar, BITS> h_factors;
    const Scalar y_inv = y_.invert();
    h_factors[0] = Scalar::from_u64(1);
    for (std::size_t i = 1; i < BITS; ++i) h_factors[i] = h_factors[i - 1] * y_inv;
    auto proof = ipp::prove(t_, w, h_factors, l_, r_);
    if (!proof) return false;
    p_.ipp = *proof;
    return true;
  }

  Transcript& t_;
  const GeneratorTable& gens_;
  const FixedBase& blinding_;
  std::uint64_t value_;
  Scalar blind_;
  std::array<Scalar, BITS> a_L_, s_L_, s_R_;
  Scalar alpha_, rho_, tau1_, tau2_;
  std::array<Scalar, BITS> l0_, r0_, r1_;
  std::array<Scalar, BITS> l_, r_;
  Scalar y_, z_, x_;
  Bytes32 V_{};
  Parsed p_;
};

// ---- verifier ----

// (z − z²)·Σ yⁱ − z³·Σ 2ⁱ over i < 64.
Scalar delta(const Scalar& y, const Scalar& z) {
  Scalar sum_y, exp_y = Scalar::from_u64(1);
  for (std::size_t i = 0; i < BITS; ++i) {
    sum_y += exp_y;
    exp_y *= y;
  }
  const Scalar sum_2 = Scalar::from_u64(~std::uint64_t{0});
  const Scalar zz = z * z;
  return (z - zz) * sum_y - zz * z * sum_2;
}

struct Challenges {
  Scalar y, z, x, w;
  ipp::VerificationScalars ipp;
};

// The prover's transcript replayed from the proof; nothing when a point that
// must not be the identity is.
std::optional<Challenges> replay(Transcript& t, const Parsed& p, const Bytes32& V) {
  Challenges ch;
  domain_separator(t);
  // A commitment to zero with a zero blind is allowed, as the construction does.
  t.append_point("V", V);
  if (!t.validate_and_append_point("A", p.A) || !t.validate_and_append_point("S", p.S)) return std::nullopt;
  ch.y = t.challenge_scalar("y");
  ch.z = t.challenge_scalar("z");
  if (!t.validate_and_append_point("T_1", p.T1) || !t.validate_and_append_point("T_2", p.T2))
    return std::nullopt;
  ch.x = t.challenge_scalar("x");
  t.append_scalar("t_x", p.t_x);
  t.append_scalar("t_x_blinding", p.t_x_blinding);
  t.append_scalar("e_blinding", p.e_blinding);
  ch.w = t.challenge_scalar("w");
  auto ipp_scalars = ipp::verification_scalars(t, p.ipp);
  if (!ipp_scalars) return std::nullopt;
  ch.ipp = *ipp_scalars;
  return ch;
}

// The polynomial check, weighted by a random c, and the inner-product check as
// one product that must be the identity.
bool check(const Parsed& p, const Bytes32& V, const Challenges& ch) {
  const Scalar c = Scalar::random();
  const Scalar& x = ch.x;
  const Scalar& z = ch.z;
  const Scalar zz = z * z;
  const Scalar& a = p.ipp.a;
  const Scalar& b = p.ipp.b;

  // The proof's own points, then the fixed ones through their precomputed tables.
  std::vector<Scalar> scalars;
  std::vector<Point> points;
  scalars.reserve(5 + 2 * ipp::ROUNDS);
  points.reserve(5 + 2 * ipp::ROUNDS);
  auto add_encoded = [&](const Scalar& s, const Bytes32& enc) {
    const auto pt = Point::decompress(std::span<const std::uint8_t, 32>(enc));
    if (!pt) return false;
    scalars.push_back(s);
    points.push_back(*pt);
    return true;
  };
  if (!add_encoded(Scalar::from_u64(1), p.A) || !add_encoded(x, p.S) || !add_encoded(c * x, p.T1) ||
      !add_encoded(c * x * x, p.T2) || !add_encoded(c * zz, V))
    return false;
  for (std::size_t k = 0; k < ipp::ROUNDS; ++k) {
    if (!add_encoded(ch.ipp.u_sq[k], p.ipp.L[k]) || !add_encoded(ch.ipp.u_inv_sq[k], p.ipp.R[k]))
      return false;
  }

  std::vector<Scalar> fixed(GeneratorTable::MSM_SIZE);
  fixed[GeneratorTable::MSM_B_BLINDING] = -p.e_blinding - c * p.t_x_blinding;
  fixed[GeneratorTable::MSM_B] = ch.w * (p.t_x - a * b) + c * (delta(ch.y, z) - p.t_x);
  const Scalar minus_z = -z;
  const Scalar y_inv = ch.y.invert();
  Scalar exp_y_inv = Scalar::from_u64(1), exp_2 = Scalar::from_u64(1);
  for (std::size_t i = 0; i < BITS; ++i) {
    fixed[GeneratorTable::MSM_G + i] = minus_z - a * ch.ipp.s[i];
    fixed[GeneratorTable::MSM_H + i] = z + exp_y_inv * (zz * exp_2 - b * ch.ipp.s[BITS - 1 - i]);
    exp_y_inv *= y_inv;
    exp_2 += exp_2;
  }
  return generator_table().msm.mul(fixed, scalars, points).is_identity();
}

bool verify_on(Transcript& t, types::ByteView proof_bytes, const Bytes32& V) {
  const auto parsed = parse(proof_bytes);
  if (!parsed) return false;
  const auto challenges = replay(t, *parsed, V);
  return challenges && check(*parsed, V, *challenges);
}

}  // namespace

std::optional<ProofWithCommitment> prove(std::uint64_t value, const Scalar& blind, types::ByteView chain_id) {
  Transcript t(labels::RANGEPROOF_TRANSCRIPT);
  t.append_message(labels::RANGEPROOF_CTX, chain_id);
  return Prover(t, value, blind).run();
}

bool verify(types::ByteView proof, const Bytes32& commitment, types::ByteView chain_id) {
  Transcript t(labels::RANGEPROOF_TRANSCRIPT);
  t.append_message(labels::RANGEPROOF_CTX, chain_id);
  return verify_on(t, proof, commitment);
}

namespace detail {

std::optional<ProofWithCommitment> prove_with_transcript(std::uint64_t value, const Scalar& blind,
                                                         std::string_view transcript_label) {
  Transcript t(transcript_label);
  return Prover(t, value, blind).run();
}

bool verify_with_transcript(types::ByteView proof, const Bytes32& commitment,
                            std::string_view transcript_label) {
  Transcript t(transcript_label);
  return verify_on(t, proof, commitment);
}

}  // namespace detail

}  // namespace quillmere::crypto::rangeproof
