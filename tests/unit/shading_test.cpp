// The band's cross-section (distance to alpha and colour-mix index) and the most-opaque-wins
// merge, against values worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/shading.h"
#include "tests/unit/multiply_tables.h"

namespace {

struct ShadeCase {
  double thickness;
  double softness;
  double distance;
  int alpha;
  int mix;
};

const ShadeCase kShadeCases[] = {
    // The parameters' defaults: a core to 1.75, a fall to 6.25, the full colour ramp.
    {8, 0.5, 0, 255, 0},
    {8, 0.5, 1, 255, 64},
    {8, 0.5, 1.75, 255, 112},  // exactly innerRadius: the fall formula at its start
    {8, 0.5, 2, 241, 128},
    {8, 0.5, 3, 184, 191},
    {8, 0.5, 4, 128, 255},  // half of maxAlpha at T / 2, 127.5 rounding up
    {8, 0.5, 6, 14, 255},
    {8, 0.5, 6.25, 0, 255},  // exactly outerRadius
    {8, 0.5, 40, 0, 255},
    // Thickness 4 is the thinnest with the full ramp.
    {4, 0, 0, 255, 0},
    {4, 0, 2, 128, 255},
    // Softness 0: a one-pixel fall centred on T / 2; mix pulled halfway to 127.
    {2, 0, 0, 255, 64},  // -63.5 rounds up to -63
    {2, 0, 0.5, 255, 128},
    {2, 0, 1, 128, 191},
    {2, 0, 1.5, 0, 191},
    // Thickness 1: no core whatever the softness.
    {1, 0, 0, 255, 95},
    {1, 0, 0.5, 128, 159},
    {1, 1, 0, 255, 95},
    {1, 1, 0.5, 128, 159},
    // Below one pixel: fainter in proportion.
    {0.5, 0.5, 0, 128, 111},
    {0.5, 0.5, 0.5, 64, 143},
    {0.5, 0.5, 1, 0, 143},
    // 0.6 x 255 is 153 where 0.6 x 256 would round to 154.
    {0.6, 0.5, 0, 153, 108},
    {0.6, 0.5, 0.5, 77, 146},  // 76.5 rounds up
    // Softness 1: the fall runs from the centre line to T.
    {3, 1, 1.5, 128, 223},
    {3, 1, 3, 0, 223},
    // Thickness 0 draws nothing, and every mix is the even one.
    {0, 0.5, 0, 0, 127},
    {0, 0.5, 0.5, 0, 127},
    {0, 0.5, 3, 0, 127},
};

TEST(Shading, DistanceGivesAlphaAndMixOnEitherSideOfTheSegment) {
  for (const ShadeCase& c : kShadeCases) {
    const RingProfile profile = MakeRingProfile(c.thickness, c.softness);
    for (const double distance : {c.distance, -c.distance}) {
      SCOPED_TRACE(::testing::Message() << "thickness " << c.thickness << " softness " << c.softness
                                        << " distance " << distance);
      const PixelShade shade = ShadePixel(distance, profile);
      EXPECT_EQ(shade.alpha, c.alpha);
      EXPECT_EQ(shade.mix, c.mix);
    }
  }
}

struct ProfileCase {
  double thickness;
  double softness;
  RingProfile expected;  // mixScale, innerRadius, outerRadius, fallSlope, maxAlpha, mixContrast
};

TEST(Shading, ProfileOfThickAndThinRings) {
  const ProfileCase cases[] = {
      {8, 0.5, {0.25, 1.75, 6.25, 1 / 4.5, 255, 1}},
      {4, 0, {0.5, 1.5, 2.5, 1, 255, 1}},
      {3, 1, {2 / 3.0, 0, 3, 1 / 3.0, 255, 0.75}},
      {2, 0, {1, 0.5, 1.5, 1, 255, 0.5}},
      {1, 0.3, {2, 0, 1, 1, 255, 0.25}},
      {0.5, 0.5, {4, 0, 1, 1, 128, 0.125}},
      {0.6, 0.5, {2 / 0.6, 0, 1, 1, 153, 0.6 * 0.25}},
      {0, 0.5, {0, 0, 1, 1, 0, 0}},
  };
  for (const ProfileCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "thickness " << c.thickness << " softness " << c.softness);
    const RingProfile p = MakeRingProfile(c.thickness, c.softness);
    EXPECT_DOUBLE_EQ(p.mixScale, c.expected.mixScale);
    EXPECT_DOUBLE_EQ(p.innerRadius, c.expected.innerRadius);
    EXPECT_DOUBLE_EQ(p.outerRadius, c.expected.outerRadius);
    EXPECT_DOUBLE_EQ(p.fallSlope, c.expected.fallSlope);
    EXPECT_EQ(p.maxAlpha, c.expected.maxAlpha);
    EXPECT_DOUBLE_EQ(p.mixContrast, c.expected.mixContrast);
  }
}

