// Segment dispatch: the orientation a direction gets, clipping to the widened window, how far
// the window is widened, and the order and rules of the host's lookup tables around the walk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "harness/stand_in_host.h"
#include "render/segment.h"
#include "render/walk.h"
#include "render/walk_profile.h"
#include "render_test_support.h"
#include "tests/oracle/oracle.h"
#include "tests/support/resources.h"

namespace {

using harness::Service;
using render_test::LookupKinds;
using render_test::SamePixels;
using render_test::TestBuffer;
using render_test::VisiblePixels;

// The three colour channels differ within each colour and between the two, so a swapped channel or
// a swapped pair of colours shows up in the pixel comparison with the oracle.
constexpr Pixel8 kInside{255, 200, 40, 90};
constexpr Pixel8 kOutside{255, 30, 220, 160};
constexpr double kSoftness = 0.5;

// The ring's memo as the ring starts it, for the profile it hands its segments.
RingMemo* MemoFor(RingMemo& memo, const WalkProfile& profile) {
  // Has to run again for every new profile: the fixture hands in the same memo for draw after
  // draw, and whatever an earlier segment left in it must not answer for this one.
  StartRingMemo(memo, profile);
  return &memo;
}

// The profile the ring would hand its segments, for the host's pixel aspect.
WalkProfile ProfileFor(harness::StandInHost& host, double thickness, int32_t quality) {
  // The aspect comes from the same inData that DrawSegment is later given, so the profile and the
  // draw cannot disagree about it.
  return MakeWalkProfile(thickness, kSoftness, HostRatioToDouble(host.inData().pixelAspect),
                         quality, kInside, kOutside);
}

// dx and dy are P1 minus P0, with y growing downward. startsAtP1 tells which endpoint the walk
// sets out from, which need not be the one the segment is drawn from.
struct OrientationCase {
  const char* name;
  double dx;
  double dy;
  SegmentOrientation orientation;
  bool startsAtP1;
};

TEST(ChooseOrientation, FollowsTheDirectionTable) {
  // Rows with a nonzero dy start at the lower end: (3, 3) at P1, (3, -3) at P0. Both level rows
  // start at the left end, and zero length starts at P1. Of the four exact diagonals only up left
  // is Y-major, so comparing |dx| with |dy| cannot reproduce the table; the signs decide as well.
  const OrientationCase cases[] = {
      {"diagonal down right", 3, 3, XMajorLeft, true},
      {"diagonal up left", -3, -3, YMajorLeft, false},
      {"diagonal up right", 3, -3, XMajorRight, false},
      {"diagonal down left", -3, 3, XMajorRight, true},
      {"steep down right", 1, 2, YMajorLeft, true},
      {"steep up right", 1, -2, YMajorRight, false},
      {"steep down left", -1, 2, YMajorRight, true},
      {"flat up left", -2, -1, XMajorLeft, false},
      {"flat down right", 2, 1, XMajorLeft, true},
      {"level leftward", -8, 0, XMajorRight, true},
      {"level rightward", 8, 0, XMajorRight, false},
      {"vertical down", 0, 4, YMajorRight, true},
      {"vertical up", 0, -4, YMajorLeft, false},
      {"zero length", 0, 0, XMajorRight, true},
  };
  for (const OrientationCase& c : cases) {
    const SegmentDirection direction = ChooseOrientation(c.dx, c.dy);
    EXPECT_EQ(direction.orientation, c.orientation) << c.name;
    EXPECT_EQ(direction.startsAtP1, c.startsAtP1) << c.name;
  }
}

struct Point {
  double x;
  double y;
};

// Clipped endpoints are expected in the order P0, P1 as drawn. Swapping them into walk order is
// not part of clipping.
struct ClipCase {
  const char* name;
  ClipMargins margins;
  Point p0;
  Point p1;
  bool rejected;
  Point clipped0;  // when not rejected
  Point clipped1;
};

TEST(ClipSegment, ClipsToTheWidenedWindowOrRejects) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // Window -2 <= x <= 102, -2 <= y <= 52 with margins of 2.
  const HostRect clip{0, 0, 50, 100};
  const ClipMargins two{2, 2};
  // In the two-edge row, x = -2 is met at u = 10 / 20, giving y = 64 x 0.5 + 10 = 42, and y = 52
  // at u = 42 / 64, giving x = 20 x 0.65625 - 12 = 1.125. The row passing a corner leaves the y
  // range at u = 7 / 15, before it enters the x range at 8 / 15, so it is rejected although no
  // single edge has both endpoints beyond it.
  const ClipCase cases[] = {
      {"P0 moved onto xlo halfway", two, {-12, 10}, {8, 20}, false, {-2, 15}, {8, 20}},
      {"P1 moved onto xhi", two, {86, 10}, {118, 26}, false, {86, 10}, {102, 18}},
      {"clipped at two edges", two, {-12, 10}, {8, 74}, false, {-2, 42}, {1.125, 52}},
      // (o1 - o0) x u + o0 in that order: o1 x u + o0 x (1 - u) gives ...458.
      {"moved point rounded as the rule orders it",
       two,
       {-10.8, 4.475},
       {30.7, 6.05},
       false,
       {-2, 4.808975903614457},
       {30.7, 6.05}},
      {"inside untouched", two, {3.25, 7.5}, {60.125, 41}, false, {3.25, 7.5}, {60.125, 41}},
      {"endpoints on edges not moved", two, {-2, 10}, {50, 52}, false, {-2, 10}, {50, 52}},
      {"both beyond xlo", two, {-5, 0}, {-3, 40}, true, {}, {}},
      {"both beyond yhi", two, {10, 60}, {50, 53}, true, {}, {}},
      {"passes a corner outside", two, {-10, 5}, {5, -10}, true, {}, {}},
      {"vertical beyond xlo", two, {-5, 10}, {-5, 30}, true, {}, {}},
      {"level beyond ylo", two, {10, -3}, {60, -3}, true, {}, {}},
      {"zero length outside", two, {-5, -5}, {-5, -5}, true, {}, {}},
      {"zero length inside", two, {10, 10}, {10, 10}, false, {10, 10}, {10, 10}},
      {"touches an edge at its endpoint", two, {-2, 10}, {-12, 20}, false, {-2, 10}, {-2, 10}},
      {"line through a corner", two, {-4, 0}, {0, -4}, false, {-2, -2}, {-2, -2}},
      // Each axis is widened by its own margin.
      {"x margin on x edges", {4, 1}, {-3.5, 10}, {10, 10}, false, {-3.5, 10}, {10, 10}},
      {"y margin on y edges", {4, 1}, {10, -1.5}, {20, -1.5}, true, {}, {}},
      // Not finite: nowhere in the window, though the other endpoint lies inside it.
      {"P0 not a number", two, {kNaN, 10}, {20, 10}, true, {}, {}},
      {"P1 not a number", two, {20, 10}, {20, kNaN}, true, {}, {}},
      {"P1 infinite", two, {20, 10}, {kInfinity, 10}, true, {}, {}},
      {"P0 infinite and negative", two, {20, -kInfinity}, {20, 10}, true, {}, {}},
  };
  for (const ClipCase& c : cases) {
    // Built afresh for each row because ClipSegment moves the endpoints in place. Its result is
    // true when something is left to draw; after a rejection the endpoints are not looked at.
    Segment s{c.p0.x, c.p0.y, c.p1.x, c.p1.y};
    EXPECT_EQ(!ClipSegment(clip, c.margins, s), c.rejected) << c.name;
    if (!c.rejected) {
      // Compared exactly, not within a tolerance: the row about rounding order differs from the
      // other formula only in its last digits.
      EXPECT_EQ(s.x0, c.clipped0.x) << c.name;
      EXPECT_EQ(s.y0, c.clipped0.y) << c.name;
      EXPECT_EQ(s.x1, c.clipped1.x) << c.name;
      EXPECT_EQ(s.y1, c.clipped1.y) << c.name;
    }
  }
}

