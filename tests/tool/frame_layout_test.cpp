// How the command line lays out the frame: the centre's default is the frame's middle in buffer
// pixels, and a flag given twice takes its last value.
#include <gtest/gtest.h>

#include "tests/support/png_files.h"
#include "tests/tool/run_tool.h"

namespace tool_test {

using test_support::PngLayout;
using test_support::ReadPng;
using test_support::Rgba;
using test_support::WritePng;
namespace {

using Names = std::vector<std::string>;

const Rgba kInside{190, 250, 185, 255};

struct CentreCase {
  const char* name;
  std::vector<std::string> args;
  const char* middle;  // the frame's middle, worked out from its size by hand
  int x, y;            // the ring's right end (centre x + 25) when on a whole pixel; -1 if not
};

void PrintTo(const CentreCase& c, std::ostream* os) {
  *os << c.name;
}

class DefaultCentre : public testing::TestWithParam<CentreCase> {};

TEST_P(DefaultCentre, IsTheFrameMiddle) {
  const CentreCase& c = GetParam();
  ScratchDir dir;
  std::vector<Rgba> pixels(80 * 40, Rgba{30, 60, 90, 255});
  WritePng(dir.file("in80x40.png"), 80, 40, pixels, PngLayout::Rgb);
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"-o", "default.png"});
  ASSERT_EQ(RunTool(dir, args).status, 0);
  args = c.args;
  args.insert(args.end(), {std::string("--center=") + c.middle, "-o", "given.png"});
  ASSERT_EQ(RunTool(dir, args).status, 0);
  const auto byDefault = ReadPng(dir.file("default.png"));
  const auto given = ReadPng(dir.file("given.png"));
  ASSERT_TRUE(byDefault && given);
  EXPECT_TRUE(byDefault->pixels == given->pixels);
  if (c.x >= 0) {
    EXPECT_EQ(byDefault->at(c.x, c.y), kInside);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, DefaultCentre,
    testing::Values(
        CentreCase{"DefaultFrame", {}, "50,50", 75, 50},
        CentreCase{"Hd", {"--size=1920x1080"}, "960,540", 985, 540},
        CentreCase{"OddSides", {"--size=97x61", "--width=51"}, "48.5,30.5", -1, -1},
        CentreCase{"FromTheInput", {"--input=in80x40.png"}, "40,20", 65, 20},
        // Buffer pixels: downsampling shrinks the ring, not the middle.
        CentreCase{
            "HalfResolution", {"--size=60x40", "--scale-x=1/2", "--scale-y=1/2"}, "30,20", -1, -1}),
    [](const testing::TestParamInfo<CentreCase>& info) { return std::string(info.param.name); });

struct RepeatCase {
  const char* name;
  std::vector<std::string> args;
  Names written;
  int x, y;  // a pixel of the first file written
  Rgba expected;
};

void PrintTo(const RepeatCase& c, std::ostream* os) {
  *os << c.name;
}

class FlagGivenTwice : public testing::TestWithParam<RepeatCase> {};

TEST_P(FlagGivenTwice, TakesTheLastValue) {
  const RepeatCase& c = GetParam();
  ScratchDir dir;
  const ToolResult result = RunTool(dir, c.args);
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_EQ(dir.list(), c.written);
  const auto png = ReadPng(dir.file(c.written.front()));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->at(c.x, c.y), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, FlagGivenTwice,
    testing::Values(
        // Width 60 about x 50: the right end at 80 (width 10 would put it at 55).
        RepeatCase{
            "Width", {"--width=10", "--width=60", "-o", "a.png"}, {"a.png"}, 80, 50, kInside},
        RepeatCase{"Inside",
                   {"--inside=1,2,3", "--inside=9,8,7", "-o", "a.png"},
                   {"a.png"},
                   75,
                   50,
                   Rgba{9, 8, 7, 255}},
        RepeatCase{"Centre",
                   {"--center=10,10", "--center=40,50", "-o", "a.png"},
                   {"a.png"},
                   65,
                   50,
                   kInside},
        RepeatCase{"Out", {"-o", "a.png", "-o", "b.png"}, {"b.png"}, 75, 50, kInside},
        RepeatCase{"Frames",
                   {"--frames=5", "--frames=2", "--jobs=1", "-o", "f%d.png"},
                   {"f0.png", "f1.png"},
                   75,
                   50,
                   kInside}),
    [](const testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tool_test
