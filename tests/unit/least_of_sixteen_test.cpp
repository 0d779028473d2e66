// The least of sixteen stored alphas, by which a piece of a thick band's run is kept: only the
// sixteen pixels' alpha bytes count, wherever the least lies and whichever way the pixels run.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/walk_runs.h"

namespace {

TEST(LeastOfSixteen, FindsTheLeastAlphaAtEveryPlaceAndStride) {
  struct Case {
    const char* what;
    std::ptrdiff_t stride;
  };
  const Case cases[] = {
      {"side by side, toward larger x", 4},
      {"side by side, toward smaller x", -4},
      {"down a column", 40},
      {"up a column", -40},
  };
  for (const Case& c : cases) {
    for (int place = 0; place < 16; ++place) {
      // Every byte that is not one of the sixteen alphas is lower than any of them, so reading one
      // would show.
      std::vector<uint8_t> bytes(40 * 17 + 64, 1);
      uint8_t* first = bytes.data() + (c.stride > 0 ? 32 : bytes.size() - 64);
      for (int i = 0; i < 16; ++i) {
        first[i * c.stride] = static_cast<uint8_t>(200 + i);
      }
      first[place * c.stride] = 150;
      EXPECT_EQ(walk_engine::LeastOfSixteen(first, c.stride), 150) << c.what << ", at " << place;
    }
  }
}

}  // namespace
