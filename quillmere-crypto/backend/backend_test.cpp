// Every vector backend against the serial one and libsodium, on the same random
// inputs. The whole crypto suite (RFC 9496 vectors, range-proof vectors) also
// runs once per backend; see quillmere-crypto/CMakeLists.txt.

#include "quillmere-crypto/backend/backend.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quillmere-crypto/group.hpp"
#include "quillmere-crypto/group_batch.hpp"

using namespace quillmere::crypto;
using detail::Backend;

namespace {

class Rng {
 public:
  explicit Rng(std::uint8_t tag) { seed_[0] = tag; }
  std::array<std::uint8_t, 64> bytes() {
    std::array<std::uint8_t, 64> out;
    ++seed_[1];
    if (seed_[1] == 0) ++seed_[2];
    randombytes_buf_deterministic(out.data(), out.size(), seed_.data());
    return out;
  }
  Scalar scalar() { return Scalar::from_bytes_wide(bytes()); }
  Point point() { return Point::from_uniform_bytes(bytes()); }

 private:
  std::array<std::uint8_t, randombytes_SEEDBYTES> seed_{};
};

// Scalars that stress the digit recodings: zero, small, the largest, and random.
Scalar edge_or_random(Rng& rng, std::size_t i) {
  switch (i % 7) {
    case 0:
      return Scalar{};
    case 1:
      return Scalar::from_u64(1);
    case 2:
      return -Scalar::from_u64(1);
    case 3:
      return Scalar::from_u64(0x8888888888888888);  // every radix-16 digit at -8 after recentring
    default:
      return rng.scalar();
  }
}

std::vector<Backend> vector_backends() {
  std::vector<Backend> out;
  for (Backend b : {Backend::avx2, Backend::ifma})
    if (detail::backend_supported(b)) out.push_back(b);
  return out;
}

// f() computed on backend b, the active backend restored after.
template <class F>
auto on_backend(Backend b, F f) {
  const Backend before = detail::active_backend();
  detail::force_backend(b);
  std::optional r(f());
  detail::force_backend(before);
  return r;
}

Bytes32 on(Backend b, const std::function<Point()>& f) {
  return on_backend(b, [&] { return f().compress(); }).value();
}

class VectorBackend : public ::testing::TestWithParam<Backend> {};

TEST_P(VectorBackend, ScalarMultiplicationAgreesWithSerialAndLibsodium) {
  // Enough random products that the intermediate limbs roam over their bounds.
  Rng rng(1);
  for (std::size_t i = 0; i < 400; ++i) {
    const Scalar s = edge_or_random(rng, i);
    // The identity and a point with a 4-torsion component among the inputs.
    const Point p = i == 5 ? Point::identity() : rng.point();
    const Bytes32 vec = on(GetParam(), [&] { return s * p; });
    EXPECT_EQ(vec, on(Backend::serial, [&] { return s * p; })) << i;
    Bytes32 sodium{};
    const Bytes32 enc = p.compress();
    if (crypto_scalarmult_ristretto255(sodium.data(), s.to_bytes().data(), enc.data()) != 0) sodium.fill(0);
    EXPECT_EQ(vec, sodium) << i;
  }
}

TEST_P(VectorBackend, FixedBaseMultiplicationAgreesWithSerial) {
  Rng rng(2);
  const Point base = rng.point();
  // A table serves the backend that built it, so each side builds its own.
  const std::optional<FixedBase> vec = on_backend(GetParam(), [&] { return FixedBase(base); });
  const std::optional<FixedBase> ser = on_backend(Backend::serial, [&] { return FixedBase(base); });
  for (std::size_t i = 0; i < 32; ++i) {
    const Scalar s = edge_or_random(rng, i);
    EXPECT_EQ(on(GetParam(), [&] { return Point::mul_base(s); }),
              on(Backend::serial, [&] { return Point::mul_base(s); }));
    EXPECT_EQ(on(GetParam(), [&] { return vec->mul(s); }), on(Backend::serial, [&] { return ser->mul(s); }));
    // A table of another backend still gives the right product.
    EXPECT_EQ(on(GetParam(), [&] { return ser->mul(s); }), on(Backend::serial, [&] { return ser->mul(s); }));
  }
}

TEST_P(VectorBackend, MultiscalarProductsAgreeWithSerial) {
  Rng rng(3);
  // Straus below the Pippenger switch, Pippenger at and above it with every window width.
  for (std::size_t n : {1, 2, 7, 9, 63, 64, 111, 112, 200, 600, 1100}) {
    std::vector<Scalar> scalars;
    std::vector<Point> points;
    for (std::size_t i = 0; i < n; ++i) {
      scalars.push_back(edge_or_random(rng, i));
      points.push_back(i == 4 ? Point::identity() : rng.point());
    }
    const Bytes32 serial =
        on(Backend::serial, [&] { return Point::vartime_multiscalar_mul(scalars, points); });
    EXPECT_EQ(on(GetParam(), [&] { return Point::vartime_multiscalar_mul(scalars, points); }), serial) << n;
    if (n <= 200) {
      EXPECT_EQ(on(GetParam(), [&] { return Point::multiscalar_mul(scalars, points); }), serial) << n;
    }
  }
}

TEST_P(VectorBackend, PrecomputedProductsAgreeWithSerial) {
  Rng rng(4);
  std::vector<Point> fixed, dynamic;
  std::vector<Scalar> fs, ds;
  for (std::size_t i = 0; i < 20; ++i) {
    fixed.push_back(rng.point());
    fs.push_back(edge_or_random(rng, i));
  }
  for (std::size_t i = 0; i < 6; ++i) {
    dynamic.push_back(rng.point());
    ds.push_back(edge_or_random(rng, i + 3));
  }
  const VartimePrecomputedMsm vmsm(fixed);
  EXPECT_EQ(on(GetParam(), [&] { return vmsm.mul(fs, ds, dynamic); }),
            on(Backend::serial, [&] { return vmsm.mul(fs, ds, dynamic); }));
  const std::optional<PrecomputedMsm> vec = on_backend(GetParam(), [&] { return PrecomputedMsm(fixed); });
  const std::optional<PrecomputedMsm> ser =
      on_backend(Backend::serial, [&] { return PrecomputedMsm(fixed); });
  EXPECT_EQ(on(GetParam(), [&] { return vec->mul(fs); }), on(Backend::serial, [&] { return ser->mul(fs); }));
  EXPECT_EQ(on(GetParam(), [&] { return ser->mul(fs); }), on(Backend::serial, [&] { return ser->mul(fs); }));
}

INSTANTIATE_TEST_SUITE_P(Backends, VectorBackend, ::testing::ValuesIn(vector_backends()),
                         [](const auto& info) { return std::string(detail::backend_name(info.param)); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(VectorBackend);

TEST(Backend, NamesRoundTripAndSerialIsAlwaysThere) {
  for (Backend b : {Backend::serial, Backend::avx2, Backend::ifma})
    EXPECT_EQ(detail::backend_from_name(detail::backend_name(b)), b);
  EXPECT_FALSE(detail::backend_from_name("neon"));
  EXPECT_TRUE(detail::backend_supported(Backend::serial));
}

TEST(Backend, RequestedBackendIsActive) {
  // The suite runs once per backend through QUILLMERE_BACKEND; a run must not
  // pass on another backend without saying so.
  const char* wanted = std::getenv("QUILLMERE_BACKEND");
  if (wanted == nullptr) GTEST_SKIP() << "no backend requested";
  const auto b = detail::backend_from_name(wanted);
  ASSERT_TRUE(b.has_value()) << wanted;
  if (!detail::backend_supported(*b)) GTEST_SKIP() << wanted << " is not available on this CPU";
  EXPECT_EQ(detail::active_backend(), *b);
}

// One choice serves every operation: the batched scan runs on the backend the
// group layer uses, and on any backend the CPU runs.
TEST(Backend, TheBatchedScanFollowsTheActiveBackend) {
  using detail::BatchPath;
  const std::pair<Backend, BatchPath> pairs[] = {{Backend::serial, BatchPath::serial},
                                                 {Backend::avx2, BatchPath::avx2},
                                                 {Backend::ifma, BatchPath::ifma}};
  for (const auto& [b, path] : pairs) {
    EXPECT_EQ(detail::batch_path_supported(path), detail::backend_supported(b)) << detail::backend_name(b);
    if (!detail::backend_supported(b)) continue;
    EXPECT_EQ(on_backend(b, [] { return detail::batch_path_selected(); }), path) << detail::backend_name(b);
  }
}

}  // namespace
