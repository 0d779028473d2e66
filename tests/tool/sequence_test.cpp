// Sequences: worker processes give the same bytes as one process, a sequence on standard output
// is its frames' files one after another, --animate and --keyframe give each frame the values
// worked out by hand, --start numbers the files, the progress line shows only on a terminal, and
// the compression level never changes pixels.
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
  bool toStandardOutput = false;  // the frames one after another there, in frame order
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
  if (c.toStandardOutput) {
    args.insert(args.end(), {"-o", "-"});
  }
  const ToolResult result = RunTool(many, args, {}, streams);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const Names frames = {"f0.png", "f1.png", "f2.png", "f3.png", "f4.png", "in.png"};
  ASSERT_EQ(one.list(), frames);
  if (c.toStandardOutput) {
    EXPECT_EQ(many.list(), Names{"in.png"});
    std::string stream;
    for (const std::string& name : frames) {
      stream += name == "in.png" ? "" : Slurp(one.file(name));
    }
    EXPECT_EQ(result.out.size(), stream.size());
    EXPECT_TRUE(result.out == stream);
    return;
  }
  ASSERT_EQ(many.list(), frames);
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
        JobsCase{"CompositedOverStandardInput", {"--jobs=4", "--composite", "--input=-"}, true},
        JobsCase{
            "CompositedToStandardOutput", {"--jobs=3", "--composite", "--input=-"}, true, true}),
    [](const testing::TestParamInfo<JobsCase>& info) { return std::string(info.param.name); });

// A sequence, to files or to standard output, whose every frame must be the still frame of the
// values worked out by hand for it: size, thickness and centre as Fixed16, colour channels
// rounded with halves going up.
struct SequenceCase {
  const char* name;
  std::vector<std::string> args;  // the animation, beside kOddFrame and the frame count
  int jobs;
  bool toStandardOutput;
  std::vector<std::vector<std::string>> stills;  // each frame's own flags, in frame order
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
  *os << c.name;
}

// Wide enough for every width below, odd so that no centre is whole.
const std::vector<std::string> kOddFrame = {"--size=409x61"};

class Sequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(Sequence, EachFrameIsTheStillOfItsValues) {
  const SequenceCase& c = GetParam();
  ScratchDir dir;
  std::vector<std::string> args = kOddFrame;
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.insert(args.end(),
              {"--frames=" + std::to_string(c.stills.size()), "--jobs=" + std::to_string(c.jobs),
               "--quiet", "--start=3", "-o", c.toStandardOutput ? "-" : "f%d.png"});
  const ToolResult result = RunTool(dir, args);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  std::string stream;
  for (size_t frame = 0; frame < c.stills.size(); ++frame) {
    std::vector<std::string> still = kOddFrame;
    still.insert(still.end(), c.stills[frame].begin(), c.stills[frame].end());
    still.insert(still.end(), {"-o", "still.png"});
    ASSERT_EQ(RunTool(dir, still).status, 0);
    const std::string expected = Slurp(dir.file("still.png"));
    ASSERT_FALSE(expected.empty());
    if (c.toStandardOutput) {
      stream += expected;
    } else {
      // Numbered from --start, valued from the sequence's first frame.
      EXPECT_TRUE(Slurp(dir.file("f" + std::to_string(3 + frame) + ".png")) == expected)
          << "frame " << frame;
    }
  }
  if (c.toStandardOutput) {
    EXPECT_EQ(result.out.size(), stream.size());
    EXPECT_TRUE(result.out == stream);
  } else {
    EXPECT_EQ(result.out, "");
  }
}

// Eased values by hand. ease-in 20 to 100 over frames 0 to 4: t^3 = 0, 1/64, 1/8, 27/64, 1.
// ease-out 2 to 29 over frames 1 to 4: 1 - (1 - t)^3 = 19/27 and 26/27 at t = 1/3 and 2/3.
// ease-in-out 50, 400, 100 at frames 0, 4, 8: e = 1/16, 1/2, 15/16 at t = 1/4, 1/2, 3/4.
// Colours, channel by channel: 0 to 255 is 127.5 halfway, which rounds up to 128.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sequence,
    testing::Values(SequenceCase{"AnimateToFilesInOneProcess",
                                 {"--animate=width=20:60"},
                                 1,
                                 false,
                                 {{"--width=20"}, {"--width=40"}, {"--width=60"}}},
                    SequenceCase{"AnimateToStandardOutputInOneProcess",
                                 {"--animate=width=20:60", "--animate=softness=0:1"},
                                 1,
                                 true,
                                 {{"--width=20", "--softness=0"},
                                  {"--width=40", "--softness=0.5"},
                                  {"--width=60", "--softness=1"}}},
                    SequenceCase{"EaseInToStandardOutputInWorkers",
                                 {"--keyframe=width=20@0,100@4:ease-in"},
                                 3,
                                 true,
                                 {{"--width=20"},
                                  {"--width=21.25"},
                                  {"--width=30"},
                                  {"--width=53.75"},
                                  {"--width=100"}}},
                    SequenceCase{"EaseOutHeldBeforeAndAfterItsKeyframes",
                                 {"--keyframe=thickness=2@1,29@4:ease-out"},
                                 1,
                                 true,
                                 {{"--thickness=2"},
                                  {"--thickness=2"},
                                  {"--thickness=21"},
                                  {"--thickness=28"},
                                  {"--thickness=29"},
                                  {"--thickness=29"}}},
                    SequenceCase{"EaseInOutOverThreeKeyframesToFilesInWorkers",
                                 {"--keyframe=width=50@0,400@4,100@8:ease-in-out",
                                  "--keyframe=center-x=3@0"},
                                 4,
                                 false,
                                 {{"--width=50", "--center=3,30.5"},
                                  {"--width=71.875", "--center=3,30.5"},
                                  {"--width=225", "--center=3,30.5"},
                                  {"--width=378.125", "--center=3,30.5"},
                                  {"--width=400", "--center=3,30.5"},
                                  {"--width=381.25", "--center=3,30.5"},
                                  {"--width=250", "--center=3,30.5"},
                                  {"--width=118.75", "--center=3,30.5"},
                                  {"--width=100", "--center=3,30.5"}}},
                    SequenceCase{"ColoursChannelByChannelToStandardOutputInWorkers",
                                 {"--thickness=20", "--keyframe=inside=#000000@0,#ff0000@2",
                                  "--animate=outside=10,30,50:30,10,50"},
                                 2,
                                 true,
                                 {{"--thickness=20", "--inside=0,0,0", "--outside=10,30,50"},
                                  {"--thickness=20", "--inside=128,0,0", "--outside=20,20,50"},
                                  {"--thickness=20", "--inside=255,0,0", "--outside=30,10,50"}}}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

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
