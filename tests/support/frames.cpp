/*
 * Builds the input layer row by row from the top, a checkerboard of 8-pixel squares over two
 * colour ramps.
 */
#include "tests/support/frames.h"

namespace test_support {

std::vector<Pixel8> PatternedInput(int32_t width, int32_t height) {
  std::vector<Pixel8> pixels;
  pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const bool check = ((x / 8) + (y / 8)) % 2 == 0;
      // Red reaches 255 in the last column: at width 97, x = 48 gives 127 and x = 96 gives 255. A
      // single column divides by 1.
      pixels.push_back(Pixel8{static_cast<uint8_t>(check ? 255 : 128),
                              static_cast<uint8_t>(x * 255 / (width > 1 ? width - 1 : 1)),
                              static_cast<uint8_t>(y * 255 / (height > 1 ? height - 1 : 1)),
                              static_cast<uint8_t>(check ? 40 : 200)});
    }
  }
  return pixels;
}

}  // namespace test_support
