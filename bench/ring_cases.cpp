#include "bench/ring_cases.h"

namespace {

Fixed16 ToFixed16(int32_t value) {
  return value * 65536;
}

}  // namespace

const RingCase* FindRingCase(const std::string& name) {
  for (const RingCase& ring : kRingCases) {
    if (name == ring.name) {
      return &ring;
    }
  }
  return nullptr;
}

std::string RingCaseNames() {
  std::string names;
  for (const RingCase& ring : kRingCases) {
    names += names.empty() ? "" : " ";
    names += ring.name;
  }
  return names;
}

harness::FrameSetup FrameSetupFor(const RingCase& ring, bool composite) {
  harness::FrameSetup setup;
  setup.outputWidth = ring.frameWidth;
  setup.outputHeight = ring.frameHeight;
  setup.inputWidth = ring.frameWidth;
  setup.inputHeight = ring.frameHeight;
  // Pixel centres lie at whole coordinates, so the frame's centre is half its size.
  setup.params.centerX = ring.frameWidth * 32768;
  setup.params.centerY = ring.frameHeight * 32768;
  setup.params.width = ToFixed16(ring.width);
  setup.params.height = ToFixed16(ring.height);
  setup.params.thickness = ToFixed16(ring.thickness);
  setup.params.softness = ring.softness;
  setup.params.composite = composite ? 1 : 0;
  return setup;
}

std::vector<Pixel8> PatternedInput(const RingCase& ring) {
  constexpr int32_t kSquare = 16;
  const Pixel8 dark{255, 30, 60, 90};
  const Pixel8 light{128, 220, 200, 40};
  std::vector<Pixel8> pixels;
  pixels.reserve(static_cast<size_t>(ring.frameWidth) * ring.frameHeight);
  for (int32_t y = 0; y < ring.frameHeight; ++y) {
    for (int32_t x = 0; x < ring.frameWidth; ++x) {
      pixels.push_back(((x / kSquare + y / kSquare) % 2 == 0) ? dark : light);
    }
  }
  return pixels;
}
