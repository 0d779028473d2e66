// How every benchmark of ring_bench is run: repetitions interleaved at random across all
// benchmarks (ring_bench turns that on), each giving a median, so that a burst of load on the
// shared machine does not fall on one contender alone.
#pragma once

#include <benchmark/benchmark.h>

inline constexpr int kRepetitions = 9;
inline constexpr double kMinSecondsPerRepetition = 0.1;

inline void ConfigureRepetitions(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(kMinSecondsPerRepetition)
      ->Repetitions(kRepetitions)
      ->ReportAggregatesOnly(true);
}
