// Each thing --help and the README say about the values, seen in a rendered frame. At the
// defaults the ring's centre line is a circle of radius 25 about (50,50), its band 8 thick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "tests/support/png_files.h"
#include "tests/tool/rendered_frame.h"
#include "tests/tool/run_tool.h"

namespace tool_test {

using test_support::PngFile;
using test_support::ReadPng;
using test_support::Rgba;
namespace {

// The default colours at full alpha. Tests on the centre line compare with kInside exactly; those
// at the edges use NearOutside, since a pixel there is partly faded.
const Rgba kInside{190, 250, 185, 255};
const Rgba kOutside{25, 25, 150, 255};

// The bounds of the drawn pixels. The starting values lie beyond any frame used here, so the first
// pixel added sets all four edges: adding (60,45) to an empty box gives 60,45,60,45.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive; right < 0 if empty
  bool empty() const { return right < 0; }
};

// Counts a pixel as drawn at any alpha above 0, so the faintest part of the fade widens the box.
Box Drawn(const PngFile& png) {
  Box box;
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      if (png.at(x, y).a != 0) {
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
               std::max(box.bottom, y)};
      }
    }
  }
  return box;
}

// Allows 8 levels either way in each colour channel: red and green 17 to 33, blue 142 to 158.
// Alpha is left out because the band's edge is half transparent. The channels are promoted to int
// before subtraction, so a negative difference is handled.
bool NearOutside(Rgba p) {
  return std::abs(p.r - kOutside.r) <= 8 && std::abs(p.g - kOutside.g) <= 8 &&
         std::abs(p.b - kOutside.b) <= 8;
}

// Every drawn pixel opaque and of one colour, which it returns.
std::optional<Rgba> FlatColour(const PngFile& png) {
  // Stays empty when nothing is drawn, so the caller gets nullopt both for a blank frame and for a
  // mixed one. Each later pixel is compared with the one kept from before.
  std::optional<Rgba> colour;
  for (const Rgba& p : png.pixels) {
    if (p.a == 0) {
      continue;
    }
    if (p.a != 255 || (colour && !(*colour == p))) {
      return std::nullopt;
    }
    colour = p;
  }
  return colour;
}

// One statement about the flags. check receives the decoded frame and makes its own expectations,
// so each case can look at different pixels.
struct MeaningCase {
  const char* name;
  std::vector<std::string> args;
  std::function<void(const PngFile&)> check;
};

void PrintTo(const MeaningCase& c, std::ostream* os) {
  *os << c.name;
}

class Meaning : public testing::TestWithParam<MeaningCase> {};

