// Rounding and truncation of doubles to 32-bit integers, halves and limits included. The
// rounding cases are shared with the test of the built module's export.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "mathutil/round.h"
#include "tests/support/rounding_cases.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Conversion {
  double x;
  int32_t expected;
};

TEST(Round, HalvesGoUpAndOutOfRangeSaturates) {
  for (const test_support::RoundingCase& c : test_support::RoundingCases()) {
    SCOPED_TRACE(::testing::Message() << "x = " << std::hexfloat << c.x);
    EXPECT_EQ(M_RoundDouble(c.x), c.expected);
    EXPECT_EQ(RoundDouble(c.x), c.expected);
  }
}

TEST(Round, TruncationGoesTowardZeroAndSaturates) {
  const Conversion cases[] = {
      {2.9, 2},
      {-2.9, -2},
      {0.5, 0},
      {-0.5, 0},
      {2147483647.9, 2147483647},
      {2147483648.0, INT32_MAX},
      {-2147483648.9, INT32_MIN},
      {-2147483649.0, INT32_MIN},
      {-1e10, INT32_MIN},
      {kInf, INT32_MAX},
      {-kInf, INT32_MIN},
      {kNaN, 0},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(::testing::Message() << "x = " << std::hexfloat << c.x);
    EXPECT_EQ(TruncateDouble(c.x), c.expected);
  }
}

}  // namespace
