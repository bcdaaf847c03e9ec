#include "quillmere-crypto/rangeproof.hpp"

#include <algorithm>
#include <vector>

#include "quillmere-crypto/commit.hpp"
#include "quillmere-crypto/labels.hpp"
#include "quillmere-crypto/merlin.hpp"
#include "quillmere-crypto/rangeproof_detail.hpp"
#include "quillmere-crypto/rangeproof_generators.hpp"
#include "quillmere-crypto/rangeproof_ipp.hpp"

namespace quillmere::crypto::rangeproof {

namespace {

using merlin::Transcript;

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

// The prover's secrets, wiped however the proof ends.
struct Witness {
  std::array<Scalar, BITS> a_L, s_L, s_R;
  Scalar blind, alpha, rho, tau1, tau2;

  ~Witness() {
    for (auto* v : {&a_L, &s_L, &s_R})
      for (Scalar& s : *v) s.wipe();
    for (Scalar* s : {&blind, &alpha, &rho, &tau1, &tau2}) s->wipe();
  }
};

bool is_identity_encoding(const Bytes32& b) {
  return b == Bytes32{};
}

std::optional<ProofWithCommitment> prove_on(Transcript& t, std::uint64_t value, const Scalar& blind) {
  const GeneratorTable& gens = generator_table();
  const Point& B_blinding = commit::generator_h();
  const FixedBase& blinding = commit::generator_h_table();
  const Scalar one = Scalar::from_u64(1);

  Witness w;
  w.blind = blind;
  // The bits are read with shifts and masks only: no branch or index depends on them.
  for (std::size_t i = 0; i < BITS; ++i) w.a_L[i] = Scalar::from_u64((value >> i) & 1u);

  const Bytes32 V = Commitment::new_(value, blind);
  domain_separator(t);
  t.append_point("V", V);

  w.alpha = Scalar::random();
  w.rho = Scalar::random();
  for (std::size_t i = 0; i < BITS; ++i) {
    w.s_L[i] = Scalar::random();
    w.s_R[i] = Scalar::random();
  }
  Parsed p;
  // A = alpha·B_blinding + Σ a_L[i]·G[i] + a_R[i]·H[i] with a_R = a_L − 1, that is
  // alpha·B_blinding + Σ (G[i] + H[i] where the bit is set) − Σ H[i]: a
  // constant-time selection per bit instead of a product.
  {
    Point bits = Point::identity();
    for (std::size_t i = 0; i < BITS; ++i) {
      const auto bit = static_cast<std::uint8_t>((value >> i) & 1u);
      bits += Point::conditional_select(Point::identity(), gens.G_plus_H[i], bit);
    }
    p.A = (blinding.mul(w.alpha) + bits - gens.H_sum).compress();
  }
  {
    std::vector<Scalar> scalars;
    std::vector<Point> points;
    scalars.reserve(2 * BITS + 1);
    points.reserve(2 * BITS + 1);
    scalars.push_back(w.rho);
    points.push_back(B_blinding);
    scalars.insert(scalars.end(), w.s_L.begin(), w.s_L.end());
    points.insert(points.end(), gens.G.begin(), gens.G.end());
    scalars.insert(scalars.end(), w.s_R.begin(), w.s_R.end());
    points.insert(points.end(), gens.H.begin(), gens.H.end());
    p.S = Point::multiscalar_mul(scalars, points).compress();
    for (Scalar& s : scalars) s.wipe();
  }
  t.append_point("A", p.A);
  t.append_point("S", p.S);
  const Scalar y = t.challenge_scalar("y");
  const Scalar z = t.challenge_scalar("z");
  const Scalar zz = z * z;

  // l(X) = l0 + l1·X and r(X) = r0 + r1·X; t1 and t2 are the X and X² terms of <l, r>.
  std::array<Scalar, BITS> l0, r0, r1;
  {
    Scalar exp_y = one, exp_2 = one;
    for (std::size_t i = 0; i < BITS; ++i) {
      l0[i] = w.a_L[i] - z;
      r0[i] = exp_y * (w.a_L[i] - one + z) + zz * exp_2;
      r1[i] = exp_y * w.s_R[i];
      exp_y *= y;
      exp_2 += exp_2;
    }
  }
  Scalar t1, t2;
  for (std::size_t i = 0; i < BITS; ++i) {
    t1 += l0[i] * r1[i] + w.s_L[i] * r0[i];
    t2 += w.s_L[i] * r1[i];
  }
  w.tau1 = Scalar::random();
  w.tau2 = Scalar::random();
  p.T1 = (Point::mul_base(t1) + blinding.mul(w.tau1)).compress();
  p.T2 = (Point::mul_base(t2) + blinding.mul(w.tau2)).compress();
  t1.wipe();
  t2.wipe();
  t.append_point("T_1", p.T1);
  t.append_point("T_2", p.T2);
  const Scalar x = t.challenge_scalar("x");
  // A zero challenge would cancel every blinding factor.
  if (x.is_zero()) return std::nullopt;

  // l = l(x), r = r(x): blinded by s_L and s_R, so that they could be revealed.
  std::array<Scalar, BITS> l, r;
  for (std::size_t i = 0; i < BITS; ++i) {
    l[i] = l0[i] + w.s_L[i] * x;
    r[i] = r0[i] + r1[i] * x;
    l0[i].wipe();
    r0[i].wipe();
    r1[i].wipe();
  }
  for (std::size_t i = 0; i < BITS; ++i) p.t_x += l[i] * r[i];
  p.t_x_blinding = zz * w.blind + (w.tau1 + w.tau2 * x) * x;
  p.e_blinding = w.alpha + w.rho * x;
  t.append_scalar("t_x", p.t_x);
  t.append_scalar("t_x_blinding", p.t_x_blinding);
  t.append_scalar("e_blinding", p.e_blinding);

  // The inner-product argument binds t_x through Q = w·B.
  const Scalar w_challenge = t.challenge_scalar("w");
  // H is scaled by y⁻ⁱ inside the argument rather than as points.
  std::array<Scalar, BITS> h_factors;
  const Scalar y_inv = y.invert();
  h_factors[0] = one;
  for (std::size_t i = 1; i < BITS; ++i) h_factors[i] = h_factors[i - 1] * y_inv;
  auto ipp_proof = ipp::prove(t, w_challenge, h_factors, l, r);
  if (!ipp_proof) return std::nullopt;
  p.ipp = *ipp_proof;

  for (const Bytes32* b : {&p.A, &p.S, &p.T1, &p.T2})
    if (is_identity_encoding(*b)) return std::nullopt;
  return ProofWithCommitment{serialize(p), V};
}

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

bool verify_on(Transcript& t, types::ByteView proof_bytes, const Bytes32& V) {
  const auto parsed = parse(proof_bytes);
  if (!parsed) return false;
  const Parsed& p = *parsed;

  domain_separator(t);
  // A commitment to zero with a zero blind is allowed, as the construction does.
  t.append_point("V", V);
  if (!t.validate_and_append_point("A", p.A) || !t.validate_and_append_point("S", p.S)) return false;
  const Scalar y = t.challenge_scalar("y");
  const Scalar z = t.challenge_scalar("z");
  if (!t.validate_and_append_point("T_1", p.T1) || !t.validate_and_append_point("T_2", p.T2)) return false;
  const Scalar x = t.challenge_scalar("x");
  t.append_scalar("t_x", p.t_x);
  t.append_scalar("t_x_blinding", p.t_x_blinding);
  t.append_scalar("e_blinding", p.e_blinding);
  const Scalar w = t.challenge_scalar("w");
  const auto vs = ipp::verification_scalars(t, p.ipp);
  if (!vs) return false;

  // Both checks, the polynomial one weighted by a random c, as one product that
  // must be the identity.
  const Scalar c = Scalar::random();
  const Scalar zz = z * z;
  const Scalar& a = p.ipp.a;
  const Scalar& b = p.ipp.b;

  const Scalar y_inv = y.invert();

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
    if (!add_encoded(vs->u_sq[k], p.ipp.L[k]) || !add_encoded(vs->u_inv_sq[k], p.ipp.R[k])) return false;
  }

