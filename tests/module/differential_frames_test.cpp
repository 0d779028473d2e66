// Differential frames: the built module against the independent oracle of the render rules,
// frame by frame over seeded random cases, each rendered by its own stand-in host with the
// same frame and input pixels. Result, pixels, abort polls, host calls, maths arguments and
// resources must all agree.
//
// VORLANE_DIFFERENTIAL_FRAMES=N runs N frames instead of the quick set, and
// VORLANE_DIFFERENTIAL_SEED=S starts at seed S (default 1). The thick rings likewise with
// VORLANE_THICK_FRAMES and VORLANE_THICK_SEED; VORLANE_THICK_HD_FRAMES=N runs N thick rings
// on HD frames from VORLANE_THICK_SEED, which the quick run leaves out (the oracle takes
// seconds over each).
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
using differential::ThickFrames;

// The quick set: a few seconds on Linux, fewer frames where each one costs more.
#if defined(_WIN32)
constexpr int kQuickFrames = 1000;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int kQuickFrames = 500;
#else
constexpr int kQuickFrames = 2000;
#endif
// Two turns of the thick frames' kinds: the oracle's walk over each band, not the build, sets
// what they cost.
constexpr int kQuickThickFrames = 24;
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

// One seeded set of frames: the variables that size it and pick its first seed, and how a
// seed becomes a case.
struct FrameSet {
  const char* name;
  const char* framesVariable;
  const char* seedVariable;
  long quickFrames;
  DifferentialCase (*make)(uint32_t seed);
};

// Renders one case with the module and with the oracle; the abort poll, when the case has
// one, is picked from the module's uninterrupted poll count.
testing::AssertionResult FrameAgrees(const harness::Module& module, const FrameSet& set,
                                     const DifferentialCase& c) {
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
         << "\n  run again: " << set.seedVariable << "=" << c.seed << " " << set.framesVariable
         << "=1";
}

void ExpectFramesMatchTheOracle(const FrameSet& set) {
  const long frames = EnvironmentNumber(set.framesVariable, set.quickFrames);
  const auto firstSeed = static_cast<uint32_t>(EnvironmentNumber(set.seedVariable, 1));
  harness::Module module;
  long failures = 0;
  for (long i = 0; i < frames; ++i) {
    const DifferentialCase c = set.make(firstSeed + static_cast<uint32_t>(i));
    const testing::AssertionResult agrees = FrameAgrees(module, set, c);
    if (!agrees) {
      ++failures;
      if (failures <= kFailuresShown) {
        ADD_FAILURE() << agrees.message();
      }
    }
  }
  std::printf("%s: %ld from seed %u, %ld disagreeing\n", set.name, frames, firstSeed, failures);
  EXPECT_EQ(failures, 0) << "of " << frames << " frames from seed " << firstSeed;
}

TEST(DifferentialFrames, SeededFramesMatchTheOracle) {
  ExpectFramesMatchTheOracle({"differential frames", "VORLANE_DIFFERENTIAL_FRAMES",
                              "VORLANE_DIFFERENTIAL_SEED", kQuickFrames, differential::MakeCase});
}

// Thick bands are walked in bulk, and their visits that the stored pixel keeps are passed over
// in pieces: rings up to the thickest over small frames, about half aborted at a seeded poll.
TEST(DifferentialFrames, ThickRingsMatchTheOracle) {
  ExpectFramesMatchTheOracle(
      {"thick-ring frames", "VORLANE_THICK_FRAMES", "VORLANE_THICK_SEED", kQuickThickFrames,
       [](uint32_t seed) { return differential::MakeThickCase(seed, ThickFrames::Small); }});
}

TEST(DifferentialFrames, ThickRingsOnHDFramesMatchTheOracle) {
  if (EnvironmentNumber("VORLANE_THICK_HD_FRAMES", 0) <= 0) {
    GTEST_SKIP() << "HD frames belong to the long run: VORLANE_THICK_HD_FRAMES=N";
  }
  ExpectFramesMatchTheOracle(
      {"HD thick-ring frames", "VORLANE_THICK_HD_FRAMES", "VORLANE_THICK_SEED", 0,
       [](uint32_t seed) { return differential::MakeThickCase(seed, ThickFrames::HD); }});
}

}  // namespace
