#include "bench/ring_cases.h"

#include <charconv>
#include <cmath>

namespace {

Fixed16 ToFixed16(int32_t value) {
  return value * 65536;
}

// The whole of text as a number, or nullopt.
template <typename Number>
std::optional<Number> ParseNumber(const std::string& text) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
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

std::optional<RingCase> ParseScaleCase(const std::string& name) {
  const std::string prefix = kScaleCasePrefix;
  const size_t colon = name.find(':', prefix.size());
  if (name.compare(0, prefix.size(), prefix) != 0 || colon == std::string::npos) {
    return std::nullopt;
  }
  const auto thickness = ParseNumber<int32_t>(name.substr(prefix.size(), colon - prefix.size()));
  const auto softness = ParseNumber<double>(name.substr(colon + 1));
  if (!thickness || *thickness < 0 || *thickness > 1000 || !softness || !(*softness >= 0.0) ||
      *softness > 1.0) {
    return std::nullopt;
  }
  const Fixed16 softness16 = static_cast<Fixed16>(std::lround(*softness * kFullySoft));
  return RingCase{"scale", 1920, 1080, 1000, 600, *thickness, softness16, 0};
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
