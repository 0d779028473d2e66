// The oracle against values worked out by hand from the render rules, so that its agreement
// with the module means something: rounding, the profile and shading, the merge, clipping,
// orientation, the walk's worked example and draft rows, the ring's segment counts and the
// render command's calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "harness/stand_in_host.h"
#include "tests/oracle/oracle.h"
#include "tests/support/frames.h"
#include "tests/support/image_compare.h"
#include "tests/support/resources.h"
#include "tests/support/rounding_cases.h"

namespace {

using harness::Service;
using harness::StandInHost;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// The same hand-worked table that the core and the module's export are held to.
TEST(OracleRounding, HalvesGoUpAndOutOfRangeSaturates) {
  for (const test_support::RoundingCase& c : test_support::RoundingCases()) {
    EXPECT_EQ(oracle::RoundHalfUp(c.x), c.expected) << test_support::HexOf(c.x);
  }
}

TEST(OracleRounding, TruncationSaturates) {
  struct Case {
    double x;
    int32_t truncated;
  };
  const Case cases[] = {{2147483647.9, kMax},
                        {2147483648.0, kMax},
                        {-2147483648.9, kMin},
                        {-2147483649.0, kMin},
                        {-0.7, 0},
                        {6.99, 6},
                        {NAN, 0},
                        {INFINITY, kMax},
                        {-INFINITY, kMin}};
  for (const Case& c : cases) {
    EXPECT_EQ(oracle::TruncateSaturating(c.x), c.truncated) << "x = " << c.x;
  }
}

TEST(OracleShading, ProfilesOfTheWorkedThicknesses) {
  const oracle::Profile p = oracle::MakeProfile(8, 0.5);
  EXPECT_EQ(p.mixScale, 0.25);
  EXPECT_EQ(p.fallSlope, 1 / 4.5);
  EXPECT_EQ(p.innerRadius, 1.75);
  EXPECT_EQ(p.outerRadius, 6.25);
  EXPECT_EQ(p.maxAlpha, 255);
  EXPECT_EQ(p.mixContrast, 1);
  const oracle::Profile thin = oracle::MakeProfile(0.5, 0.5);
  EXPECT_EQ(thin.maxAlpha, 128);
  EXPECT_EQ(thin.innerRadius, 0);
  EXPECT_EQ(thin.outerRadius, 1);
  EXPECT_EQ(thin.mixContrast, 0.125);
  const oracle::Profile none = oracle::MakeProfile(0, 0.5);
  EXPECT_EQ(none.mixScale, 0);
  EXPECT_EQ(none.maxAlpha, 0);
}

TEST(OracleShading, DistancesToAlphaAndMix) {
  struct Case {
    double thickness;
    double softness;
    double distance;
    int alpha;
    int mix;
  };
  const Case cases[] = {
      {8, 0.5, 0, 255, 0},      {8, 0.5, 1, 255, 64},    {8, 0.5, 2, 241, 128},
      {8, 0.5, 3, 184, 191},    {8, 0.5, 4, 128, 255},   {8, 0.5, 6, 14, 255},
      {8, 0.5, 6.25, 0, 255},   {8, 0.5, -3, 184, 191},  {2, 0, 0, 255, 64},
      {2, 0, 0.5, 255, 128},    {2, 0, 1, 128, 191},     {2, 0, 1.5, 0, 191},
      {1, 0.3, 0, 255, 95},     {1, 0.3, 0.5, 128, 159}, {0.5, 0.5, 0, 128, 111},
      {0.5, 0.5, 0.5, 64, 143}, {3, 1, 1.5, 128, 223},   {0, 0.5, 0, 0, 127},
      {0, 0.5, 2, 0, 127},
  };
  for (const Case& c : cases) {
    const oracle::Shade shade =
        oracle::ShadeDistance(c.distance, oracle::MakeProfile(c.thickness, c.softness));
    EXPECT_EQ(shade.alpha, c.alpha)
        << "T " << c.thickness << " s " << c.softness << " d " << c.distance;
    EXPECT_EQ(shade.mix, c.mix) << "T " << c.thickness << " s " << c.softness << " d "
                                << c.distance;
  }
}

TEST(OracleMerge, MostOpaqueWinsAndTiesGoTowardTheInside) {
  StandInHost host;
  const uint8_t* table = host.multiplyTable();
  const Pixel8 inside{0, 200, 100, 10};
  const Pixel8 outside{0, 0, 50, 250};
  struct Case {
    Pixel8 stored;
    uint8_t alpha;
    uint8_t mix;
    Pixel8 expected;
  };
  const Case cases[] = {
      {{0, 9, 9, 9}, 10, 0, {10, 200, 100, 10}},          // onto alpha 0: written whole
      {{0, 9, 9, 9}, 10, 255, {10, 0, 50, 250}},          // mix 255: exactly the outside
      {{11, 9, 9, 9}, 10, 0, {11, 9, 9, 9}},              // stored more opaque: kept
      {{10, 0, 50, 250}, 10, 0, {10, 200, 100, 10}},      // tie, nearer the inside: replaced
      {{10, 200, 100, 10}, 10, 255, {10, 200, 100, 10}},  // tie, farther: kept
      {{10, 0, 50, 250}, 10, 255, {10, 0, 50, 250}},      // tie, the same colour: kept
      {{10, 0, 150, 250}, 10, 255, {10, 0, 150, 250}},    // tie, as near, another: kept
  };
  for (const Case& c : cases) {
    Pixel8 pixel = c.stored;
    oracle::Merge(&pixel, c.alpha, c.mix, inside, outside, 0, table);
    EXPECT_TRUE(test_support::SamePixel(pixel, c.expected))
        << test_support::PixelText(pixel) << " from " << test_support::PixelText(c.stored);
  }
}

TEST(OracleClip, WindowWidenedByTheReach) {
  struct Case {
    double thickness;
    double aspect;
    double x0, y0, x1, y1;
    bool rejected;
    double cx0, cy0, cx1, cy1;  // clipped, when not rejected
  };
  const Case cases[] = {
      {2, 1, -12, 10, 8, 20, false, -2, 15, 8, 20},   // clipped at xlo with u = 0.5
      {2, 1, -5, 10, -3, 20, true, 0, 0, 0, 0},       // both beyond xlo
      {2, 1, -2, 10, 8, 20, false, -2, 10, 8, 20},    // on the edge: not moved
      {2, 1, -12, -3, -3, -12, true, 0, 0, 0, 0},     // passes the corner outside
      {2, 1, 10, -5, 20, -5, true, 0, 0, 0, 0},       // level, beyond ylo
      {2, 1, 40, 60, 40, 60, true, 0, 0, 0, 0},       // a point outside
      {0.5, 1, -1, 10, 5, 10, false, -1, 10, 5, 10},  // thin: reach 1
      {0.5, 1, -1.5, 10, -1.2, 10, true, 0, 0, 0, 0},
      {2, 0.5, -4, 10, 5, 10, false, -4, 10, 5, 10},  // narrow pixels: x margin 4
      {2, 0.5, 10, -3, 10, 0, false, 10, -2, 10, 0},  // y margin stays 2
  };
  const HostRect clip{0, 0, 50, 100};
  for (const Case& c : cases) {
    double x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    bool rejected = false;
    oracle::ClipSegment(clip, c.thickness, c.aspect, &x0, &y0, &x1, &y1, &rejected);
    EXPECT_EQ(rejected, c.rejected) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    if (!c.rejected && !rejected) {
      EXPECT_EQ(x0, c.cx0);
      EXPECT_EQ(y0, c.cy0);
      EXPECT_EQ(x1, c.cx1);
      EXPECT_EQ(y1, c.cy1);
    }
  }
}

TEST(OracleOrientation, FromTheUnclippedDirection) {
  struct Case {
    double dx, dy;
    int32_t orientation;
    bool startsAtP1;
  };
  const Case cases[] = {
      {3, 3, oracle::kXMajorLeft, true},    {3, 4, oracle::kYMajorLeft, true},
      {3, -3, oracle::kXMajorRight, false}, {3, -4, oracle::kYMajorRight, false},
      {-3, 3, oracle::kXMajorRight, true},  {-3, 4, oracle::kYMajorRight, true},
      {-3, -3, oracle::kYMajorLeft, false}, {-4, -3, oracle::kXMajorLeft, false},
      {-8, 0, oracle::kXMajorRight, true},  {8, 0, oracle::kXMajorRight, false},
      {0, 5, oracle::kYMajorRight, true},   {0, -5, oracle::kYMajorLeft, false},
      {0, 0, oracle::kXMajorRight, true},
  };
  for (const Case& c : cases) {
    const oracle::Oriented o = oracle::ChooseOrientation(c.dx, c.dy);
    EXPECT_EQ(o.orientation, c.orientation) << "dx " << c.dx << " dy " << c.dy;
    EXPECT_EQ(o.startsAtP1, c.startsAtP1) << "dx " << c.dx << " dy " << c.dy;
  }
}

// A plain top-down buffer for walking into directly.
struct Canvas {
  Canvas(int32_t width, int32_t height) : pixels(static_cast<size_t>(width) * height) {
    record.data = reinterpret_cast<uint8_t*>(pixels.data());
    record.rowBytes = 4 * width;
    record.width = width;
    record.height = height;
  }
  Pixel8 at(int32_t x, int32_t y) const {
    return pixels[static_cast<size_t>(y) * record.width + x];
  }
  std::vector<Pixel8> pixels;
  PixelBuffer record{};
};

// With a black inside and a white outside, a pixel's red byte is its colour-mix index.
constexpr Pixel8 kBlack{255, 0, 0, 0};
constexpr Pixel8 kWhite{255, 255, 255, 255};

TEST(OracleWalk, TheWorkedExample) {
  StandInHost host;
  Canvas canvas(20, 12);
  // Thickness 8: every distance below 1.75 has full alpha, and the mix is 255 / 4 per pixel.
  EXPECT_EQ(oracle::Walk(&host.inData(), host.multiplyTable(), 10.3, 5.2, 2.1, 1.0, 1, kBlack,
                         kWhite, 8, 0.5, 0, &canvas.record, oracle::kXMajorLeft),
            0);
  // Row 5 of column 10: perpendicular distance 0.0412, mix round(2.63) = 3.
  EXPECT_EQ(canvas.at(10, 5).alpha, 255);
  EXPECT_EQ(canvas.at(10, 5).red, 3);
  // Row 6 of column 10: beyond A, |PA| = 0.8544, mix round(54.47) = 54.
  EXPECT_EQ(canvas.at(10, 6).red, 54);
  // Row 5 of column 11: beyond A, |PA| = 0.7280, mix round(46.41) = 46.
  EXPECT_EQ(canvas.at(11, 5).red, 46);
}

TEST(OracleWalk, DraftRowsAndColumns) {
  StandInHost host;
  Canvas canvas(16, 12);
  // Level, from A = (2, 5) to B = (9.5, 5): columns 2 to 10 (up to B.x + 0.5), and for T = 5
  // (h = 2) rows 4 to 7, all of the inside colour.
  EXPECT_EQ(oracle::Walk(&host.inData(), host.multiplyTable(), 2, 5, 9.5, 5, 0, kBlack, kWhite, 5,
                         0.5, 0, &canvas.record, oracle::kXMajorRight),
            0);
  for (int32_t y = 0; y < 12; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      const bool drawn = x >= 2 && x <= 10 && y >= 4 && y <= 7;
      EXPECT_EQ(canvas.at(x, y).alpha, drawn ? 255 : 0) << x << "," << y;
    }
  }
  EXPECT_EQ(host.count(Service::CheckAbort), 10);  // nine inside columns and the one after
}

