// vorlane-render.exe, the Windows build's renderer, under Wine beside the Linux renderer: the
// same command lines write PNG files that decode to the same pixels, byte for byte, and the
// same refusals end with the same exit status and message.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "tests/support/corpus_cases.h"
#include "tests/support/frames.h"
#include "tests/support/image_compare.h"
#include "tests/support/png_files.h"
#include "tests/tool/run_tool.h"

namespace tool_test {
namespace {

using test_support::ImageOf;
using test_support::ReadPng;
using test_support::SameImage;
namespace corpus = test_support::corpus;

const std::vector<std::string> kWindowsRenderer = {"wine", VORLANE_WINDOWS_RENDER};
const std::vector<std::string> kLinuxRenderer = {VORLANE_RENDER};

// The Windows renderer comes from the windows-i686 preset, which this build does not make:
// without it every test here is skipped and says so (scripts/test.sh builds both first).
template <class Base>
class NeedsWindowsBuild : public Base {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(VORLANE_WINDOWS_RENDER)) {
      GTEST_SKIP() << VORLANE_WINDOWS_RENDER << " is not built: build the windows-i686 preset";
    }
  }
};

// Wine passes on the Windows program's text-mode line ends.
std::string WithLineFeeds(std::string text) {
  for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at, 1);
  }
  return text;
}

ToolResult RunWindows(const ScratchDir& dir, const std::vector<std::string>& args,
                      const Streams& streams = {}) {
  ToolResult result = RunCommand(dir, kWindowsRenderer, args, {{"WINEDEBUG", "-all"}}, streams);
  result.err = WithLineFeeds(result.err);
  return result;
}

// A command line given to both renderers, each in a directory of its own with the same files.
struct Both {
  ScratchDir linux, windows;
  ToolResult fromLinux, fromWindows;

  // Writes `bytes` as `name` into both directories.
  void give(const std::string& name, const std::string& bytes) {
    for (const ScratchDir* dir : {&linux, &windows}) {
      std::ofstream(dir->file(name), std::ios::binary) << bytes;
    }
  }
  void run(const std::vector<std::string>& args, const Streams& streams = {}) {
    fromLinux = RunCommand(linux, kLinuxRenderer, args, {}, streams);
    fromWindows = RunWindows(windows, args, streams);
  }
};

// The frame `name` from both renderers, as decoded pixels.
testing::AssertionResult SameFrame(const Both& both, const std::string& name) {
  const auto fromLinux = ReadPng(both.linux.file(name));
  const auto fromWindows = ReadPng(both.windows.file(name));
  if (!fromLinux || !fromWindows) {
    return testing::AssertionFailure()
           << name << " is missing or not a PNG: Linux " << (fromLinux ? "wrote it" : "did not")
           << ", Windows " << (fromWindows ? "wrote it" : "did not");
  }
  return SameImage(ImageOf(*fromWindows), ImageOf(*fromLinux)) << " (" << name << ")";
}

std::string Number(double value) {
  std::ostringstream text;
  text.precision(17);
  text << value;
  return text.str();
}

std::string Colour(const Pixel8& colour) {
  return std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
         std::to_string(colour.blue);
}

std::string Ratio(const HostRatio& ratio) {
  return std::to_string(ratio.num) + "/" + std::to_string(ratio.den);
}

// The input layer of PatternedInput as a PNG file's bytes.
std::string PatternedPng(int width, int height) {
  ScratchDir dir;
  std::vector<test_support::Rgba> pixels;
  for (const Pixel8& p : test_support::PatternedInput(width, height)) {
    pixels.push_back({p.red, p.green, p.blue, p.alpha});
  }
  test_support::WritePng(dir.file("input.png"), width, height, pixels,
                         test_support::PngLayout::Rgba);
  return Slurp(dir.file("input.png"));
}

