// Frames for tests that render through the stand-in host: odd sizes, colours whose channels all
// differ, and an input layer that shows any dropped or swapped channel.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "harness/stand_in_host.h"

namespace test_support {

// A parameter value as the host stores it: the nearest 16.16 fixed-point number.
inline Fixed16 Fx(double value) {
  return static_cast<Fixed16>(std::lround(value * 65536.0));
}

// A frame whose input layer and output are both width x height, the rest at its defaults.
inline harness::FrameSetup Frame(int32_t width, int32_t height) {
  harness::FrameSetup setup;
  setup.outputWidth = setup.inputWidth = width;
  setup.outputHeight = setup.inputHeight = height;
  return setup;
}

// Colours whose channels all differ, so that a channel swap cannot pass.
constexpr Pixel8 kInside{255, 230, 120, 40};
constexpr Pixel8 kOutside{255, 30, 70, 210};

// An input layer whose channels all differ and vary across it, half transparent in places, so
// that a composite that drops or swaps anything shows.
std::vector<Pixel8> PatternedInput(int32_t width, int32_t height);

}  // namespace test_support
