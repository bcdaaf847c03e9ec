#include <benchmark/benchmark.h>

// Every report names the build it measures: figures from an unoptimised build
// are not the ones users get.
int main(int argc, char** argv) {
  benchmark::AddCustomContext("build_type", QM_BUILD_TYPE);
  benchmark::AddCustomContext("build_flags", QM_BUILD_FLAGS);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
