// Comparing frames pixel by pixel: where two images first differ, how many pixels differ and by
// how much, so that a failing frame says what went wrong instead of only that it did.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "harness/stand_in_host.h"

namespace test_support {

struct ImageDifference {
  bool sameSize = true;
  int64_t differing = 0;  // pixels with any byte different
  int32_t firstX = -1;    // the first differing pixel, row by row from the top
  int32_t firstY = -1;
  Pixel8 actualPixel{0, 0, 0, 0};
  Pixel8 expectedPixel{0, 0, 0, 0};
  int largestChannelDifference = 0;  // over every channel of every pixel, alpha included
  bool same() const { return sameSize && differing == 0; }
};

ImageDifference CompareImages(const harness::Image& actual, const harness::Image& expected);

// One line: the sizes, or the first differing pixel, the count and the largest difference.
std::string Describe(const ImageDifference& difference, const harness::Image& actual,
                     const harness::Image& expected);

inline bool SamePixel(Pixel8 a, Pixel8 b) {
  return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Equal pixel for pixel; on failure, Describe's line.
testing::AssertionResult SameImage(const harness::Image& actual, const harness::Image& expected);

// The same over bare pixel rows, top row first, `width` pixels to a row.
testing::AssertionResult SamePixels(const std::vector<Pixel8>& actual,
                                    const std::vector<Pixel8>& expected, int32_t width);

// "a,r,g,b".
std::string PixelText(Pixel8 p);

}  // namespace test_support
