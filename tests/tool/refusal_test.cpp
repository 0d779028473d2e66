// Values vorlane-render refuses: each ends with exit status 2, one line on standard error that
// names the flag, and no file written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/png_files.h"
#include "tests/tool/run_tool.h"

namespace tool_test {
namespace {

using test_support::PngLayout;
using test_support::Rgba;
using test_support::WritePng;

struct RefusalCase {
  const char* name;
  std::vector<std::string> args;
  const char* flag;         // the flag the message must name
  const char* detail = "";  // and what else it must say
};

// Hand-made damaged PNG files; tests/data/tool/make_bad_pngs.py writes them and says how each
// one is damaged.
#define BAD_PNG(name) "--input=" VORLANE_TOOL_DATA "/" name

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class Refusal : public testing::TestWithParam<RefusalCase> {
 protected:
  // Inputs the cases refer to: a good 100x100 PNG, the same cut short, a text file with a
  // .png name, and a directory where an output file would go.
  void SetUp() override {
    WritePng(dir_.file("good.png"), 100, 100, std::vector<Rgba>(100 * 100, Rgba{9, 8, 7, 255}),
             PngLayout::Rgb);
    std::ifstream good(dir_.file("good.png"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(good)), {});
    std::ofstream(dir_.file("truncated.png"), std::ios::binary)
        << bytes.substr(0, bytes.size() / 2);
    std::ofstream(dir_.file("text.png")) << "not a picture\n";
    std::filesystem::create_directory(dir_.file("taken.png"));
  }
  ScratchDir dir_;
};

TEST_P(Refusal, ExitsTwoWithOneLineNamingTheFlagAndWritesNothing) {
  const RefusalCase& c = GetParam();
  const auto before = dir_.list();
  const ToolResult result = RunTool(dir_, c.args);
  EXPECT_EQ(result.status, 2) << result.err;
  ASSERT_FALSE(result.err.empty());
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  EXPECT_NE(result.err.find(c.flag), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(c.detail), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(dir_.list(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    testing::Values(
        RefusalCase{"ThicknessAboveRange", {"--thickness=1000.5"}, "--thickness"},
        RefusalCase{"NegativeSoftness", {"--softness=-0.1"}, "--softness"},
        RefusalCase{"MalformedWidth", {"--width=5x"}, "--width"},
        RefusalCase{"NonFiniteHeight", {"--height=inf"}, "--height"},
        RefusalCase{"CentreWithOneCoordinate", {"--center=5"}, "--center"},
        RefusalCase{"ColourChannelAbove255", {"--inside=12,300,4"}, "--inside"},
        RefusalCase{"MalformedHexColour", {"--outside=#12345g"}, "--outside"},
        RefusalCase{"ZeroSize", {"--size=0x10"}, "--size"},
        RefusalCase{"SideBeyondSixteenBits", {"--size=32768x10"}, "--size"},
        RefusalCase{"AbsurdPixelCount", {"--size=20000x20000"}, "--size"},
        RefusalCase{"SizeDisagreeingWithInput", {"--input=good.png", "--size=50x50"}, "--size"},
        RefusalCase{"TruncatedInput", {"--input=truncated.png"}, "--input"},
        RefusalCase{"InputThatIsNotAPng", {"--input=text.png"}, "--input"},
        RefusalCase{"MissingInput", {"--input=absent.png"}, "--input"},
        RefusalCase{
            "InputHeaderChecksumWrong", {BAD_PNG("bad_crc_ihdr.png")}, "--input", "CRC error"},
        RefusalCase{"InputZeroPixelsWide", {BAD_PNG("zero_width.png")}, "--input", "is damaged"},
        RefusalCase{"InputClaimingTooLongASide",
                    {BAD_PNG("claims_100000x100000.png")},
                    "--input",
                    "is 100000x100000, which has a side beyond 32767 pixels"},
        RefusalCase{"InputOnePixelTooWide",
                    {BAD_PNG("claims_32768x1.png")},
                    "--input",
                    "is 32768x1, which has a side beyond 32767 pixels"},
        RefusalCase{"InputWithTooManyPixels",
                    {BAD_PNG("claims_4097x4096.png")},
                    "--input",
                    "is 4097x4096, which is 16781312 pixels"},
        RefusalCase{"InputCutOffInImageData",
                    {BAD_PNG("truncated_idat.png")},
                    "--input",
                    "is damaged or truncated"},
        RefusalCase{"InputWithScrambledImageData",
                    {BAD_PNG("corrupt_idat.png")},
                    "--input",
                    "is damaged or truncated"},
        RefusalCase{"InputWithGarbageAfterSignature",
                    {BAD_PNG("garbage_after_signature.png")},
                    "--input",
                    "is damaged"},
        RefusalCase{"ZeroDenominator", {"--scale-x=1/0"}, "--scale-x"},
        RefusalCase{"NegativeAspect", {"--aspect=-1/2"}, "--aspect"},
        RefusalCase{"QualityTwo", {"--quality=2"}, "--quality"},
        RefusalCase{"ExtentWithThreeEdges", {"--extent=1,2,3"}, "--extent"},
        RefusalCase{"OutputInMissingDirectory", {"-o", "missing/out.png"}, "--out"},
        RefusalCase{"OutputOverADirectory", {"-o", "taken.png"}, "--out"},
        RefusalCase{"StrayPercentInSequence", {"--frames=3", "-o", "seq_%s.png"}, "--out"},
        RefusalCase{"TwoFrameNumbers", {"--frames=3", "-o", "a%d_%d.png"}, "--out"},
        RefusalCase{"SequenceWithoutNumber", {"--frames=3", "-o", "plain.png"}, "--out"},
        RefusalCase{"PercentInStillFrame", {"-o", "100%.png"}, "--out"},
        RefusalCase{"NoFrames", {"--frames=0"}, "--frames"},
        RefusalCase{"UnknownAnimatedName",
                    {"--frames=2", "--animate=depth=1:2", "-o", "%d.png"},
                    "--animate"},
        RefusalCase{"AnimationBeyondRange",
                    {"--frames=2", "--animate=softness=0:2", "-o", "%d.png"},
                    "--animate"},
        RefusalCase{"AnimationWithoutFrames", {"--animate=width=1:2"}, "--animate"},
        RefusalCase{"UnknownFlag", {"--colour=1,2,3"}, "--colour"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tool_test
