// ring_bench: renders every case through the stand-in host and the built module, direct and
// composite, beside Cairo stroking the same ellipse and the host's clear of the frame alone,
// and the host's buffer services beside memset and memcpy, all in one run; then prints a
// summary of the medians. With --callgrind [direct|composite] [case] it renders one case once
// instead (hd_thick, direct, unless named; a case may also be a scale law frame,
// scale:THICKNESS:SOFTNESS), for an instruction count under valgrind, and after a direct frame
// prints its visible pixels; with --cases it lists each case's name and its module instruction
// target, for scripts.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bench/cairo_ring.h"
#include "bench/callgrind_frame.h"
#include "bench/median_reporter.h"
#include "bench/module_frame.h"
#include "bench/repetitions.h"
#include "bench/ring_cases.h"
#include "bench/service_bench.h"
#include "bench/shade_count.h"
#include "bench/summary_table.h"

namespace {

void ModuleFrames(benchmark::State& state, const RingCase& ring, bool composite) {
  ModuleFrame frame(ring, composite);
  for (auto _ : state) {
    if (frame.render() != 0) {
      state.SkipWithError("the module failed a frame");
      break;
    }
  }
}

void ClearOnly(benchmark::State& state, const RingCase& ring) {
  ModuleFrame frame(ring, false);
  for (auto _ : state) {
    if (frame.clear() != 0) {
      state.SkipWithError("the host failed the clear");
      break;
    }
  }
}

void CairoFrames(benchmark::State& state, const RingCase& ring) {
  CairoRing cairo(ring);
  for (auto _ : state) {
    if (cairo.draw() != CAIRO_STATUS_SUCCESS) {
      state.SkipWithError("Cairo failed a frame");
      break;
    }
  }
}

void RegisterCases() {
  for (const RingCase& ring : kRingCases) {
    ConfigureRepetitions(benchmark::RegisterBenchmark(BenchmarkName(ring, kDirect).c_str(),
                                                      ModuleFrames, ring, false));
    ConfigureRepetitions(benchmark::RegisterBenchmark(BenchmarkName(ring, kComposite).c_str(),
                                                      ModuleFrames, ring, true));
    ConfigureRepetitions(
        benchmark::RegisterBenchmark(BenchmarkName(ring, kCairo).c_str(), CairoFrames, ring));
    ConfigureRepetitions(
        benchmark::RegisterBenchmark(BenchmarkName(ring, kClear).c_str(), ClearOnly, ring));
  }
}

// The arguments after --callgrind: a mode and a case name, each optional, in that order; the
// case a named one or a scale law frame.
int CallgrindMain(int argc, char** argv) {
  const std::string mode = argc >= 3 ? argv[2] : "direct";
  const std::string name = argc >= 4 ? argv[3] : kDefaultCallgrindCase;
  const RingCase* named = FindRingCase(name);
  const std::optional<RingCase> ring = named != nullptr ? *named : ParseScaleCase(name);
  std::string problem;
  if (argc > 4) {
    problem = "too many arguments after --callgrind";
  } else if (mode != "direct" && mode != "composite") {
    problem = "no mode named '" + mode + "'";
  } else if (!ring && name.rfind(kScaleCasePrefix, 0) == 0) {
    problem = "'" + name + "' is not " + kScaleCaseForm +
              " with a whole THICKNESS from 0 to 1000 and a SOFTNESS from 0 to 1";
  } else if (!ring) {
    problem = "no case named '" + name + "'";
  }
  if (!problem.empty()) {
    std::cerr << "ring_bench: " << problem << "\n"
              << "usage: ring_bench --callgrind [direct|composite] [case]\n"
              << "cases: " << RingCaseNames() << " (default " << kDefaultCallgrindCase << "), or "
              << kScaleCaseForm << " (the hd_thick ring at that thickness and softness)\n";
    return 2;
  }
  try {
    return RunCallgrindFrame(*ring, mode == "composite");
  } catch (const std::exception& error) {
    std::cerr << "ring_bench: " << error.what() << "\n";
    return 1;
  }
}

int ListCases() {
  for (const RingCase& ring : kRingCases) {
    std::cout << ring.name << " " << ring.targetInstructions << "\n";
  }
  return 0;
}

bool HasFlag(const std::vector<char*>& args, const char* prefix) {
  for (const char* arg : args) {
    if (std::strncmp(arg, prefix, std::strlen(prefix)) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--callgrind") == 0) {
    return CallgrindMain(argc, argv);
  }
  if (argc == 2 && std::strcmp(argv[1], "--cases") == 0) {
    return ListCases();
  }
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  if (!HasFlag(args, "--benchmark_enable_random_interleaving")) {
    args.push_back(interleave.data());
  }
  // Colour only on a terminal: the table is also kept in files.
  const bool color = isatty(STDOUT_FILENO) && !HasFlag(args, "--benchmark_color=false");
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
    return 1;
  }
  try {
    RegisterCases();
    RegisterServiceBenchmarks();
    MedianReporter reporter(color);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::array<uint64_t, kRingCases.size()> shaded{};
    for (size_t i = 0; i < kRingCases.size(); ++i) {
      shaded[i] = CountShadedPixels(kRingCases[i]);
    }
    PrintSummary(std::cout, reporter, shaded);
    PrintServiceSummary(std::cout, reporter);
  } catch (const std::exception& error) {
    std::cerr << "ring_bench: " << error.what() << "\n";
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
