/*
 * Builds a picture from the layer's size alone, so equal sizes give equal pixels.
 */
#include "fuzz/input_pattern.h"

#include <algorithm>
#include <cstdint>

namespace fuzz {

std::vector<Pixel8> InputPattern(const harness::FrameSetup& setup) {
  const int64_t width = std::max(setup.inputWidth, 0);
  const int64_t height = std::max(setup.inputHeight, 0);
  std::vector<Pixel8> pixels(static_cast<size_t>(width * height));
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Wraps modulo 256: pixel 7 gives 270, stored as 14.
    const auto v = static_cast<uint8_t>(i * 37 + 11);
    pixels[i] = Pixel8{v, static_cast<uint8_t>(v ^ 0x5a), static_cast<uint8_t>(i), 200};
  }
  return pixels;
}

}  // namespace fuzz
