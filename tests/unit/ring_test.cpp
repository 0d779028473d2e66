// The ring's tessellation: how many steps a quarter gets, where its segments lie, the abort
// check after every step, and the geometry that draws nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "harness/stand_in_host.h"
#include "render/ring.h"
#include "render/segment.h"
#include "render_test_support.h"
#include "tests/oracle/oracle.h"

namespace {

using harness::Call;
using harness::Service;
using render_test::LookupKinds;
using render_test::SamePixels;
using render_test::SegmentsPerRingCheck;
using render_test::TestBuffer;
using render_test::VisiblePixels;

constexpr double kPi = 3.141592653589793;
constexpr Pixel8 kInside{255, 200, 40, 90};
constexpr Pixel8 kOutside{255, 30, 220, 160};
constexpr double kSoftness = 0.5;
constexpr HostRect kWholeOutput{0, 0, 100, 100};  // the default frame's 100 x 100 output

struct Ring {
  double width = 50;
  double height = 50;
  double thickness = 8;
};

// A ring around the default frame's centre (50, 50), drawn into the host's output.
int32_t DrawAroundCentre(harness::StandInHost& host, const Ring& ring) {
  const ::Ring drawn{50,        50,      ring.width, ring.height,          ring.thickness,
                     kSoftness, kInside, kOutside,   host.inData().quality};
  return DrawRing(&host.inData(), kWholeOutput, drawn, &host.output());
}

// Returns the host it was given, so that a caller can go on to set logMaths in the same statement.
harness::StandInHost& HostWithAspect(harness::StandInHost& host, HostRatio aspect) {
  harness::FrameSetup setup;
  setup.pixelAspect = aspect;
  host.setFrame(setup);
  return host;
}

// A segment acquires kind 2 once, so counting that kind counts the segments begun, including one
// whose acquisition was refused.
int64_t CountKind(const std::vector<Call>& calls, int64_t kind) {
  int64_t n = 0;
  for (int64_t k : LookupKinds(calls)) {
    n += k == kind ? 1 : 0;
  }
  return n;
}

// The expected count is the mean diameter over the thickness, rounded up and held between 8 and
// 90.
TEST(DrawRing, StepsFollowTheMeanDiameterInThicknesses) {
  struct Case {
    Ring ring;
    HostRatio aspect;
    double meanInThicknesses;  // what the host's ceil is asked
    int steps;
  };
  // The width is divided by the pixel aspect before the mean is taken: 400 x 200 at aspect 2/1 and
  // thickness 4 gives (200 + 200) / 2 / 4 = 50, while at 1/1 it gives 75. The mean 6.25 is raised
  // to 8 steps, 8.5 rounds up to 9, and 91 is cut to 90.
  const Case cases[] = {
      {{50, 50, 8}, {1, 1}, 6.25, 8},      {{32, 32, 4}, {1, 1}, 8, 8},
      {{34, 34, 4}, {1, 1}, 8.5, 9},       {{400, 200, 4}, {1, 1}, 75, 75},
      {{360, 360, 4}, {1, 1}, 90, 90},     {{364, 364, 4}, {1, 1}, 91, 90},
      {{2000, 2000, 1}, {1, 1}, 2000, 90}, {{100, 50, 8}, {2, 1}, 6.25, 8},
      {{400, 200, 4}, {2, 1}, 50, 50},     {{0.005, 100, 8}, {1, 1}, 6.2503125, 8},
  };
  for (const Case& c : cases) {
    harness::StandInHost host;
    HostWithAspect(host, c.aspect).logMaths = true;
    ASSERT_EQ(DrawAroundCentre(host, c.ring), 0);

    const std::vector<Call>& calls = host.calls();
    // Four segments, then the ring's own abort check, for every step.
    EXPECT_EQ(SegmentsPerRingCheck(calls), std::vector<int>(c.steps, 4)) << c.steps;
    // SegmentsPerRingCheck leaves out segments that follow the last check, so the total is
    // compared as well.
    EXPECT_EQ(CountKind(calls, 2), 4 * c.steps);

    std::vector<Service> maths;
    std::vector<double> arguments;
    for (const Call& call : calls) {
      if (call.service == Service::Ceil || call.service == Service::Cos ||
          call.service == Service::Sin) {
        maths.push_back(call.service);
        arguments.push_back(call.real);
      }
    }
    // One ceil, then a cosine and a sine for each step: 17 calls for 8 steps. A mismatch must end
    // the test here, because the indexing below relies on this size.
    ASSERT_EQ(maths.size(), 1u + 2u * c.steps);
    EXPECT_EQ(maths[0], Service::Ceil);
    EXPECT_EQ(arguments[0], c.meanInThicknesses);
    // Cosine then sine of each arc point's angle, the angles summed step by step.
    const double step = kPi / (2.0 * c.steps);
    // The first angle asked for is one step, not zero: the starting point on the axis needs no
    // cosine or sine.
    double angle = 0;
    for (int i = 0; i < c.steps; ++i) {
      // The sum is repeated in the same way as in the ring, since i * step could differ in the
      // last bits and the comparisons below are exact.
      angle += step;
      EXPECT_EQ(maths[1 + 2 * i], Service::Cos);
      EXPECT_EQ(maths[2 + 2 * i], Service::Sin);
      EXPECT_EQ(arguments[1 + 2 * i], angle) << "step " << i << " of " << c.steps;
      EXPECT_EQ(arguments[2 + 2 * i], angle) << "step " << i << " of " << c.steps;
    }
  }
}

// Rejection is not an error: the result is 0, the call log stays empty even with the maths logged,
// and no output pixel becomes visible.
TEST(DrawRing, TooThinOrNotANumberDrawsNothingAndAsksNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Ring ring;
    HostRatio aspect;
  };
  // The last two aspects reach their values by division: 1 / 0 is infinite and 0 / 0 is not a
  // number.
  const Case cases[] = {
      {"thickness 0.005", {50, 50, 0.005}, {1, 1}},
      {"thickness 0", {50, 50, 0}, {1, 1}},
      {"thickness not a number", {50, 50, nan}, {1, 1}},
      {"thickness infinite", {50, 50, inf}, {1, 1}},
      {"width infinite", {inf, 50, 8}, {1, 1}},
      {"height not a number", {50, nan, 8}, {1, 1}},
      {"aspect 0", {50, 50, 8}, {0, 1}},
      {"aspect negative", {50, 50, 8}, {-1, 1}},
      {"aspect infinite", {50, 50, 8}, {1, 0}},
      {"aspect not a number", {50, 50, 8}, {0, 0}},
  };
  for (const Case& c : cases) {
    harness::StandInHost host;
    HostWithAspect(host, c.aspect).logMaths = true;
    EXPECT_EQ(DrawAroundCentre(host, c.ring), 0) << c.name;
    EXPECT_TRUE(host.calls().empty()) << c.name;
    EXPECT_EQ(VisiblePixels(host.outputImage().pixels), 0) << c.name;
  }
}