// The renderer's flags for a golden frame. Its rows' order is the host's affair, not a flag.
std::vector<std::string> FlagsOf(const corpus::Case& c) {
  std::vector<std::string> args = {
      "--center=" + Number(c.ring.centerX) + "," + Number(c.ring.centerY),
      "--width=" + Number(c.ring.width),
      "--height=" + Number(c.ring.height),
      "--thickness=" + Number(c.ring.thickness),
      "--softness=" + Number(c.ring.softness),
      "--quality=" + std::to_string(c.host.quality),
      "--aspect=" + Ratio(c.host.pixelAspect),
      "--scale-x=" + Ratio(c.host.scaleX),
      "--scale-y=" + Ratio(c.host.scaleY),
      "-o",
      "frame.png"};
  if (c.colours != corpus::kDefaults) {
    const bool inOut = c.colours == corpus::kInOut;
    args.push_back("--inside=" + Colour(inOut ? test_support::kInside : test_support::kOutside));
    args.push_back("--outside=" + Colour(inOut ? test_support::kOutside : test_support::kInside));
  }
  if (c.input == corpus::kPatterned) {
    args.push_back("--input=input.png");
  } else {
    args.push_back("--size=" + std::to_string(c.frameWidth) + "x" + std::to_string(c.frameHeight));
  }
  if (c.composite == corpus::kOver) {
    args.push_back("--composite");
  }
  if (!c.host.wholeExtent) {
    const HostRect& e = c.host.extent;
    args.push_back("--extent=" + std::to_string(e.top) + "," + std::to_string(e.left) + "," +
                   std::to_string(e.bottom) + "," + std::to_string(e.right));
  }
  return args;
}

// One frame of flags, written to frame.png by both renderers.
struct FrameCase {
  std::string name;
  std::vector<std::string> args;
  int inputWidth = 0;  // with an input layer, PatternedInput of this size as input.png
  int inputHeight = 0;
};