TEST(BandReach, CoversTheBandsFallAndNarrowPixels) {
  struct Case {
    double thickness;
    double aspect;
    ClipMargins margins;
  };
  // In these rows the y reach is the thickness, but at least 1, and the x reach is that value
  // divided by the aspect when the aspect is below 1. Thickness 4 at 0.8 gives 4 / 0.8 = 5;
  // thickness 0.5 at 0.5 is first raised to 1, then gives 2. An aspect above 1 does not shrink the
  // x reach.
  const Case cases[] = {
      {8, 1, {8, 8}},    {8, 2, {8, 8}},     {0.5, 1, {1, 1}}, {1, 1, {1, 1}},
      {8, 0.5, {16, 8}}, {0.5, 0.5, {2, 1}}, {4, 0.8, {5, 4}}, {0.01, 3, {1, 1}},
  };
  for (const Case& c : cases) {
    const ClipMargins margins = BandReach(c.thickness, c.aspect);
    EXPECT_EQ(margins.x, c.margins.x) << c.thickness << " at aspect " << c.aspect;
    EXPECT_EQ(margins.y, c.margins.y) << c.thickness << " at aspect " << c.aspect;
  }
}

// A host with a 61 x 47 output and the clip rectangle x 10..50, y 10..40 inside it.
class DrawSegmentTest : public testing::Test {
 protected:
  // Looping tests also call this by hand, so that each case starts from a new frame and pixels of
  // the case before do not count.
  void SetUp() override {
    harness::FrameSetup setup;
    setup.outputWidth = kWidth;
    setup.outputHeight = kHeight;
    host_.setFrame(setup);
  }