// Acquisitions of the multiply table: one per segment drawn.
int Segments(const StandInHost& host) {
  int segments = 0;
  for (const harness::Call& call : host.calls()) {
    segments += call.service == Service::LookupTable && call.args[1] == 2 ? 1 : 0;
  }
  return segments;
}

TEST(OracleRing, SegmentCountsAndRefusals) {
  struct Case {
    double width, height, thickness, softness;
    HostRatio aspect;
    int segments;
  };
  const Case cases[] = {
      {50, 50, 8, 0.5, {1, 1}, 32},      {400, 200, 4, 0.5, {1, 1}, 300},
      {2000, 2000, 1, 0.5, {1, 1}, 360}, {0.005, 100, 8, 0.5, {1, 1}, 32},
      {0, 0, 8, 0.5, {1, 1}, 1},         {50, 50, 0.005, 0.5, {1, 1}, 0},
      {50, 50, 1000.5, 0.5, {1, 1}, 0},  {50, 50, 8, 1.5, {1, 1}, 0},
      {50, 50, 8, NAN, {1, 1}, 0},       {50, 50, 8, 0.5, {1, 5}, 0},
      {INFINITY, 50, 8, 0.5, {1, 1}, 0},
  };
  for (const Case& c : cases) {
    StandInHost host;
    host.inData().pixelAspect = c.aspect;
    PixelBuffer target = host.output();
    // Far from the clip rectangle: every segment is rejected, and so cheap to count.
    EXPECT_EQ(oracle::DrawRing(&host.inData(), HostRect{0, 0, 10, 10}, 5000, 5000, c.width,
                               c.height, kBlack, kWhite, c.thickness, c.softness, 0, &target),
              0);
    EXPECT_EQ(Segments(host), c.segments) << c.width << " x " << c.height << " T " << c.thickness;
    if (c.segments == 0) {
      EXPECT_TRUE(host.calls().empty()) << "a refused ring asks the host nothing";
    }
  }
}