TEST(DrawRing, ASmallRingIsOneDotAtTheCentre) {
  struct Case {
    int lookupFault;  // the LookupTable call made to fail, 0 for none
    int32_t result;
  };
  // The dot is a single segment with four LookupTable calls, two acquisitions and then two
  // releases. Fault 1 refuses the first table and fault 4 fails the last release; either way the
  // host's code must come back as the result.
  for (const Case c : {Case{0, 0}, Case{1, 41}, Case{4, 42}}) {
    harness::StandInHost host;
    HostWithAspect(host, {1, 1});
    if (c.lookupFault != 0) {
      host.failCall(Service::LookupTable, c.lookupFault, c.result);
    }
    EXPECT_EQ(DrawAroundCentre(host, {0, 0, 8}), c.result);
    EXPECT_EQ(CountKind(host.calls(), 2), 1);
    EXPECT_TRUE(SegmentsPerRingCheck(host.calls()).empty());  // no check after the dot
    if (c.result == 0) {
      // The dot is expected to equal a segment of no length, with both ends at (50, 50).
      TestBuffer expected(100, 100);
      ASSERT_EQ(oracle::DrawSegment(&host.inData(), kWholeOutput, 50, 50, 50, 50, 1, kInside,
                                    kOutside, 8, kSoftness, 0, &expected.record),
                0);
      // Without this, two blank pictures would pass the comparison that follows.
      EXPECT_GT(VisiblePixels(expected.pixels), 0);
      EXPECT_TRUE(SamePixels(host.outputImage().pixels, expected.pixels, 100));
    }
  }
}

// A ring is small by its diameters in pixels: the width as the pixel aspect corrects it.
TEST(DrawRing, SmallnessIsJudgedOnTheCorrectedWidth) {
  struct Case {
    const char* name;
    double width, height;
    HostRatio aspect;
    int segments;  // 1 for the dot, 32 for a ring of 8 steps
  };
  // Both the corrected width and the height must be below 0.01 for a dot. At aspect 2/1 a width of
  // 0.015 becomes 0.0075 and is small; at 1/4 a width of 0.005 becomes 0.02 and is not, which
  // gives 8 steps of 4 segments, 32 in all.
  const Case cases[] = {
      {"both below 0.01", 0.009, 0.009, {1, 1}, 1},
      {"a width of 0.01 is not small", 0.01, 0.001, {1, 1}, 32},
      {"a height of 0.01 is not small", 0.001, 0.01, {1, 1}, 32},
      {"wide pixels make 0.015 small", 0.015, 0.005, {2, 1}, 1},
      {"narrow pixels make 0.005 not small", 0.005, 0.005, {1, 4}, 32},
  };
  for (const Case& c : cases) {
    harness::StandInHost host;
    HostWithAspect(host, c.aspect);
    EXPECT_EQ(DrawAroundCentre(host, {c.width, c.height, 8}), 0) << c.name;
    EXPECT_EQ(CountKind(host.calls(), 2), c.segments) << c.name;
  }
}

