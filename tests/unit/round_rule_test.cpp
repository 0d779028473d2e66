// The branch-free rounding against the two-branch rule it stands for, written out here: over
// seeded doubles of every magnitude and sign, the values around every half and whole number
// that can tie, and the limits of the 32-bit range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "mathutil/round.h"
#include "tests/support/bits.h"

namespace {

constexpr uint32_t kSeed = 0x0dd5eed5;

// Toward zero, saturating at the 32-bit limits; 0 for a NaN.
int32_t SaturatingTruncation(double x) {
  if (std::isnan(x)) {
    return 0;
  }
  if (x >= 2147483648.0) {
    return INT32_MAX;
  }
  if (x <= -2147483649.0) {
    return INT32_MIN;
  }
  return static_cast<int32_t>(x);
}

bool IsWhole(double x) {
  return std::isfinite(x) && std::trunc(x) == x;
}

// x > 0 truncates x + 0.5; otherwise, when x + 0.5 is whole, x truncated, else x - 0.5.
int32_t TwoBranchRule(double x) {
  if (x > 0) {
    return SaturatingTruncation(x + 0.5);
  }
  const double t = x + 0.5;
  return SaturatingTruncation(IsWhole(t) ? x : x - 0.5);
}

using test_support::DoubleFromBits;

testing::AssertionResult Agrees(double x) {
  const int32_t expected = TwoBranchRule(x);
  const int32_t round = RoundDouble(x);
  const int32_t exported = M_RoundDouble(x);
  if (round == expected && exported == expected) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "x = " << std::hexfloat << x << std::defaultfloat << " (" << x << "): RoundDouble "
         << round << ", M_RoundDouble " << exported << ", rule " << expected;
}

// Every double at most `steps` representable values away from x, x included.
void AddNeighbours(std::vector<double>& values, double x, int steps) {
  double below = x;
  double above = x;
  values.push_back(x);
  for (int i = 0; i < steps; ++i) {
    below = std::nextafter(below, -std::numeric_limits<double>::infinity());
    above = std::nextafter(above, std::numeric_limits<double>::infinity());
    values.push_back(below);
    values.push_back(above);
  }
}

TEST(RoundRule, BranchFreeRoundingEqualsTheTwoBranchRuleAtTheBoundaries) {
  std::vector<double> values;
  const double limits[] = {0.0,
                           0.5,
                           1.0,
                           1.5,
                           0.25,
                           2147483647.0,
                           2147483647.5,
                           2147483648.0,
                           2147483648.5,
                           2147483649.0,
                           4294967296.0,
                           4503599627370496.0 /* 2^52 */,
                           9007199254740992.0 /* 2^53 */,
                           1e300,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min()};
  for (double limit : limits) {
    AddNeighbours(values, limit, 4);
    AddNeighbours(values, -limit, 4);
  }
  const double inf = std::numeric_limits<double>::infinity();
  values.insert(values.end(),
                {inf, -inf, std::numeric_limits<double>::quiet_NaN(),
                 -std::numeric_limits<double>::quiet_NaN(), DoubleFromBits(0x7ff0000000000001u),
                 DoubleFromBits(0xfff8000000000123u)});
  // Ties and near-ties at every small half and whole number.
  for (int n = -300; n <= 300; ++n) {
    AddNeighbours(values, n * 0.5, 2);
  }
  for (double x : values) {
    ASSERT_TRUE(Agrees(x));
  }
}

TEST(RoundRule, BranchFreeRoundingEqualsTheTwoBranchRuleOverSeededDoubles) {
  std::mt19937_64 random(kSeed);
  std::uniform_int_distribution<int64_t> anyInt32(INT32_MIN - int64_t{2}, INT32_MAX + int64_t{2});
  std::uniform_real_distribution<double> near32(-4294967296.0, 4294967296.0);
  std::uniform_real_distribution<double> unit(-2.0, 2.0);
  for (int i = 0; i < 1000000; ++i) {
    // Any bit pattern: every exponent, denormals, infinities and NaNs.
    ASSERT_TRUE(Agrees(DoubleFromBits(random()))) << "case " << i << " of seed " << kSeed;
    // Across and around the 32-bit range.
    ASSERT_TRUE(Agrees(near32(random))) << "case " << i;
    // Pixel-sized values, where most of the walk's roundings fall.
    ASSERT_TRUE(Agrees(unit(random) * 4096.0)) << "case " << i;
    // A half or a whole number, a few representable values either way.
    const double tie = static_cast<double>(anyInt32(random)) + (random() % 2 == 0 ? 0.5 : 0.0);
    double x = tie;
    const int steps = static_cast<int>(random() % 7) - 3;
    for (int s = 0; s < (steps < 0 ? -steps : steps); ++s) {
      x = std::nextafter(x, steps < 0 ? -1e300 : 1e300);
    }
    ASSERT_TRUE(Agrees(x)) << "case " << i;
  }
}

// The shading's rounding agrees with the rule on its whole range, -0.25 < x <= 2^30, and a NaN
// leaves the rule's low byte, 0.
TEST(RoundRule, ShadeRoundingEqualsTheRuleOnItsRange) {
  std::vector<double> values;
  for (int n = 0; n <= 600; ++n) {
    AddNeighbours(values, n * 0.5, 3);
  }
  AddNeighbours(values, 1073741824.0 /* 2^30 */, 0);
  values.push_back(std::nextafter(1073741824.0, 0.0));
  AddNeighbours(values, -0.25, 0);
  values.push_back(std::nextafter(-0.25, 0.0));
  values.push_back(-std::numeric_limits<double>::denorm_min());
  values.push_back(-0.0);
  std::mt19937_64 random(kSeed + 1);
  std::uniform_real_distribution<double> shade(-0.25, 256.0);
  std::uniform_real_distribution<double> wide(0.0, 1073741824.0);
  for (int i = 0; i < 1000000; ++i) {
    values.push_back(shade(random));
    values.push_back(wide(random));
  }
  for (double x : values) {
    if (x <= -0.25 || x > 1073741824.0) {
      continue;  // outside the range (the neighbours of its ends)
    }
    ASSERT_EQ(RoundShadeValue(x), TwoBranchRule(x)) << std::hexfloat << x;
  }
  EXPECT_EQ(static_cast<uint8_t>(RoundShadeValue(std::numeric_limits<double>::quiet_NaN())), 0);
}

// The column rounding agrees with the rule on its range, |x| < 2^30: every half and whole
// number near 0 and near the ends, the lone tie -0.5 + 2^-54, and seeded values of every size.
TEST(RoundRule, ModestRoundingEqualsTheRuleOnItsRange) {
  std::vector<double> values;
  for (int n = -600; n <= 600; ++n) {
    AddNeighbours(values, n * 0.5, 3);
  }
  for (const double end : {1073741824.0, -1073741824.0}) {
    AddNeighbours(values, end, 3);
    AddNeighbours(values, end * 0.5 + 0.5, 2);
  }
  values.push_back(-0.49999999999999994);
  values.push_back(-0.0);
  values.push_back(std::numeric_limits<double>::denorm_min());
  values.push_back(-std::numeric_limits<double>::denorm_min());
  std::mt19937_64 random(kSeed + 2);
  std::uniform_real_distribution<double> near(-4096.0, 4096.0);
  std::uniform_real_distribution<double> wide(-1073741824.0, 1073741824.0);
  for (int i = 0; i < 1000000; ++i) {
    values.push_back(near(random));
    values.push_back(wide(random));
  }
  for (double x : values) {
    if (!(std::fabs(x) < 1073741824.0)) {
      continue;  // outside the range (the neighbours of its ends)
    }
    ASSERT_EQ(RoundModest(x), TwoBranchRule(x)) << std::hexfloat << x;
  }
}

}  // namespace
