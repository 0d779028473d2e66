// PNG files for the tests, read and written with libpng's simplified interface, apart from the
// tool's own reader and writer. Linux only: the Windows test build has no PNG library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "harness/stand_in_host.h"

namespace test_support {

struct Rgba {
  uint8_t r, g, b, a;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct PngFile {
  int width = 0;
  int height = 0;
  bool storedRgba8 = false;  // the file itself is 8-bit RGBA, not converted on reading
  std::vector<Rgba> pixels;
  Rgba at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Null when the file cannot be read as a PNG.
std::optional<PngFile> ReadPng(const std::string& path);

// Channel layouts the tests write inputs in.
enum class PngLayout { Gray, GrayAlpha, Rgb, Rgba };
// Writes `pixels` (row by row) in `layout`: grey takes the red channel.
void WritePng(const std::string& path, int width, int height, const std::vector<Rgba>& pixels,
              PngLayout layout);

// A frame's pixels as the tools store them: alpha, red, green, blue become A, R, G, B.
std::vector<Rgba> RgbaOf(const harness::Image& image);
harness::Image ImageOf(const PngFile& file);

}  // namespace test_support