TEST(OracleRing, TheDefaultRingsFirstStep) {
  StandInHost host;
  host.logMaths = true;
  PixelBuffer target = host.output();
  EXPECT_EQ(oracle::DrawRing(&host.inData(), HostRect{0, 0, 10, 10}, 5000, 5000, 50, 50, kBlack,
                             kWhite, 8, 0.5, 0, &target),
            0);
  ASSERT_GE(host.calls().size(), 3u);
  EXPECT_EQ(host.calls()[0].service, Service::Ceil);
  EXPECT_EQ(host.calls()[0].real, 6.25);
  EXPECT_EQ(host.calls()[1].service, Service::Cos);
  EXPECT_EQ(host.calls()[1].real, 0.19634954084936207);
  EXPECT_EQ(host.calls()[2].service, Service::Sin);
  EXPECT_EQ(host.count(Service::CheckAbort), 8);
}

TEST(OracleRender, CompositeOfNothingDrawnGivesTheInput) {
  StandInHost host(oracle::OracleEntry);
  harness::FrameSetup setup = test_support::Frame(37, 23);
  setup.params.thickness = 0;
  setup.params.composite = 0x101;  // only the low byte counts
  setup.quality = 0;
  host.setFrame(setup);
  host.setInputPixels(test_support::PatternedInput(37, 23));
  host.clearCalls();
  EXPECT_EQ(host.render(), 0);
  EXPECT_TRUE(test_support::SameImage(host.outputImage(), host.inputImage()));
  const std::vector<harness::Call>& calls = host.calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].service, Service::CopyBuffer);
  EXPECT_EQ(calls[1].service, Service::NewBuffer);
  EXPECT_EQ(calls[1].args[1], 37);
  EXPECT_EQ(calls[1].args[2], 23);
  EXPECT_EQ(calls[1].args[3], 1);
  EXPECT_EQ(calls[2].service, Service::CompositeBuffer);
  EXPECT_EQ(calls[2].args[1], 0);                                               // the quality
  const std::vector<uint8_t> bytes{0, 0, 0, 0, 23, 0, 37, 0,                    // source rectangle
                                   2, 0, 0, 0, 0,  0, 0,  0, 255, 0, 0, 0x80};  // blend
  EXPECT_EQ(calls[2].bytes, bytes);
  EXPECT_EQ(calls[3].service, Service::DisposeBuffer);
  EXPECT_TRUE(test_support::NothingOutstanding(host.outstanding()));
}