void PrintTo(const FrameCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<FrameCase> CorpusFrames() {
  std::vector<FrameCase> cases;
  for (const corpus::Case& c : corpus::kCases) {
    const bool input = c.input == corpus::kPatterned;
    cases.push_back({c.name, FlagsOf(c), input ? c.frameWidth : 0, input ? c.frameHeight : 0});
  }
  return cases;
}

// Frames drawn from a fixed seed over every flag that reaches the effect.
std::vector<FrameCase> SeededFrames() {
  std::mt19937 random(14);
  auto whole = [&](int low, int high) {
    return std::uniform_int_distribution<>(low, high)(random);
  };
  auto real = [&](double low, double high) {
    // Two decimals, as a person types them.
    return std::round(std::uniform_real_distribution<>(low, high)(random) * 100) / 100;
  };
  auto colour = [&] {
    return std::to_string(whole(0, 255)) + "," + std::to_string(whole(0, 255)) + "," +
           std::to_string(whole(0, 255));
  };
  std::vector<FrameCase> cases;
  for (int n = 0; n < 24; ++n) {
    FrameCase c;
    c.name = "seeded_" + std::to_string(n);
    const int width = whole(1, 181);
    const int height = whole(1, 181);
    c.args = {"--center=" + Number(real(-20, width + 20)) + "," + Number(real(-20, height + 20)),
              "--width=" + Number(real(0, 220)),
              "--height=" + Number(real(0, 220)),
              "--thickness=" + Number(real(0, 40)),
              "--softness=" + Number(real(0, 1)),
              "--inside=" + colour(),
              "--outside=" + colour(),
              "--quality=" + std::to_string(whole(0, 1)),
              "--aspect=" + std::to_string(whole(1, 12)) + "/" + std::to_string(whole(1, 12)),
              "--scale-x=1/" + std::to_string(whole(1, 3)),
              "--scale-y=1/" + std::to_string(whole(1, 3)),
              "-o",
              "frame.png"};
    if (whole(0, 2) == 0) {
      c.inputWidth = width;
      c.inputHeight = height;
      c.args.push_back("--input=input.png");
      if (whole(0, 1) == 0) {
        c.args.push_back("--composite");
      }
    } else {
      c.args.push_back("--size=" + std::to_string(width) + "x" + std::to_string(height));
    }
    if (whole(0, 3) == 0) {
      c.args.push_back("--extent=" + std::to_string(whole(-10, height / 2)) + "," +
                       std::to_string(whole(-10, width / 2)) + "," +
                       std::to_string(whole(height / 2, height + 10)) + "," +
                       std::to_string(whole(width / 2, width + 10)));
    }
    cases.push_back(c);
  }
  return cases;
}

class WindowsRenderer : public NeedsWindowsBuild<testing::TestWithParam<FrameCase>> {};

TEST_P(WindowsRenderer, WritesTheLinuxRenderersPixels) {
  const FrameCase& c = GetParam();
  Both both;
  if (c.inputWidth > 0) {
    both.give("input.png", PatternedPng(c.inputWidth, c.inputHeight));
  }
  both.run(c.args);
  ASSERT_EQ(both.fromLinux.status, 0) << both.fromLinux.err;
  ASSERT_EQ(both.fromWindows.status, 0) << both.fromWindows.err;
  EXPECT_TRUE(SameFrame(both, "frame.png"));
}

INSTANTIATE_TEST_SUITE_P(Corpus, WindowsRenderer, testing::ValuesIn(CorpusFrames()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Seeded, WindowsRenderer, testing::ValuesIn(SeededFrames()),
                         [](const auto& info) { return info.param.name; });

// Standard output in binary mode: the PNG on it has the bytes of the file the Linux renderer
// writes (in text mode every line feed byte would gain a carriage return).
class WindowsRendererOutput : public NeedsWindowsBuild<testing::Test> {};

TEST_F(WindowsRendererOutput, StandardOutputCarriesThePng) {
  Both both;
  both.run({"--thickness=13", "--softness=0.7"});
  const ToolResult toStandardOutput =
      RunWindows(both.windows, {"--thickness=13", "--softness=0.7", "-o", "-"});
  ASSERT_EQ(toStandardOutput.status, 0) << toStandardOutput.err;
  ASSERT_EQ(both.fromLinux.status, 0) << both.fromLinux.err;
  std::ofstream(both.windows.file("vorlane.png"), std::ios::binary) << toStandardOutput.out;
  EXPECT_TRUE(SameFrame(both, "vorlane.png"));
}

// A second frame to the same name replaces the first whole.
TEST_F(WindowsRendererOutput, ReplacesAnExistingFrame) {
  Both both;
  both.run({"--thickness=3", "-o", "frame.png"});
  ASSERT_EQ(both.fromWindows.status, 0) << both.fromWindows.err;
  both.run({"--thickness=17", "--width=70", "-o", "frame.png"});
  ASSERT_EQ(both.fromLinux.status, 0) << both.fromLinux.err;
  ASSERT_EQ(both.fromWindows.status, 0) << both.fromWindows.err;
  EXPECT_EQ(both.windows.list(), std::vector<std::string>{"frame.png"});
  EXPECT_TRUE(SameFrame(both, "frame.png"));
}

// A sequence shared among worker processes, one of them fed its input layer through standard
// input, a colour eased between keyframes: every frame as the Linux renderer's, and on standard
// output the same frames in frame order, the bytes of the files.
TEST_F(WindowsRendererOutput, WorkersWriteTheSequencesFrames) {
  Both both;
  both.give("input.png", PatternedPng(67, 45));
  const std::vector<std::string> args = {"--input=-",
                                         "--composite",
                                         "--frames=5",
                                         "--jobs=3",
                                         "--animate=width=10:90",
                                         "--keyframe=inside=#102030@1,#f0e0d0@4:ease-in-out",
                                         "--quiet",
                                         "-o",
                                         "f%02d.png"};
  Streams linuxInput, windowsInput;
  linuxInput.input = both.linux.file("input.png");
  windowsInput.input = both.windows.file("input.png");
  both.fromLinux = RunCommand(both.linux, kLinuxRenderer, args, {}, linuxInput);
  both.fromWindows = RunWindows(both.windows, args, windowsInput);
  ASSERT_EQ(both.fromLinux.status, 0) << both.fromLinux.err;
  ASSERT_EQ(both.fromWindows.status, 0) << both.fromWindows.err;
  EXPECT_EQ(both.windows.list(), both.linux.list());
  std::string files;
  for (const char* name : {"f00.png", "f01.png", "f02.png", "f03.png", "f04.png"}) {
    EXPECT_TRUE(SameFrame(both, name));
    files += Slurp(both.windows.file(name));
  }
  std::vector<std::string> toStandardOutput = args;
  toStandardOutput.insert(toStandardOutput.end(), {"-o", "-"});
  const ToolResult streamed = RunWindows(both.windows, toStandardOutput, windowsInput);
  ASSERT_EQ(streamed.status, 0) << streamed.err;
  EXPECT_EQ(streamed.out.size(), files.size());
  EXPECT_TRUE(streamed.out == files);
}

TEST_F(WindowsRendererOutput, VersionNamesTheProjectsVersionAndTheModulesFileVersion) {
  ScratchDir dir;
  const ToolResult result = RunWindows(dir, {"--version"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string text = WithLineFeeds(result.out);
  EXPECT_EQ(text.rfind(std::string("vorlane-render ") + VORLANE_PROJECT_VERSION + "\n", 0), 0u)
      << text;
  EXPECT_NE(text.find(std::string("module file version: ") + VORLANE_PROJECT_VERSION + ".0"),
            std::string::npos)
      << text;
}

struct RefusalCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  bool outputOnTerminal = false;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class WindowsRefusal : public NeedsWindowsBuild<testing::TestWithParam<RefusalCase>> {};

TEST_P(WindowsRefusal, EndsWithTheLinuxRenderersStatusAndMessage) {
  const RefusalCase& c = GetParam();
  Both both;
  both.give("notes.png", "not a picture\n");
  const std::string png = PatternedPng(9, 7);
  both.give("cut.png", png.substr(0, png.size() / 2));
  for (const ScratchDir* dir : {&both.linux, &both.windows}) {
    std::filesystem::create_directory(dir->file("folder"));
  }
  Streams streams;
  streams.outputOnTerminal = c.outputOnTerminal;
  both.run(c.args, streams);
  EXPECT_EQ(both.fromLinux.status, c.status) << both.fromLinux.err;
  EXPECT_EQ(both.fromWindows.status, both.fromLinux.status);
  EXPECT_EQ(both.fromWindows.err, both.fromLinux.err);
  EXPECT_FALSE(both.fromLinux.err.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsRefusal,
    testing::Values(RefusalCase{"NotANumber", {"--width=abc"}, 2},
                    RefusalCase{"UnknownFlag", {"--bogus"}, 2},
                    RefusalCase{"SequenceWithoutANumber", {"--frames=3", "-o", "out.png"}, 2},
                    RefusalCase{"MissingInput", {"--input=missing.png"}, 1},
                    RefusalCase{"InputNotAPng", {"--input=notes.png"}, 1},
                    RefusalCase{"InputCutShort", {"--input=cut.png"}, 1},
                    RefusalCase{"OutputIsADirectory", {"-o", "folder"}, 1},
                    RefusalCase{"KeyframePastTheLastFrame",
                                {"--frames=3", "--keyframe=width=1@0,5@3", "-o", "%d.png"},
                                2},
                    RefusalCase{"StandardOutputOnATerminal", {"-o", "-"}, 2, true},
                    RefusalCase{"FlagWithoutItsValue", {"--width"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tool_test
