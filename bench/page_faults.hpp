#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

// Page faults per iteration of a benchmark's loop, as a counter beside its time:
// scratch that the allocator hands back to the system and faults in again on
// every call shows here.
class PageFaultCounter {
 public:
  PageFaultCounter() : start_(minor_faults()) {}
  void report(benchmark::State& state) const {
    state.counters["page_faults"] =
        benchmark::Counter(static_cast<double>(minor_faults() - start_), benchmark::Counter::kAvgIterations);
  }

 private:
  static long minor_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
  }
  long start_;
};