// Alpha bytes of the colours are never read: give them values that would show.
constexpr Pixel8 kInside = {7, 200, 40, 10};
constexpr Pixel8 kOutside = {9, 20, 100, 250};

Pixel8 Merged(Pixel8 stored, uint8_t alpha, uint8_t mix, const std::vector<uint8_t>& table,
              Pixel8 inside = kInside, Pixel8 outside = kOutside) {
  MergePixel(&stored, alpha, mix, inside, outside, table.data());
  return stored;
}

void ExpectPixel(Pixel8 p, int alpha, int red, int green, int blue) {
  EXPECT_EQ(p.alpha, alpha);
  EXPECT_EQ(p.red, red);
  EXPECT_EQ(p.green, green);
  EXPECT_EQ(p.blue, blue);
}

TEST(Merge, MixesTheColoursThroughTheTable) {
  const std::vector<uint8_t>& rounded = RoundedMultiplyTable();
  const std::vector<uint8_t>& truncated = TruncatedMultiplyTable();
  const Pixel8 empty = {0, 1, 2, 3};
  for (const std::vector<uint8_t>* table : {&rounded, &truncated}) {
    ExpectPixel(Merged(empty, 90, 0, *table), 90, 200, 40, 10);
    ExpectPixel(Merged(empty, 90, 255, *table), 90, 20, 100, 250);
  }
  ExpectPixel(Merged(empty, 90, 128, rounded), 90, 110, 70, 130);
  ExpectPixel(Merged(empty, 90, 64, rounded), 90, 155, 55, 70);
  ExpectPixel(Merged(empty, 90, 128, truncated), 90, 109, 69, 129);
  ExpectPixel(Merged(empty, 90, 191, truncated), 90, 64, 84, 189);
}

TEST(Merge, EndsOfTheMixAreExactlyTheColours) {
  const std::vector<uint8_t>& rounded = RoundedMultiplyTable();
  const std::vector<uint8_t>& truncated = TruncatedMultiplyTable();
  const Pixel8 inside = {0, 0, 255, 1};
  const Pixel8 outside = {255, 255, 0, 254};
  for (const std::vector<uint8_t>* table : {&rounded, &truncated}) {
    ExpectPixel(Merged({0, 9, 9, 9}, 255, 0, *table, inside, outside), 255, 0, 255, 1);
    ExpectPixel(Merged({0, 9, 9, 9}, 255, 255, *table, inside, outside), 255, 255, 0, 254);
  }
}

TEST(Merge, MoreOpaqueWins) {
  const std::vector<uint8_t>& table = RoundedMultiplyTable();
  // A more opaque new value replaces all four bytes, even when the stored colour is the
  // inside colour itself.
  ExpectPixel(Merged({100, 200, 40, 10}, 101, 255, table), 101, 20, 100, 250);
  ExpectPixel(Merged({0, 200, 40, 10}, 1, 128, table), 1, 110, 70, 130);
  // A less opaque one leaves the pixel untouched, even when nearer the inside colour.
  const Pixel8 stored = {101, 20, 100, 250};
  const Pixel8 after = Merged(stored, 100, 0, table);
  EXPECT_EQ(std::memcmp(&after, &stored, sizeof stored), 0);
}

TEST(Merge, EqualAlphaKeepsTheColourNearerTheInside) {
  const std::vector<uint8_t>& table = RoundedMultiplyTable();
  const Pixel8 inside = {0, 100, 100, 100};
  const Pixel8 near = {0, 110, 95, 100};     // 15 from the inside colour
  const Pixel8 far = {0, 85, 100, 110};      // 25, with channels on both sides
  const Pixel8 sameSum = {0, 90, 100, 105};  // 15 as well
  struct Case {
    Pixel8 stored;
    Pixel8 outside;  // drawn with mix 255, so the new colour is exactly this
    Pixel8 expected;
  };
  const Case cases[] = {
      {{50, 85, 100, 110}, near, {50, 110, 95, 100}},  // strictly nearer: replaced
      {{50, 110, 95, 100}, far, {50, 110, 95, 100}},   // farther: kept
      {{50, 90, 100, 105}, near, {50, 90, 100, 105}},  // equally near: the stored one stays
      {{50, 110, 95, 100}, sameSum, {50, 110, 95, 100}},
  };
  for (const Case& c : cases) {
    const Pixel8 p = Merged(c.stored, 50, 255, table, inside, c.outside);
    ExpectPixel(p, c.expected.alpha, c.expected.red, c.expected.green, c.expected.blue);
  }
  // Mix 0 gives the inside colour itself, nearer than anything else.
  ExpectPixel(Merged({50, 101, 100, 100}, 50, 0, table, inside, far), 50, 100, 100, 100);
}

}  // namespace
