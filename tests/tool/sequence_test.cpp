// Sequences: worker processes give the same bytes as one process, --start numbers the files,
// the progress line shows only on a terminal, and the compression level never changes pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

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

// Five frames that differ: the width moves and the softness with it.
const std::vector<std::string> kSequence = {
    "--frames=5", "--animate=width=20:70", "--animate=softness=0:1", "--quiet", "-o", "f%d.png"};

struct JobsCase {
  const char* name;
  std::vector<std::string> args;  // beside kSequence
  bool inputOnStandardInput;
};

void PrintTo(const JobsCase& c, std::ostream* os) {
  *os << c.name;
}

class Workers : public testing::TestWithParam<JobsCase> {};

TEST_P(Workers, WriteTheSameBytesAsOneProcess) {
  const JobsCase& c = GetParam();
  ScratchDir one;
  ScratchDir many;
  std::vector<Rgba> pixels;
  for (int i = 0; i < 100 * 100; ++i) {
    pixels.push_back(Rgba{static_cast<uint8_t>(i * 7), 90, static_cast<uint8_t>(i / 50), 160});
  }
  for (const ScratchDir* dir : {&one, &many}) {
    WritePng(dir->file("in.png"), 100, 100, pixels, PngLayout::Rgba);
  }
  std::vector<std::string> args = kSequence;
  args.insert(args.end(), c.args.begin(), c.args.end());
  std::vector<std::string> single = args;
  for (std::string& word : single) {
    if (word == "--input=-") {
      word = "--input=in.png";
    }
  }
  single.push_back("--jobs=1");
  ASSERT_EQ(RunTool(one, single).status, 0);
  Streams streams;
  if (c.inputOnStandardInput) {
    streams.input = many.file("in.png");
  }
  const ToolResult result = RunTool(many, args, {}, streams);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const Names frames = {"f0.png", "f1.png", "f2.png", "f3.png", "f4.png", "in.png"};
  ASSERT_EQ(many.list(), frames);
  ASSERT_EQ(one.list(), frames);
  for (const std::string& name : frames) {
    const std::string bytes = Slurp(many.file(name));
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == Slurp(one.file(name))) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, Workers,
    testing::Values(
        JobsCase{"Two", {"--jobs=2"}, false},
        JobsCase{"ThreeSharingFiveFrames", {"--jobs=3"}, false},
        JobsCase{"MoreJobsThanFrames", {"--jobs=16"}, false},
        JobsCase{"TheCoresByDefault", {}, false},
        JobsCase{"CompositedOverAFile", {"--jobs=4", "--composite", "--input=in.png"}, false},
        JobsCase{"CompositedOverStandardInput", {"--jobs=4", "--composite", "--input=-"}, true}),
    [](const testing::TestParamInfo<JobsCase>& info) { return std::string(info.param.name); });

struct StartCase {
  const char* name;
  std::vector<std::string> args;
  Names written;  // in frame order
};

void PrintTo(const StartCase& c, std::ostream* os) {
  *os << c.name;
}

class Start : public testing::TestWithParam<StartCase> {};

