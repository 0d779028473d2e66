// A span's guard as a row: the least row at or above a guard and the greatest at or below it,
// worked by hand, including the ends of the int32 range and a value that is not a number
// (which the walk's double comparisons treat as passed at once), and the same without clamps.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "render/walk_geometry.h"

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(GuardRows, CeilingAndFloorOfAGuard) {
  struct Case {
    double guard;
    int32_t ceiling;
    int32_t floor;
  };
  const Case cases[] = {
      {2.0, 2, 2},
      {2.5, 3, 2},
      {2.0000000000000004, 3, 2},
      {-2.5, -2, -3},
      {-2.0, -2, -2},
      {-0.0, 0, 0},
      {0.25, 1, 0},
      {-0.25, 0, -1},
      {2147483647.0, kMax, kMax},
      {2147483646.5, kMax, 2147483646},
      {-2147483648.0, kMin, kMin},
      {-2147483647.5, -2147483647, kMin},
      {1e10, kMax, kMax},
      {-1e10, kMin, kMin},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(walk_engine::CeilingRow(c.guard), c.ceiling) << c.guard;
    EXPECT_EQ(walk_engine::FloorRow(c.guard), c.floor) << c.guard;
    // A walk near the origin forms the same rows without the clamps, wherever nothing saturates.
    if (c.guard > -2147483649.0 && c.guard < 2147483648.0) {
      EXPECT_EQ(walk_engine::ModestCeilingRow(c.guard), c.ceiling) << c.guard;
      EXPECT_EQ(walk_engine::ModestFloorRow(c.guard), c.floor) << c.guard;
    }
  }
  // !(r < NaN) and !(r > NaN) hold for every row: the span ends at its first invisible pixel.
  EXPECT_EQ(walk_engine::CeilingRow(kNaN), kMin);
  EXPECT_EQ(walk_engine::FloorRow(kNaN), kMax);
}

}  // namespace