// A frame that could not be rendered stops the test here, before check reads pixels from an empty
// PngFile.
TEST_P(Meaning, ShowsInTheFrame) {
  const MeaningCase& c = GetParam();
  ScratchDir dir;
  PngFile frame;
  ASSERT_TRUE(RenderedFrame(dir, c.args, &frame));
  c.check(frame);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, Meaning,
    testing::Values(MeaningCase{"WidthAndHeightAreDiametersOfTheCentreLine",
                                {"--width=60", "--height=30"},
                                [](const PngFile& png) {
                                  // Half of each diameter from the centre (50,50): 50 + 60/2 = 80
                                  // and 50 - 30 = 20 across, 50 + 30/2 = 65 and 50 - 15 = 35 down.
                                  EXPECT_EQ(png.at(80, 50), kInside);
                                  EXPECT_EQ(png.at(20, 50), kInside);
                                  EXPECT_EQ(png.at(50, 65), kInside);
                                  EXPECT_EQ(png.at(50, 35), kInside);
                                }},
                    MeaningCase{"DownsamplingScalesTheWidthNotTheCentre",
                                {"--width=100", "--scale-x=1/2", "--center=40,50"},
                                [](const PngFile& png) { EXPECT_EQ(png.at(65, 50), kInside); }},
                    MeaningCase{"ThePixelAspectDividesTheWidth",
                                {"--width=100", "--aspect=2/1"},
                                [](const PngFile& png) { EXPECT_EQ(png.at(75, 50), kInside); }},
                    // Across the band at its right end: 4 pixels at full alpha by aspect 2, 8 down.
                    MeaningCase{"ThePixelAspectNarrowsTheBandAcross",
                                {"--width=100", "--aspect=2/1", "--softness=0"},
                                [](const PngFile& png) {
                                  // The aspect halves the radius across to 25 and the half band
                                  // from 4 to 2, so the edge lies at 75 + 2 = 77, where alpha is
                                  // half. Downwards nothing is halved: the edge is at 50 + 25 + 4
                                  // = 79, and 78 is still opaque.
                                  EXPECT_EQ(png.at(77, 50).a, 128);
                                  EXPECT_EQ(png.at(78, 50).a, 0);
                                  EXPECT_EQ(png.at(50, 78).a, 255);
                                }},
                    MeaningCase{"AlphaIsHalfAtHalfTheThicknessWhateverTheSoftness",
                                {"--softness=1"},
                                [](const PngFile& png) {
                                  // The centre line is at x 75 and half the thickness is 4, so 79
                                  // and 71 are the two edges. The tolerance of 2 leaves room for
                                  // rounding in the wide fade.
                                  EXPECT_NEAR(png.at(79, 50).a, 128, 2);
                                  EXPECT_NEAR(png.at(71, 50).a, 128, 2);
                                }},
                    MeaningCase{"SoftnessZeroFadesOverOnePixel",
                                {"--softness=0"},
                                [](const PngFile& png) {
                                  // One pixel to either side of the edge at 79: full before it,
                                  // nothing after it.
                                  EXPECT_EQ(png.at(78, 50).a, 255);
                                  EXPECT_EQ(png.at(80, 50).a, 0);
                                }},
                    MeaningCase{"SoftnessOneFadesOutToOneThickness",
                                {"--softness=1"},
                                [](const PngFile& png) {
                                  // The fade ends one thickness from the centre line, at 75 + 8 =
                                  // 83, so 82 still shows a trace and 84 shows none.
                                  EXPECT_GT(png.at(82, 50).a, 0);
                                  EXPECT_EQ(png.at(84, 50).a, 0);
                                  EXPECT_LT(png.at(76, 50).a,
                                            255);  // the fall starts at the centre line
                                }},
                    MeaningCase{"InsideOnTheCentreLineOutsideAtBothEdges",
                                {"--thickness=16", "--softness=0"},
                                [](const PngFile& png) {
                                  // Thickness 16 puts the edges at 75 + 8 = 83 and 75 - 8 = 67.
                                  // The colour there should be the outside one even though alpha
                                  // has already dropped.
                                  EXPECT_EQ(png.at(75, 50), kInside);
                                  EXPECT_TRUE(NearOutside(png.at(83, 50)))
                                      << testing::PrintToString(std::vector<int>{
                                             png.at(83, 50).r, png.at(83, 50).g, png.at(83, 50).b});
                                  EXPECT_TRUE(NearOutside(png.at(67, 50)));
                                }},
                    MeaningCase{"AThinBandShowsOnlyMixtures",
                                {"--thickness=2"},
                                [](const PngFile& png) {
                                  // Half of thickness 2 is 1, so 75 is the centre line and 76 the
                                  // edge. The blend must reach neither pure colour at these
                                  // places.
                                  const Rgba centre = png.at(75, 50);
                                  EXPECT_FALSE(centre.r == kInside.r && centre.g == kInside.g);
                                  EXPECT_FALSE(NearOutside(png.at(76, 50)));
                                }},
                    MeaningCase{"ABandThinnerThanAHundredthDrawsNothing",
                                {"--thickness=0.005"},
                                [](const PngFile& png) { EXPECT_TRUE(Drawn(png).empty()); }},
                    MeaningCase{"DraftIsFlatInsideColourOnAThickBand",
                                {"--quality=0", "--thickness=12"},
                                [](const PngFile& png) {
                                  // FlatColour gives nullopt for a blank or uneven frame, and that
                                  // never equals a colour, so this one comparison also proves that
                                  // something was drawn.
                                  EXPECT_EQ(FlatColour(png), std::optional<Rgba>(kInside));
                                }},
                    MeaningCase{"DraftIsFlatMixtureOnAThinBand",
                                {"--quality=0", "--thickness=2"},
                                [](const PngFile& png) {
                                  const auto colour = FlatColour(png);
                                  // Must stop the test when there is no flat colour, because the
                                  // lines below dereference it.
                                  ASSERT_TRUE(colour);
                                  EXPECT_FALSE(*colour == kInside);
                                  EXPECT_FALSE(NearOutside(*colour));
                                }},
                    // The ring reaches y 79 at the bottom; the extent ends at row 50.
                    MeaningCase{"TheExtentIsAHintThatDrawingMayPass",
                                {"--extent=0,0,50,50"},
                                [](const PngFile& png) {
                                  const Box box = Drawn(png);
                                  // Drawing passes the extent, but by less than two thicknesses:
                                  // 50 + 2 * 8 = 66. The upper bounds show that the extent still
                                  // has an effect, as the whole ring would reach 79.
                                  EXPECT_GT(box.bottom, 50);
                                  EXPECT_GT(box.right, 50);
                                  EXPECT_LT(box.bottom, 50 + 2 * 8);
                                  EXPECT_LT(box.right, 50 + 2 * 8);
                                }},
                    MeaningCase{"ABottomMoreThanTwoThicknessesAboveTheTopDrawsNothing",
                                {"--extent=60,0,40,100"},
                                [](const PngFile& png) { EXPECT_TRUE(Drawn(png).empty()); }},
                    MeaningCase{"ABottomCloserAboveTheTopDrawsASliver",
                                {"--extent=60,0,50,100"},
                                [](const PngFile& png) {
                                  // The edges are given as top, left, bottom, right. Bottom 50 is
                                  // 10 above top 60, less than the two thicknesses of 16 that
                                  // still let something be drawn; the case before has a gap of 20
                                  // and draws nothing.
                                  const Box box = Drawn(png);
                                  ASSERT_FALSE(box.empty());
                                  EXPECT_GE(box.top, 40);
                                  EXPECT_LE(box.bottom, 70);
                                }}),
    [](const testing::TestParamInfo<MeaningCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tool_test