// Width 20, 40, 60 about x 50: the ring's right end at 60, 70, 80, whatever the numbers.
TEST_P(Start, NumbersTheFilesAndLeavesTheAnimationAlone) {
  const StartCase& c = GetParam();
  ScratchDir dir;
  std::vector<std::string> args = {"--frames=3", "--animate=width=20:60", "--quiet"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const ToolResult result = RunTool(dir, args);
  ASSERT_EQ(result.status, 0) << result.err;
  Names sorted = c.written;
  std::sort(sorted.begin(), sorted.end());
  ASSERT_EQ(dir.list(), sorted);
  for (int frame = 0; frame < 3; ++frame) {
    const auto png = ReadPng(dir.file(c.written[frame]));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->at(60 + 10 * frame, 50), kInside) << c.written[frame];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, Start,
    testing::Values(
        StartCase{"FromZero", {"-o", "f%03d.png"}, {"f000.png", "f001.png", "f002.png"}},
        StartCase{
            "FromSeven", {"--start=7", "-o", "f%03d.png"}, {"f007.png", "f008.png", "f009.png"}},
        StartCase{"AcrossADigit", {"--start=9", "-o", "f%d.png"}, {"f9.png", "f10.png", "f11.png"}},
        StartCase{"InWorkers",
                  {"--start=98", "--jobs=3", "-o", "f%02d.png"},
                  {"f98.png", "f99.png", "f100.png"}}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

struct ReportCase {
  const char* name;
  std::vector<std::string> args;
  bool terminal;
  bool progress;  // a progress line for every frame
  bool summary;
};

void PrintTo(const ReportCase& c, std::ostream* os) {
  *os << c.name;
}

class Report : public testing::TestWithParam<ReportCase> {};

TEST_P(Report, ShowsProgressOnlyOnATerminalAndASummaryUnlessQuiet) {
  const ReportCase& c = GetParam();
  ScratchDir dir;
  std::vector<std::string> args = {"--frames=3", "-o", "f%d.png"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  Streams streams;
  streams.errorOnTerminal = c.terminal;
  const ToolResult result = RunTool(dir, args, {}, streams);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(dir.list(), (Names{"f0.png", "f1.png", "f2.png"}));
  for (int frame = 1; frame <= 3; ++frame) {
    const std::string line = "\rframe " + std::to_string(frame) + " of 3, ";
    EXPECT_EQ(result.err.find(line) != std::string::npos, c.progress) << result.err;
  }
  if (c.progress) {
    EXPECT_NE(result.err.find(" s elapsed, about "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(" s left"), std::string::npos) << result.err;
  }
  const auto summary = result.err.find("wrote 3 frames, f0.png to f2.png, in ");
  EXPECT_EQ(summary != std::string::npos, c.summary) << result.err;
  if (c.summary) {
    // The last line, after the progress line has been ended.
    EXPECT_EQ(result.err.find('\n', summary), result.err.find_last_of('\n')) << result.err;
    EXPECT_TRUE(summary == 0 || result.err[summary - 1] == '\n') << result.err;
  }
  if (!c.progress && !c.summary) {
    EXPECT_EQ(result.err, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, Report,
    testing::Values(ReportCase{"Terminal", {"--jobs=1"}, true, true, true},
                    ReportCase{"TerminalWithWorkers", {"--jobs=2"}, true, true, true},
                    ReportCase{"QuietTerminal", {"--quiet"}, true, false, false},
                    ReportCase{"File", {}, false, false, true},
                    ReportCase{"QuietFile", {"--quiet", "--jobs=1"}, false, false, false}),
    [](const testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

class Compression : public testing::TestWithParam<int> {};

// A frame with soft edges, a thin band and both colours: every row filter has work.
const std::vector<std::string> kBusyFrame = {"--size=300x200", "--width=250", "--height=150",
                                             "--thickness=30", "--softness=1"};

TEST_P(Compression, ChangesTheFileNeverThePixels) {
  ScratchDir dir;
  std::vector<std::string> args = kBusyFrame;
  args.insert(args.end(), {"-o", "fast.png"});
  ASSERT_EQ(RunTool(dir, args).status, 0);
  args = kBusyFrame;
  args.insert(args.end(), {"--compression=" + std::to_string(GetParam()), "-o", "level.png"});
  ASSERT_EQ(RunTool(dir, args).status, 0);
  const auto fast = ReadPng(dir.file("fast.png"));
  const auto level = ReadPng(dir.file("level.png"));
  ASSERT_TRUE(fast && level);
  EXPECT_TRUE(level->storedRgba8);
  EXPECT_TRUE(fast->pixels == level->pixels);
  const auto size = [&](const char* name) { return std::filesystem::file_size(dir.file(name)); };
  if (GetParam() == 0) {
    EXPECT_GE(size("level.png"), 300u * 200 * 4);  // stored, not compressed
  } else if (GetParam() == 9) {
    EXPECT_LT(size("level.png"), size("fast.png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, Compression, testing::Range(0, 10));

}  // namespace
}  // namespace tool_test
