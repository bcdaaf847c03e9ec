#include <benchmark/benchmark.h>

#include <array>
#include <vector>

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
// 147 points: the product a 64-bit range-proof verifier takes; 111/112: the Straus/Pippenger
// switch.
BENCHMARK(msm_vartime)->Arg(2)->Arg(64)->Arg(111)->Arg(112)->Arg(147)->Arg(1024);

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