  const GeneratorTable& gens = generator_table();
  std::vector<Scalar> fixed(GeneratorTable::MSM_SIZE);
  fixed[GeneratorTable::MSM_B_BLINDING] = -p.e_blinding - c * p.t_x_blinding;
  fixed[GeneratorTable::MSM_B] = w * (p.t_x - a * b) + c * (delta(y, z) - p.t_x);
  const Scalar minus_z = -z;
  Scalar exp_y_inv = Scalar::from_u64(1), exp_2 = Scalar::from_u64(1);
  for (std::size_t i = 0; i < BITS; ++i) {
    fixed[GeneratorTable::MSM_G + i] = minus_z - a * vs->s[i];
    fixed[GeneratorTable::MSM_H + i] = z + exp_y_inv * (zz * exp_2 - b * vs->s[BITS - 1 - i]);
    exp_y_inv *= y_inv;
    exp_2 += exp_2;
  }
  return gens.msm.mul(fixed, scalars, points).is_identity();
}

}  // namespace

std::optional<ProofWithCommitment> prove(std::uint64_t value, const Scalar& blind, types::ByteView chain_id) {
  Transcript t(labels::RANGEPROOF_TRANSCRIPT);
  t.append_message(labels::RANGEPROOF_CTX, chain_id);
  return prove_on(t, value, blind);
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
  return prove_on(t, value, blind);
}

bool verify_with_transcript(types::ByteView proof, const Bytes32& commitment,
                            std::string_view transcript_label) {
  Transcript t(transcript_label);
  return verify_on(t, proof, commitment);
}

}  // namespace detail

}  // namespace quillmere::crypto::rangeproof