// Arms an abort of `code` at the first CheckAbort after the nth release of lookup kind 7.
void AbortAfterSegment(harness::StandInHost& host, int nth, int32_t code) {
  // The count is shared because std::function may copy the lambda, and a captured pointer lets the
  // const call operator change it.
  auto releases = std::make_shared<int>(0);
  host.onCall = [&host, releases, nth, code](const Call& call) {
    // The increment comes last in the condition, so that other calls are not counted; the equality
    // arms the abort once.
    if (call.service == Service::LookupTable && call.args.at(1) == 7 && ++*releases == nth) {
      // abortAt takes a number counted from the first check, and the walks make checks too, so the
      // number is worked out when the release happens. The next check is the ring's own if nth is
      // a multiple of 4; otherwise it falls within the following segment.
      host.abortAt(host.callNumber(Service::CheckAbort) + 1, code);
    }
  };
}

TEST(DrawRing, TheFirstStepRunsFromTheRightmostPointAndIsMirroredFourWays) {
  harness::StandInHost host;
  HostWithAspect(host, {1, 1});
  // Four segments make one step, so the output holds just the first step when the drawing stops.
  AbortAfterSegment(host, 4, 57);
  ASSERT_EQ(DrawAroundCentre(host, {}), 57);
  host.onCall = nullptr;

  // (cx + 25, cy) to (cx + 25 cos(pi/16), cy + 25 sin(pi/16)) around (50, 50), then mirrored
  // about the vertical axis, both axes, and the horizontal axis.
  struct Segment {
    double x0, y0, x1, y1;
  };
  // Mirroring about the centre takes x to 100 - x and y to 100 - y: 74.5196 becomes 25.4804 and
  // 54.8773 becomes 45.1227.
  const Segment firstStep[] = {
      {75, 50, 74.51963201008076, 54.877258050403206},
      {25, 50, 25.480367989919245, 54.877258050403206},
      {25, 50, 25.480367989919245, 45.122741949596794},
      {75, 50, 74.51963201008076, 45.122741949596794},
  };
  TestBuffer expected(100, 100);
  for (const Segment& s : firstStep) {
    ASSERT_EQ(oracle::DrawSegment(&host.inData(), kWholeOutput, s.x0, s.y0, s.x1, s.y1, 1, kInside,
                                  kOutside, 8, kSoftness, 0, &expected.record),
              0);
  }
  EXPECT_TRUE(SamePixels(host.outputImage().pixels, expected.pixels, 100));
}

TEST(DrawRing, StopsAtTheFirstErrorWithWhatWasDrawn) {
  struct Case {
    const char* name;
    std::function<void(harness::StandInHost&)> arm;
    int32_t result;
    // A segment that fails still counts, since its first acquisition is in the log.
    int64_t segments;         // kind-2 acquisitions made
    std::vector<int> checks;  // segments before each of the ring's abort checks
    Service lastService;      // nothing follows the error
    int64_t lastKind;         // of the last call when it is a LookupTable call
  };
  // Twelve releases end the third step, so the ring's third check aborts. With four lookups a
  // segment, lookup 21 = 5 x 4 + 1 is the sixth segment's first, after one complete step. Check 1
  // belongs to the first segment's walk, which still releases its tables before the error is
  // returned, so the last call is of kind 7.
  const Case cases[] = {
      {"abort after the third step",
       [](harness::StandInHost& h) { AbortAfterSegment(h, 12, 61); },
       61,
       12,
       {4, 4, 4},
       Service::CheckAbort,
       0},
      {"sixth segment refused its table",
       [](harness::StandInHost& h) { h.failCall(Service::LookupTable, 21, 62); },
       62,
       6,
       {4},
       Service::LookupTable,
       2},
      {"walk aborted in the first segment",
       [](harness::StandInHost& h) { h.abortAt(1, 63); },
       63,
       1,
       {},
       Service::LookupTable,
       7},
  };
  for (const Case& c : cases) {
    harness::StandInHost host;
    HostWithAspect(host, {1, 1});
    c.arm(host);
    EXPECT_EQ(DrawAroundCentre(host, {}), c.result) << c.name;
    const std::vector<Call>& calls = host.calls();
    EXPECT_EQ(CountKind(calls, 2), c.segments) << c.name;
    EXPECT_EQ(SegmentsPerRingCheck(calls), c.checks) << c.name;
    // Reading back() from an empty vector is undefined, so an empty log ends the test here.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().service, c.lastService) << c.name;
    if (c.lastService == Service::LookupTable) {
      EXPECT_EQ(calls.back().args.at(1), c.lastKind) << c.name;
    }
    // An error does not clear the output: what was drawn before it stays, even when the first
    // segment's walk is aborted.
    EXPECT_GT(VisiblePixels(host.outputImage().pixels), 0) << c.name;
    host.onCall = nullptr;
  }
}

}  // namespace
