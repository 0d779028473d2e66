// What vorlane-render refuses: each ends with its exit status (2 for a command line that is
// wrong, 1 for an input, output or module that fails), one line on standard error that names the
// flag, and no file written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/png_files.h"
#include "tests/tool/run_tool.h"

namespace tool_test {
namespace {

using test_support::PngLayout;
using test_support::Rgba;
using test_support::WritePng;

// The exit statuses: the command line itself is wrong; doing what it asks failed.
constexpr int kUsage = 2;
// For failures met while carrying out a well-formed command. Scripts can tell the two apart, so a
// case that moves from one status to the other is a change in behaviour.
constexpr int kFailed = 1;

struct RefusalCase {
  const char* name;
  int status;
  std::vector<std::string> args;
  const char* flag;               // the flag the message must name
  const char* detail = "";        // and what else it must say
  bool outputOnTerminal = false;  // standard output on a terminal
};

// Hand-made damaged PNG files; tests/data/tool/make_bad_pngs.py writes them and says how each
// one is damaged.
#define BAD_PNG(name) "--input=" VORLANE_TOOL_DATA "/" name

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

// googletest builds a new fixture for each case, so every case starts with its own directory and
// cannot see what another left.
class Refusal : public testing::TestWithParam<RefusalCase> {
 protected:
  // Inputs the cases refer to: a good 100x100 PNG, the same cut short, a text file with a
  // .png name, and a directory where an output file would go.
  void SetUp() override {
    // Must come first, because the truncated file is cut from this one. Its 100x100 size is also
    // what --size=50x50 disagrees with.
    WritePng(dir_.file("good.png"), 100, 100, std::vector<Rgba>(100 * 100, Rgba{9, 8, 7, 255}),
             PngLayout::Rgb);
    std::ifstream good(dir_.file("good.png"), std::ios::binary);
    // Reads to the end of the file; the empty braces stand for the end-of-stream iterator. Binary
    // mode on both streams keeps the bytes as they are.
    const std::string bytes((std::istreambuf_iterator<char>(good)), {});
    // Keeps the first half, rounded down, so the file still begins as a PNG and fails only once
    // its contents run out. The text file below fails at the very start instead.
    std::ofstream(dir_.file("truncated.png"), std::ios::binary)
        << bytes.substr(0, bytes.size() / 2);
    std::ofstream(dir_.file("text.png")) << "not a picture\n";
    // An output name already taken by a directory. It cannot be replaced by a file, with or
    // without a slash after the name.
    std::filesystem::create_directory(dir_.file("taken.png"));
    std::filesystem::create_directory(dir_.file("locked"));
    // Replaces the whole mode with owner read and execute, 0500. The directory can then be entered
    // and listed, but no file can be created in it.
    std::filesystem::permissions(dir_.file("locked"), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);
  }
  ScratchDir dir_;
};

TEST_P(Refusal, EndsWithItsStatusAndOneLineNamingTheFlagAndWritesNothing) {
  const RefusalCase& c = GetParam();
  if (std::string(c.detail) == "Permission denied" && geteuid() == 0) {
    GTEST_SKIP() << "root is not bound by permissions";
  }
  const auto before = dir_.list();
  Streams streams;
  streams.outputOnTerminal = c.outputOnTerminal;
  const ToolResult result = RunTool(dir_, c.args, {}, streams);
  EXPECT_EQ(result.status, c.status) << result.err;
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
        RefusalCase{"ThicknessAboveRange", kUsage, {"--thickness=1000.5"}, "--thickness"},
        RefusalCase{"NegativeSoftness", kUsage, {"--softness=-0.1"}, "--softness"},
        RefusalCase{"MalformedWidth", kUsage, {"--width=5x"}, "--width"},
        RefusalCase{"NonFiniteHeight", kUsage, {"--height=inf"}, "--height"},
        RefusalCase{"CentreWithOneCoordinate", kUsage, {"--center=5"}, "--center"},
        RefusalCase{"ColourChannelAbove255", kUsage, {"--inside=12,300,4"}, "--inside"},
        RefusalCase{"MalformedHexColour", kUsage, {"--outside=#12345g"}, "--outside"},
        RefusalCase{"ZeroSize", kUsage, {"--size=0x10"}, "--size"},
        RefusalCase{"SideBeyondSixteenBits", kUsage, {"--size=32768x10"}, "--size"},
        RefusalCase{"AbsurdPixelCount", kUsage, {"--size=20000x20000"}, "--size"},
        RefusalCase{
            "SizeDisagreeingWithInput", kUsage, {"--input=good.png", "--size=50x50"}, "--size"},
        RefusalCase{"TruncatedInput", kFailed, {"--input=truncated.png"}, "--input"},
        RefusalCase{"InputThatIsNotAPng", kFailed, {"--input=text.png"}, "--input"},
        RefusalCase{"MissingInput", kFailed, {"--input=absent.png"}, "--input"},
        RefusalCase{"InputHeaderChecksumWrong",
                    kFailed,
                    {BAD_PNG("bad_crc_ihdr.png")},
                    "--input",
                    "CRC error"},
        RefusalCase{
            "InputZeroPixelsWide", kFailed, {BAD_PNG("zero_width.png")}, "--input", "is damaged"},
        RefusalCase{"InputClaimingTooLongASide",
                    kFailed,
                    {BAD_PNG("claims_100000x100000.png")},
                    "--input",
                    "is 100000x100000, which has a side beyond 32767 pixels"},
        RefusalCase{"InputOnePixelTooWide",
                    kFailed,
                    {BAD_PNG("claims_32768x1.png")},
                    "--input",
                    "is 32768x1, which has a side beyond 32767 pixels"},
        RefusalCase{"InputWithTooManyPixels",
                    kFailed,
                    {BAD_PNG("claims_4097x4096.png")},
                    "--input",
                    "is 4097x4096, which is 16781312 pixels"},
        RefusalCase{"InputCutOffInImageData",
                    kFailed,
                    {BAD_PNG("truncated_idat.png")},
                    "--input",
                    "is damaged or truncated"},
        RefusalCase{"InputWithScrambledImageData",
                    kFailed,
                    {BAD_PNG("corrupt_idat.png")},
                    "--input",
                    "is damaged or truncated"},
        RefusalCase{"InputWithGarbageAfterSignature",
                    kFailed,
                    {BAD_PNG("garbage_after_signature.png")},
                    "--input",
                    "is damaged"},
        RefusalCase{"ZeroDenominator", kUsage, {"--scale-x=1/0"}, "--scale-x"},
        RefusalCase{"NegativeAspect", kUsage, {"--aspect=-1/2"}, "--aspect"},
        RefusalCase{"QualityTwo", kUsage, {"--quality=2"}, "--quality"},
        RefusalCase{"ExtentWithThreeEdges", kUsage, {"--extent=1,2,3"}, "--extent"},
        RefusalCase{"OutputInMissingDirectory", kFailed, {"-o", "missing/out.png"}, "--out"},
        RefusalCase{
            "OutputOverADirectory", kFailed, {"-o", "taken.png"}, "--out", "is a directory"},
        RefusalCase{"OutputIsTheCurrentDirectory", kFailed, {"-o", "."}, "--out", "is a directory"},
        RefusalCase{
            "OutputIsAFolderWithASlash", kFailed, {"-o", "taken.png/"}, "--out", "is a directory"},
        RefusalCase{
            "OutputOnAFullDisk", kFailed, {"-o", "/dev/full"}, "--out", "No space left on device"},
        // Every worker fails alike; the message is said once.
        RefusalCase{"SequenceInMissingDirectory",
                    kFailed,
                    {"--frames=4", "--jobs=2", "-o", "missing/f%d.png"},
                    "--out",
                    "No such file or directory"},
        // A PNG is not for the screen; --force sends it there all the same.
        RefusalCase{"FrameToATerminal",
                    kUsage,
                    {"-o", "-"},
                    "--out",
                    "standard output is a terminal; it accepts -o - with standard output sent to "
                    "a file or a pipe (> ring.png, | ffmpeg ...), or --force",
                    true},
        RefusalCase{
            "SequenceToATerminal", kUsage, {"--frames=3", "-o", "-"}, "--out", "terminal", true},
        RefusalCase{"TimesToStandardOutputBesideTheFrame",
                    kUsage,
                    {"--time=3", "-o", "-"},
                    "--time",
                    "standard output"},
        RefusalCase{"NoJobs", kUsage, {"--frames=3", "--jobs=0", "-o", "%d.png"}, "--jobs"},
        RefusalCase{
            "NegativeStart", kUsage, {"--frames=3", "--start=-1", "-o", "%d.png"}, "--start"},
        RefusalCase{"CompressionLevelTen", kUsage, {"--compression=10"}, "--compression"},
        // CLI11's own words replaced by the renderer's, for every flag that takes a value.
        RefusalCase{"FlagWithoutItsValue",
                    kUsage,
                    {"--width"},
                    "--width",
                    "--width needs a value, as in --width=N; see --help"},
        RefusalCase{"ShortFlagWithoutItsValue",
                    kUsage,
                    {"-o"},
                    "--out",
                    "--out needs a value, as in --out=FILE"},
        RefusalCase{"RepeatedFlagWithoutItsValue",
                    kUsage,
                    {"--frames=2", "--keyframe"},
                    "--keyframe",
                    "--keyframe needs a value"},
        RefusalCase{"ValueWithoutItsFlag", kUsage, {"80"}, "--width=80", "\"80\" is not a flag"},
        RefusalCase{"SwitchWithAValue",
                    kUsage,
                    {"--quiet=maybe"},
                    "--quiet",
                    "--quiet takes no value, not \"maybe\"; see --help"},
        RefusalCase{"StrayPercentInSequence", kUsage, {"--frames=3", "-o", "seq_%s.png"}, "--out"},
        RefusalCase{"TwoFrameNumbers", kUsage, {"--frames=3", "-o", "a%d_%d.png"}, "--out"},
        RefusalCase{"SequenceWithoutNumber", kUsage, {"--frames=3", "-o", "plain.png"}, "--out"},
        RefusalCase{"PercentInStillFrame", kUsage, {"-o", "100%.png"}, "--out"},
        RefusalCase{"NoFrames", kUsage, {"--frames=0"}, "--frames"},
        RefusalCase{"UnknownAnimatedName",
                    kUsage,
                    {"--frames=2", "--animate=depth=1:2", "-o", "%d.png"},
                    "--animate"},
        RefusalCase{"AnimationBeyondRange",
                    kUsage,
                    {"--frames=2", "--animate=softness=0:2", "-o", "%d.png"},
                    "--animate"},
        RefusalCase{"AnimationWithoutFrames", kUsage, {"--animate=width=1:2"}, "--animate"},
        RefusalCase{"KeyframesWithoutFrames",
                    kUsage,
                    {"--keyframe=width=1@0"},
                    "--keyframe",
                    "needs --frames"},
        RefusalCase{"KeyframesOutOfOrder",
                    kUsage,
                    {"--frames=5", "--keyframe=width=10@3,20@1", "-o", "%d.png"},
                    "--keyframe",
                    "frame 1 does not come after frame 3"},
        RefusalCase{"TwoKeyframesOnOneFrame",
                    kUsage,
                    {"--frames=5", "--keyframe=width=10@2,20@2", "-o", "%d.png"},
                    "--keyframe",
                    "frame 2 does not come after frame 2"},
        RefusalCase{"KeyframePastTheLastFrame",
                    kUsage,
                    {"--frames=5", "--keyframe=width=10@0,20@5", "-o", "%d.png"},
                    "--keyframe",
                    "\"5\" is out of range; it accepts frames from 0 to 4"},
        RefusalCase{"UnknownEasing",
                    kUsage,
                    {"--frames=5", "--keyframe=width=10@0,20@4:bounce", "-o", "%d.png"},
                    "--keyframe",
                    "\"bounce\" is not an easing"},
        RefusalCase{"KeyframedColourWithCommas",
                    kUsage,
                    {"--frames=5", "--keyframe=inside=255,0,0@0", "-o", "%d.png"},
                    "--keyframe",
                    "(colours as #RRGGBB)"},
        RefusalCase{"KeyframeBeyondRange",
                    kUsage,
                    {"--frames=5", "--keyframe=softness=0@0,1.5@4", "-o", "%d.png"},
                    "--keyframe",
                    "\"1.5\" is out of range"},
        RefusalCase{"KeyframedAndSetByItsFlag",
                    kUsage,
                    {"--frames=2", "--inside=1,2,3", "--keyframe=inside=#ffffff@1", "-o", "%d.png"},
                    "--keyframe",
                    "inside is also set by --inside"},
        RefusalCase{"AnimatedAndKeyframed",
                    kUsage,
                    {"--frames=2", "--animate=width=1:2", "--keyframe=width=5@1", "-o", "%d.png"},
                    "--keyframe",
                    "width is animated twice"},
        RefusalCase{"UnknownFlag", kUsage, {"--colour=1,2,3"}, "unknown flag --colour=1,2,3"},
        // Seen only from an account that permissions bind: root writes anywhere.
        RefusalCase{"OutputInAReadOnlyDirectory",
                    kFailed,
                    {"-o", "locked/out.png"},
                    "--out",
                    "Permission denied"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// What the terminal refusal gives way to: the PNG, on the terminal, and no file.
TEST(ForcedOutput, WritesThePngToATerminal) {
  ScratchDir dir;
  Streams streams;
  streams.outputOnTerminal = true;
  const ToolResult result = RunTool(dir, {"-o", "-", "--force"}, {}, streams);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.rfind("\x89PNG", 0), 0u);
  EXPECT_EQ(dir.list(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tool_test
