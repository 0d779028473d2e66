// Values no host sends: a ring thicker than any frame asks for, pixels narrower than a quarter
// of their height, a softness outside 0 to 1. Each would cost walks far beyond what any frame
// can cost, so the ring draws nothing and asks the host nothing; the limits themselves draw.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "harness/stand_in_host.h"
#include "render/ring.h"

namespace {

constexpr Pixel8 kInside{255, 200, 40, 90};
constexpr Pixel8 kOutside{255, 30, 220, 160};
constexpr HostRect kWholeOutput{0, 0, 100, 100};  // the default frame's 100 x 100 output
constexpr int32_t kAbortCode = 91;

struct Case {
  const char* name;
  double thickness;
  HostRatio aspect;
  double softness;
  bool draws;
};

TEST(DrawRingLimits, ValuesBeyondWhatAHostSendsDrawNothing) {
  const Case cases[] = {
      {"thickness 0.01", 0.01, {1, 1}, 0.5, true},
      {"thickness just below 0.01", 0.0099999999999999985, {1, 1}, 0.5, false},
      {"thickness 1000", 1000, {1, 1}, 0.5, true},
      {"thickness just above 1000", 1000.0000001, {1, 1}, 0.5, false},
      {"thickness 4104", 4104, {2, 1}, 0.5, false},
      {"aspect 1/4", 8, {1, 4}, 0.5, true},
      {"aspect just below 1/4", 8, {1073741823, 4294967295u}, 0.5, false},
      {"aspect 2 / 2013265921", 8, {2, 2013265921u}, 0.5, false},
      {"aspect 4", 8, {4, 1}, 0.5, true},
      // The denominator is unsigned: 3000000000 is no negative number.
      {"aspect 1/2 over a denominator above 2^31", 8, {1500000000, 3000000000u}, 0.5, true},
      {"aspect 1/4 over a denominator above 2^31", 8, {1073741824, 4294967295u}, 0.5, true},
      {"softness 0", 8, {1, 1}, 0, true},
      {"softness 1", 8, {1, 1}, 1, true},
      {"softness just above 1", 8, {1, 1}, 1.0000153, false},
      {"softness 28913", 8, {1, 1}, 28913.5, false},
      {"softness negative", 8, {1, 1}, -0.0000153, false},
  };
  for (const Case& c : cases) {
    harness::StandInHost host;
    harness::FrameSetup setup;
    setup.pixelAspect = c.aspect;
    host.setFrame(setup);
    host.logMaths = true;
    // A ring that draws is stopped at its first abort check, so that even the thickest is quick.
    host.abortAt(1, kAbortCode);
    const Ring ring{50, 50, 50, 50, c.thickness, c.softness, kInside, kOutside, 1};
    const int32_t result = DrawRing(&host.inData(), kWholeOutput, ring, &host.output());
    EXPECT_EQ(result, c.draws ? kAbortCode : 0) << c.name;
    EXPECT_EQ(host.calls().empty(), !c.draws) << c.name;
  }
}

}  // namespace
