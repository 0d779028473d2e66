// What vorlane-render writes: the frames, their pixels and its printed reports.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/png_files.h"
#include "tests/tool/rendered_frame.h"
#include "tests/tool/run_tool.h"

namespace tool_test {

using test_support::PngFile;
namespace {

using test_support::PngLayout;
using test_support::ReadPng;
using test_support::Rgba;
using test_support::WritePng;

using Names = std::vector<std::string>;

// At the defaults (centre 50,50, width and height 50, thickness 8) the ring's centre line runs
// through (75,50): drawn at full opacity in the inside colour. The centre is outside the band.
const Rgba kInside{190, 250, 185, 255};
// Equality covers the colour as well as the alpha, so an untouched pixel must be zero in all four
// channels, not merely invisible.
const Rgba kClear{0, 0, 0, 0};

// Runs with no arguments at all, so this fixes the default file name, size, position and colour
// together. Changing any of those defaults in the tool shows here first.
TEST(RenderOutput, DefaultRenderWritesARingOnTransparencyToVorlanePng) {
  ScratchDir dir;
  const ToolResult result = RunTool(dir, {});
  ASSERT_EQ(result.status, 0) << result.err;
  // The whole listing is compared, so a leftover temporary file fails as surely as a wrong name.
  EXPECT_EQ(dir.list(), Names{"vorlane.png"});
  const auto png = ReadPng(dir.file("vorlane.png"));
  ASSERT_TRUE(png);
  EXPECT_TRUE(png->storedRgba8);
  ASSERT_EQ(png->width, 100);
  ASSERT_EQ(png->height, 100);
  // The centre line's right end at 50 + 25 = 75 across, and its lowest point at 75 down.
  EXPECT_EQ(png->at(75, 50), kInside);
  EXPECT_EQ(png->at(50, 75), kInside);
  EXPECT_EQ(png->at(50, 50), kClear);
  EXPECT_EQ(png->at(0, 0), kClear);
}

// A set of flags and one pixel that they should place on the centre line. The flags must keep that
// pixel fully opaque, as expected is compared exactly.
struct FlagCase {
  const char* name;
  std::vector<std::string> args;
  int width, height;  // of the frame written
  int x, y;           // a pixel on the ring's centre line for these flags
  Rgba expected;
};

void PrintTo(const FlagCase& c, std::ostream* os) {
  *os << c.name;
}

class FlagsReachTheEffect : public testing::TestWithParam<FlagCase> {};

TEST_P(FlagsReachTheEffect, InTheirOwnUnits) {
  const FlagCase& c = GetParam();
  ScratchDir dir;
  PngFile frame;
  ASSERT_TRUE(RenderedFrame(dir, c.args, &frame));
  // The size is asserted before any pixel is read, so that x and y are known to lie inside the
  // frame.
  ASSERT_EQ(frame.width, c.width);
  ASSERT_EQ(frame.height, c.height);
  EXPECT_EQ(frame.at(c.x, c.y), c.expected);
}

// The pixel follows from the flags. Halved buffers turn height 100 into 50, so the top of the ring
// is at 50 - 25 = 25. Height 30 about y 40 puts the lowest point at 40 + 15 = 55.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlagsReachTheEffect,
    testing::Values(
        // Radius 30 about (-5,30): the right end of the ring at (25,30); #102030 opaque.
        FlagCase{"NegativeCentreAndHexColour",
                 {"--center=-5,30", "--width=60", "--inside=#102030"},
                 100,
                 100,
                 25,
                 30,
                 Rgba{16, 32, 48, 255}},
        // Halved buffers halve width and height (100 → 50) but not the centre.
        FlagCase{"DownsamplingScalesTheSizes",
                 {"--width=100", "--height=100", "--scale-x=1/2", "--scale-y=1/2"},
                 100,
                 100,
                 50,
                 25,
                 kInside},
        FlagCase{"SizeAndHeight",
                 {"--size=120x80", "--center=60,40", "--height=30", "--inside=1,2,3"},
                 120,
                 80,
                 60,
                 55,
                 Rgba{1, 2, 3, 255}},
        FlagCase{"DraftQuality", {"--quality=0"}, 100, 100, 75, 50, kInside}),
    [](const testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

// The input pattern: every pixel different, alpha below 255 in places.
Rgba InputPixel(int x, int y) {
  // Red tells the column and green the row. Over 100x100 nothing wraps: at (99,99) red is 208,
  // green 203 and alpha 100 + 99 + 49 = 248. Coordinates much larger than that would overflow a
  // byte and repeat.
  return Rgba{static_cast<uint8_t>(2 * x + 10), static_cast<uint8_t>(2 * y + 5), 77,
              static_cast<uint8_t>(100 + x + y / 2)};
}

// A way of storing the input and what should be seen of it. expected is a plain function pointer,
// so the lambdas given for it cannot capture anything.
struct InputCase {
  const char* name;
  PngLayout layout;
  bool composite;
  Rgba (*expected)(int x, int y);  // the output where no ring is
};

void PrintTo(const InputCase& c, std::ostream* os) {
  *os << c.name;
}

class InputLayer : public testing::TestWithParam<InputCase> {};

// Writes the pattern in the case's layout, renders over it and looks both off the ring and on it.
TEST_P(InputLayer, ShowsWhereNoRingIsOnlyWhenComposited) {
  const InputCase& c = GetParam();
  ScratchDir dir;
  std::vector<Rgba> pixels;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      // Rows from top to bottom, so pixel (x,y) stands at index 100 * y + x.
      pixels.push_back(InputPixel(x, y));
    }
  }
  WritePng(dir.file("in.png"), 100, 100, pixels, c.layout);
  std::vector<std::string> args = {"--input=in.png", "-o", "out.png"};
  if (c.composite) {
    args.push_back("--composite");
  }
  const ToolResult result = RunTool(dir, args);
  ASSERT_EQ(result.status, 0) << result.err;
  const auto png = ReadPng(dir.file("out.png"));
  ASSERT_TRUE(png);
  // Two points near opposite corners and the centre, all clear of the band. Being off the
  // diagonal, (3,4) and (97,96) would show swapped rows and columns.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{3, 4}, {50, 50}, {97, 96}}) {
    EXPECT_EQ(png->at(x, y), c.expected(x, y)) << "at " << x << "," << y;
  }
  // The opaque ring covers whatever lies beneath it.
  EXPECT_EQ(png->at(75, 50), kInside);
}

