// The largest frames vorlane-render lays out: a side may reach 32767 pixels, the most that the
// host rectangles' signed 16-bit edges hold, and a frame may have up to 16777216 pixels (64 MiB
// a buffer, three buffers in composite mode). One pixel more either way is refused before any
// buffer is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/png_files.h"
#include "tests/tool/run_tool.h"

namespace tool_test {
namespace {

using test_support::PngLayout;
using test_support::ReadPng;
using test_support::Rgba;
using test_support::WritePng;

struct SizeCase {
  const char* size;
  int width;  // the output's size when accepted; 0 when refused
  int height;
  const char* problem;  // what the refusal must say; empty when accepted
};

void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.size;
}

class FrameSizeLimit : public testing::TestWithParam<SizeCase> {
 protected:
  ScratchDir dir_;
};

// Composite mode: the frame takes its input, output and temporary buffers, and the source
// rectangle carries the input's size in 16-bit edges.
TEST_P(FrameSizeLimit, RendersUpToTheLimitAndRefusesOnePixelMore) {
  const SizeCase& c = GetParam();
  const ToolResult result =
      RunTool(dir_, {std::string("--size=") + c.size, "--composite", "-o", "out.png"});
  if (c.width == 0) {
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_NE(result.err.find("--size"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.problem), std::string::npos) << result.err;
    EXPECT_EQ(dir_.list(), std::vector<std::string>{});
    return;
  }
  ASSERT_EQ(result.status, 0) << result.err;
  const auto png = ReadPng(dir_.file("out.png"));
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(png->width, c.width);
  EXPECT_EQ(png->height, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FrameSizeLimit,
    testing::Values(SizeCase{"1x1", 1, 1, ""},
                    SizeCase{"0x1", 0, 0, "\"0x1\" has a side below 1 pixel"},
                    SizeCase{"32767x1", 32767, 1, ""}, SizeCase{"1x32767", 1, 32767, ""},
                    SizeCase{"32768x1", 0, 0, "\"32768x1\" has a side beyond 32767 pixels"},
                    SizeCase{"1x32768", 0, 0, "\"1x32768\" has a side beyond 32767 pixels"},
                    // 4096 x 4096 = 16777216; 24929 x 673 = 16777217.
                    SizeCase{"4096x4096", 4096, 4096, ""},
                    SizeCase{"24929x673", 0, 0, "\"24929x673\" is 16777217 pixels, more than"},
                    // 4 GiB of pixels a buffer: refused, not attempted.
                    SizeCase{"32767x32767", 0, 0,
                             "\"32767x32767\" is 1073676289 pixels, more than the 16777216"}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.size); });

TEST(FrameSizeLimitOfInput, InputAtTheLongestSideSetsTheFrame) {
  ScratchDir dir;
  std::vector<Rgba> pixels;
  for (int x = 0; x < 32767; ++x) {
    pixels.push_back(Rgba{static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), 3, 255});
  }
  WritePng(dir.file("long.png"), 32767, 1, pixels, PngLayout::Rgba);
  const ToolResult result = RunTool(dir, {"--input=long.png", "--composite", "-o", "out.png"});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto png = ReadPng(dir.file("out.png"));
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(png->width, 32767);
  EXPECT_EQ(png->height, 1);
  // Far from the ring, the composite shows the input layer unchanged.
  EXPECT_EQ(png->at(30000, 0), pixels[30000]);
}

}  // namespace
}  // namespace tool_test
