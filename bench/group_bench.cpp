#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "quillmere-crypto/backend/backend.hpp"
#include "quillmere-crypto/group.hpp"

namespace qc = quillmere::crypto;

namespace {

qc::Point random_point() {
  std::array<std::uint8_t, 64> bytes;
  for (auto& b : bytes) b = static_cast<std::uint8_t>(qc::Scalar::random().to_bytes()[0]);
  return qc::Point::from_uniform_bytes(bytes);
}

void random_inputs(std::size_t n, std::vector<qc::Scalar>& scalars, std::vector<qc::Point>& points) {
  const qc::Point p = random_point();
  for (std::size_t i = 0; i < n; ++i) {
    scalars.push_back(qc::Scalar::random());
    points.push_back(qc::Scalar::random() * p);
  }
}

namespace qd = qc::detail;

// The backend the group layer picked (QUILLMERE_BACKEND overrides it), shown in
// the benchmark's header.
const bool kBackendShown = [] {
  benchmark::AddCustomContext("group_backend", std::string(qd::backend_name(qd::active_backend())));
  return true;
}();

// Runs a case on one backend and restores the automatic choice after.
class OnBackend {
 public:
  explicit OnBackend(qd::Backend b) : before_(qd::active_backend()) { qd::force_backend(b); }
  ~OnBackend() { qd::force_backend(before_); }
  OnBackend(const OnBackend&) = delete;
  OnBackend& operator=(const OnBackend&) = delete;

 private:
  qd::Backend before_;
};

// Registers `fn` once more for each backend this CPU runs, named name_serial,
// name_avx2, ..., so each backend's gain shows in one run.
template <class Fn>
void per_backend(const char* name, Fn fn, std::int64_t arg = -1) {
  for (qd::Backend b : {qd::Backend::serial, qd::Backend::avx2, qd::Backend::ifma}) {
    if (!qd::backend_supported(b)) continue;
    auto* bm =
        benchmark::RegisterBenchmark((std::string(name) + "_" + std::string(qd::backend_name(b))).c_str(),
                                     [b, fn](benchmark::State& state) {
                                       const OnBackend on(b);
                                       fn(state);
                                     });
    if (arg >= 0) bm->Arg(arg);
  }
}

}  // namespace

static void point_scalarmult(benchmark::State& state) {
  const qc::Point p = random_point();
  const qc::Scalar s = qc::Scalar::random();
  for (auto _ : state) benchmark::DoNotOptimize(s * p);
}
BENCHMARK(point_scalarmult);

static void point_mul_base(benchmark::State& state) {
  const qc::Scalar s = qc::Scalar::random();
  benchmark::DoNotOptimize(qc::Point::mul_base(s));  // builds the table outside the loop
  for (auto _ : state) benchmark::DoNotOptimize(qc::Point::mul_base(s));
}
BENCHMARK(point_mul_base);

static void point_decompress(benchmark::State& state) {
  const qc::Bytes32 enc = random_point().compress();
  for (auto _ : state)
    benchmark::DoNotOptimize(qc::Point::decompress(std::span<const std::uint8_t, 32>(enc)));
}
BENCHMARK(point_decompress);

static void point_compress(benchmark::State& state) {
  const qc::Point p = random_point();
  for (auto _ : state) benchmark::DoNotOptimize(p.compress());
}
BENCHMARK(point_compress);

static void point_add(benchmark::State& state) {
  const qc::Point p = random_point(), q = random_point();
  for (auto _ : state) benchmark::DoNotOptimize(p + q);
}
BENCHMARK(point_add);

static void msm_vartime(benchmark::State& state) {
  std::vector<qc::Scalar> scalars;
  std::vector<qc::Point> points;
  random_inputs(static_cast<std::size_t>(state.range(0)), scalars, points);
  for (auto _ : state) benchmark::DoNotOptimize(qc::Point::vartime_multiscalar_mul(scalars, points));
}
BENCHMARK(msm_vartime)->Name("msm_vartime_256")->Arg(256);
// 147 points: the product a 64-bit range-proof verifier takes; 111/112 and 63/64: the
// Straus/Pippenger switch of the serial and of the vector backends.
BENCHMARK(msm_vartime)->Arg(2)->Arg(63)->Arg(64)->Arg(111)->Arg(112)->Arg(147)->Arg(1024);

static void msm_ct(benchmark::State& state) {
  std::vector<qc::Scalar> scalars;
  std::vector<qc::Point> points;
  random_inputs(static_cast<std::size_t>(state.range(0)), scalars, points);
  for (auto _ : state) benchmark::DoNotOptimize(qc::Point::multiscalar_mul(scalars, points));
}
BENCHMARK(msm_ct)->Name("msm_ct_128")->Arg(128);

static void scalar_mul(benchmark::State& state) {
  const qc::Scalar a = qc::Scalar::random(), b = qc::Scalar::random();
  for (auto _ : state) benchmark::DoNotOptimize(a * b);
}
BENCHMARK(scalar_mul);

static void scalar_invert(benchmark::State& state) {
  const qc::Scalar a = qc::Scalar::random();
  for (auto _ : state) benchmark::DoNotOptimize(a.invert());
}
BENCHMARK(scalar_invert);

namespace {

// The rows above once more on each backend. Not point_mul_base: its table is
// prepared once, for the backend of the run.
const bool kPerBackend = [] {
  per_backend("point_scalarmult", point_scalarmult);
  per_backend("msm_vartime_256", msm_vartime, 256);
  per_backend("msm_ct_128", msm_ct, 128);
  return true;
}();

}  // namespace