// Layouts without alpha come back opaque, and the gray ones carry the red channel alone. At (3,4)
// red is 16 and alpha 105, so Gray gives 16,16,16,255 and GrayAlpha 16,16,16,105. Without
// --composite the input is still read but must not show.
INSTANTIATE_TEST_SUITE_P(
    Layouts, InputLayer,
    testing::Values(InputCase{"GrayComposited", PngLayout::Gray, true,
                              [](int x, int y) {
                                const uint8_t v = InputPixel(x, y).r;
                                return Rgba{v, v, v, 255};
                              }},
                    InputCase{"GrayAlphaComposited", PngLayout::GrayAlpha, true,
                              [](int x, int y) {
                                const Rgba p = InputPixel(x, y);
                                return Rgba{p.r, p.r, p.r, p.a};
                              }},
                    InputCase{"RgbComposited", PngLayout::Rgb, true,
                              [](int x, int y) {
                                const Rgba p = InputPixel(x, y);
                                return Rgba{p.r, p.g, p.b, 255};
                              }},
                    InputCase{"RgbaComposited", PngLayout::Rgba, true, InputPixel},
                    InputCase{"RgbaDirect", PngLayout::Rgba, false,
                              [](int, int) { return kClear; }}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

TEST(RenderOutput, SequenceNumbersItsFramesAndMovesTheAnimatedParameter) {
  ScratchDir dir;
  // Width 20, 40, 60: the ring's right end at x 60, 70, 80.
  const ToolResult result =
      RunTool(dir, {"--frames=3", "--animate=width=20:60", "-o", "seq_%03d.png"});
  ASSERT_EQ(result.status, 0) << result.err;
  // No progress line when standard error is not a terminal: the summary alone.
  EXPECT_EQ(result.err.rfind("wrote 3 frames, seq_000.png to seq_002.png, in ", 0), 0u)
      << result.err;
  // A progress line would redraw itself with carriage returns; none may reach a file or pipe.
  EXPECT_EQ(result.err.find('\r'), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  // The inner parentheses keep the macro from splitting the braces at their commas.
  ASSERT_EQ(dir.list(), (Names{"seq_000.png", "seq_001.png", "seq_002.png"}));
  for (int frame = 0; frame < 3; ++frame) {
    // Matches %03d only for one-digit frame numbers, which is enough for 0 to 2.
    const auto png = ReadPng(dir.file("seq_00" + std::to_string(frame) + ".png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->at(60 + 10 * frame, 50), kInside) << "frame " << frame;
    EXPECT_EQ(png->at(50, 50), kClear) << "frame " << frame;
  }

  // A plain %d adds no zeros, and a sequence needs no --animate.
  ScratchDir plain;
  ASSERT_EQ(RunTool(plain, {"--frames=2", "-o", "f%d.png"}).status, 0);
  EXPECT_EQ(plain.list(), (Names{"f0.png", "f1.png"}));
}

TEST(RenderOutput, AboutPrintsTheAboutTextAndWritesNothing) {
  ScratchDir dir;
  const ToolResult result = RunTool(dir, {"--about"});
  ASSERT_EQ(result.status, 0) << result.err;
  // rfind from position 0 can match only at the start, so this checks the first line and leaves
  // the rest of the text free.
  EXPECT_EQ(result.out.rfind("Vorlane, v1.0\n", 0), 0u) << result.out;
  EXPECT_EQ(dir.list(), Names{});
}

// "render median_ms=M min_ms=N runs=R\n" with M and N decimal numbers, M ≥ N.
bool IsTimingLine(const std::string& text, int runs) {
  // Splitting at white space ignores how many blanks there are. A missing word leaves its string
  // empty, which then fails its own check.
  std::istringstream line(text);
  std::string word, median, minimum, count;
  line >> word >> median >> minimum >> count;
  // Accepts a field only if it starts with key, has a decimal point and holds nothing after the
  // number: "min_ms=1.5" gives 1.5, while "min_ms=2" and "min_ms=1.5x" are refused.
  const auto value = [](const std::string& field, const std::string& key, double* number) {
    if (field.rfind(key, 0) != 0 || field.find('.') == std::string::npos) {
      return false;
    }
    std::istringstream digits(field.substr(key.size()));
    return static_cast<bool>(digits >> *number) && digits.peek() == EOF;
  };
  double m = 0, n = 0;
  // The order matters: m and n are compared only after both were read, and text.back() is reached
  // only once the first word has shown that text is not empty.
  return word == "render" && value(median, "median_ms=", &m) && value(minimum, "min_ms=", &n) &&
         m >= n && count == "runs=" + std::to_string(runs) && text.back() == '\n' &&
         text.find('\n') == text.size() - 1;
}

TEST(RenderOutput, TimePrintsOneLineAndWritesOnlyWithOut) {
  ScratchDir dir;
  // The times themselves vary from run to run, so only the form of the line and the number of runs
  // are checked.
  ToolResult result = RunTool(dir, {"--time=3"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(IsTimingLine(result.out, 3)) << result.out;
  EXPECT_EQ(dir.list(), Names{});

  // With -o the frame is written as well; the directory was empty until now, so this must be its
  // only file.
  result = RunTool(dir, {"--time=1", "-o", "timed.png"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(dir.list(), Names{"timed.png"});
}

TEST(RenderOutput, HelpNamesTheDefaultOutput) {
  ScratchDir dir;
  const ToolResult result = RunTool(dir, {"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("vorlane.png"), std::string::npos) << result.out;
}

TEST(RenderOutput, AModuleThatCannotBeLoadedEndsWithStatusOne) {
  ScratchDir dir;
  // The third argument sets an environment variable for the run. The path lies in a fresh
  // directory, so the file is sure not to exist.
  const ToolResult result = RunTool(dir, {}, {{"VORLANE_MODULE", dir.file("absent.so")}});
  EXPECT_EQ(result.status, 1);
  // The message must name the file that was tried, so that a wrong setting can be found.
  EXPECT_NE(result.err.find("absent.so"), std::string::npos) << result.err;
  EXPECT_EQ(dir.list(), Names{});
}

}  // namespace
}  // namespace tool_test