TEST(OracleRender, CheckboxHighBytesAloneLeaveCompositeOff) {
  StandInHost host(oracle::OracleEntry);
  harness::FrameSetup setup = test_support::Frame(37, 23);
  setup.params.thickness = 0;
  setup.params.composite = 0x100;
  host.setFrame(setup);
  host.clearCalls();
  EXPECT_EQ(host.render(), 0);
  ASSERT_EQ(host.calls().size(), 1u);
  EXPECT_EQ(host.calls()[0].service, Service::FillBuffer);
}

TEST(OracleRender, AbortInCompositeModeLeavesTheInputAndReleases) {
  StandInHost host(oracle::OracleEntry);
  harness::FrameSetup setup = test_support::Frame(61, 47);
  setup.params.composite = 1;
  host.setFrame(setup);
  host.setInputPixels(test_support::PatternedInput(61, 47));
  host.abortAt(3, 77);
  EXPECT_EQ(host.render(), 77);
  EXPECT_TRUE(test_support::SameImage(host.outputImage(), host.inputImage()));
  EXPECT_EQ(host.count(Service::CompositeBuffer), 0);
  EXPECT_EQ(host.count(Service::DisposeBuffer), 1);
  EXPECT_TRUE(test_support::NothingOutstanding(host.outstanding()));
}

}  // namespace
