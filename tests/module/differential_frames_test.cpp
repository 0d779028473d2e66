// Differential frames: the built module against the independent oracle of the render rules,
// frame by frame over seeded random cases, each rendered by its own stand-in host with the
// same frame and input pixels. Result, pixels, abort polls, host calls, maths arguments and
// resources must all agree.
//
// VORLANE_DIFFERENTIAL_FRAMES=N runs N frames instead of the quick set, and
// VORLANE_DIFFERENTIAL_SEED=S starts at seed S (default 1).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "harness/stand_in_host.h"
#include "tests/module/differential_case.h"
#include "tests/module/differential_run.h"
#include "tests/oracle/oracle.h"

namespace {

using differential::DifferentialCase;
using differential::Observation;

// The quick set: a few seconds on Linux, fewer frames where each one costs more.
#if defined(_WIN32)
constexpr int kQuickFrames = 1000;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int kQuickFrames = 500;
#else
constexpr int kQuickFrames = 2000;
#endif
constexpr int kFailuresShown = 5;

long EnvironmentNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') {
    return fallback;
  }
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return end != nullptr && *end == '\0' ? value : fallback;
}

// Renders one case with the module and with the oracle; the abort poll, when the case has
// one, is picked from the module's uninterrupted poll count.
testing::AssertionResult FrameAgrees(const harness::Module& module, const DifferentialCase& c) {
  int abortPoll = 0;
  if (c.abort) {
    abortPoll = differential::AbortPoll(c, differential::Observe(module.entry(), true, c, 0).polls);
  }
  const Observation fromModule = differential::Observe(module.entry(), true, c, abortPoll);
  const Observation fromOracle = differential::Observe(oracle::OracleEntry, false, c, abortPoll);
  testing::AssertionResult same = differential::SameObservation(fromModule, fromOracle);
  if (same) {
    return same;
  }
  const std::string command = differential::RenderCommand(c, abortPoll);
  return testing::AssertionFailure()
         << differential::Describe(c, abortPoll) << same.message()
         << (command.empty() ? "" : "\n  reproduce the module's frame: " + command)
         << "\n  run again: VORLANE_DIFFERENTIAL_SEED=" << c.seed
         << " VORLANE_DIFFERENTIAL_FRAMES=1";
}

TEST(DifferentialFrames, SeededFramesMatchTheOracle) {
  const long frames = EnvironmentNumber("VORLANE_DIFFERENTIAL_FRAMES", kQuickFrames);
  const auto firstSeed = static_cast<uint32_t>(EnvironmentNumber("VORLANE_DIFFERENTIAL_SEED", 1));
  harness::Module module;
  long failures = 0;
  for (long i = 0; i < frames; ++i) {
    const DifferentialCase c = differential::MakeCase(firstSeed + static_cast<uint32_t>(i));
    const testing::AssertionResult agrees = FrameAgrees(module, c);
    if (!agrees) {
      ++failures;
      if (failures <= kFailuresShown) {
        ADD_FAILURE() << agrees.message();
      }
    }
  }
  std::printf("differential frames: %ld from seed %u, %ld disagreeing\n", frames, firstSeed,
              failures);
  EXPECT_EQ(failures, 0) << "of " << frames << " frames from seed " << firstSeed;
}

}  // namespace