  int32_t draw(Point p0, Point p1, double thickness = kThickness, int32_t quality = 1) {
    const WalkProfile profile = ProfileFor(host_, thickness, quality);
    return DrawSegment(&host_.inData(), kClip, {p0.x, p0.y, p1.x, p1.y}, profile,
                       MemoFor(memo_, profile), &host_.output());
  }

  static constexpr int32_t kWidth = 61;
  static constexpr int32_t kHeight = 47;
  // The third member is the bottom and the fourth the right edge. Widened by the default thickness
  // of 3 this becomes x 7..53, y 7..43, which still lies inside the output.
  static constexpr HostRect kClip{10, 10, 40, 50};
  static constexpr double kThickness = 3;
  harness::StandInHost host_;
  RingMemo memo_;
};

TEST_F(DrawSegmentTest, WalksTheClippedSegmentFromAInItsOrientation) {
  // a and b are the endpoints after clipping and in walk order. For the first case, x = 7 is met
  // halfway, at y = 19, and a segment going down right starts at P1, so a is (17, 24) and b is (7,
  // 19). The steep one-point case needs the orientation chosen before clipping: the zero length
  // left afterwards would give XMajorRight.
  struct Case {
    const char* name;
    Point p0;
    Point p1;
    Point a;
    Point b;
    SegmentOrientation orientation;
  };
  // The window is x 7..53, y 7..43.
  const Case cases[] = {
      {"clipped at xlo", {-3, 14}, {17, 24}, {17, 24}, {7, 19}, XMajorLeft},
      {"level leftward", {30, 25}, {20, 25}, {20, 25}, {30, 25}, XMajorRight},
      {"diagonal up left", {30, 30}, {24, 24}, {30, 30}, {24, 24}, YMajorLeft},
      {"vertical up", {20, 35}, {20, 15}, {20, 35}, {20, 15}, YMajorLeft},
      {"steep down left", {40, 12}, {36, 30}, {36, 30}, {40, 12}, YMajorRight},
      {"one point on the window", {7, 20}, {-3, 30}, {7, 20}, {7, 20}, XMajorRight},
      // Clipped to a point, walked in the direction as drawn: draft mode shows the axes.
      {"one point on the window, steep", {7, 20}, {-3, 40}, {7, 20}, {7, 20}, YMajorRight},
      {"zero length", {25, 25}, {25, 25}, {25, 25}, {25, 25}, XMajorRight},
  };
  for (const Case& c : cases) {
    for (const int32_t quality : {1, 0}) {
      SCOPED_TRACE(std::string(c.name) + (quality == 1 ? "" : ", draft"));
      SetUp();
      ASSERT_EQ(draw(c.p0, c.p1, kThickness, quality), 0);
      TestBuffer expected(kWidth, kHeight);
      // The oracle gets the endpoints already clipped and ordered, and the orientation spelled
      // out, so a mistake in any of DrawSegment's own preparations shows as a pixel difference.
      ASSERT_EQ(oracle::Walk(&host_.inData(), host_.multiplyTable(), c.a.x, c.a.y, c.b.x, c.b.y,
                             quality, kInside, kOutside, kThickness, kSoftness, 0, &expected.record,
                             c.orientation),
                0);
      const harness::Image drawn = host_.outputImage();
      // Without this, two blank images would pass as equal.
      EXPECT_GT(VisiblePixels(drawn.pixels), 0);
      EXPECT_TRUE(SamePixels(drawn.pixels, expected.pixels, kWidth));
    }
  }
}

TEST_F(DrawSegmentTest, NothingInTheWindowIsNotWalkedButTablesComeAndGo) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Point p0;
    Point p1;
  };
  // In the last case y = 20 is inside the window and the line would cross all of it, yet infinite
  // endpoints still mean nothing is walked.
  const Case cases[] = {
      {"beyond one edge", {0, 20}, {5, 30}},
      {"not a number", {nan, 20}, {30, 30}},
      {"infinite", {20, 20}, {30, -inf}},
      {"infinite along its length", {-inf, 20}, {inf, 20}},
  };
  for (const Case& c : cases) {
    SetUp();
    // The list of lookups is compared as a whole below, so it must hold this draw's calls alone.
    host_.clearCalls();
    EXPECT_EQ(draw(c.p0, c.p1), 0) << c.name;
    // Both tables are acquired and released even when clipping leaves nothing. Returning early on
    // a rejected segment, before the lookups, would change what the host sees and fail here.
    EXPECT_EQ(LookupKinds(host_.calls()), (std::vector<int64_t>{2, 3, 6, 7})) << c.name;
    EXPECT_EQ(host_.count(Service::CheckAbort), 0) << c.name;  // no column walked
    EXPECT_EQ(VisiblePixels(host_.outputImage().pixels), 0) << c.name;
    EXPECT_TRUE(test_support::NothingOutstanding(host_.outstanding())) << c.name;
  }
}

TEST_F(DrawSegmentTest, ReleasesWhatWasHandedOutAndKeepsTheFirstError) {
  struct Fault {
    // Counts acquires and releases together, in call order, so these numbers hold only while no
    // earlier acquire is refused.
    int lookupCall;  // 1 acquire 2, 2 acquire 3, 3 release 6, 4 release 7
    int32_t code;
  };
  struct Case {
    const char* name;
    std::vector<Fault> faults;
    int32_t abortCode;  // answered by the walk's first abort check, 0 for none
    int32_t result;
    std::vector<int64_t> kinds;
    bool allReturned;  // a release made to fail keeps its table
  };
  // A refused second table still has the first one released, by kind 6, and kind 7 is not called.
  // A failing first release does not stop the second. The result is the earliest error in time: 23
  // wins over 24, and an abort's 31 over a later 23.
  const Case cases[] = {
      {"no fault", {}, 0, 0, {2, 3, 6, 7}, true},
      {"multiply table refused", {{1, 21}}, 0, 21, {2}, true},
      {"second table refused", {{2, 22}}, 0, 22, {2, 3, 6}, true},
      {"first release fails", {{3, 23}}, 0, 23, {2, 3, 6, 7}, false},
      {"second release fails", {{4, 24}}, 0, 24, {2, 3, 6, 7}, false},
      {"both releases fail", {{3, 23}, {4, 24}}, 0, 23, {2, 3, 6, 7}, false},
      {"abort", {}, 31, 31, {2, 3, 6, 7}, true},
      {"abort then a failing release", {{3, 23}}, 31, 31, {2, 3, 6, 7}, false},
  };
  for (const Case& c : cases) {
    // A new host for each case, so that planned faults and tables kept by a failed release do not
    // carry over into the next one.
    harness::StandInHost host;
    harness::FrameSetup setup;
    setup.outputWidth = kWidth;
    setup.outputHeight = kHeight;
    host.setFrame(setup);
    for (const Fault& fault : c.faults) {
      host.failCall(Service::LookupTable, fault.lookupCall, fault.code);
    }
    if (c.abortCode != 0) {
      host.abortAt(1, c.abortCode);
    }
    RingMemo memo;
    const WalkProfile profile = ProfileFor(host, kThickness, 1);
    // This segment lies wholly inside the clip rectangle, so whether anything is drawn depends on
    // the tables and not on clipping.
    const int32_t result = DrawSegment(&host.inData(), kClip, {15, 15, 30, 20}, profile,
                                       MemoFor(memo, profile), &host.output());
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(LookupKinds(host.calls()), c.kinds) << c.name;
    EXPECT_EQ(host.outstanding().tables == 0, c.allReturned) << c.name;
    // A refused table means nothing is drawn; an abort keeps what the first column drew.
    const bool walked = c.kinds.size() == 4;
    // Four lookups mean both tables were granted, since each granted table has its release
    // attempted even if that fails; a refusal leaves one or three.
    EXPECT_EQ(VisiblePixels(host.outputImage().pixels) > 0, walked) << c.name;
  }
}

}  // namespace
