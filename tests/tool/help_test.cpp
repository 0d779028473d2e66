// What a new user reads: --help within 100 columns, every flag on a line of its own, examples
// that run as shown, and --version with the module it loads.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/png_files.h"
#include "tests/tool/run_tool.h"

namespace tool_test {

using test_support::PngLayout;
using test_support::Rgba;
using test_support::WritePng;
namespace {

std::string Help() {
  ScratchDir dir;
  const ToolResult result = RunTool(dir, {"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  return result.out;
}

TEST(Help, KeepsWithinOneHundredColumns) {
  const auto lines = Lines(Help());
  ASSERT_GT(lines.size(), 30u);
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 100u) << line;
  }
}

struct HelpCase {
  const char* name;
  const char* line;  // the start of a line of the help, after its indent
  const char* says;  // and what that line must say
};

void PrintTo(const HelpCase& c, std::ostream* os) {
  *os << c.name;
}

class HelpLine : public testing::TestWithParam<HelpCase> {};

TEST_P(HelpLine, SaysItOnOneLine) {
  const HelpCase& c = GetParam();
  bool found = false;
  for (const std::string& line : Lines(Help())) {
    const auto start = line.find_first_not_of(' ');
    if (start != std::string::npos &&
        line.compare(start, std::string(c.line).size(), c.line) == 0) {
      found = true;
      EXPECT_NE(line.find(c.says), std::string::npos) << line;
    }
  }
  EXPECT_TRUE(found) << "no line starts with " << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HelpLine,
    testing::Values(
        HelpCase{"Center", "--center X,Y", "default the middle: 50,50 at 100x100"},
        HelpCase{"Width", "--width N", "diameter across of the band's centre line"},
        HelpCase{"Height", "--height N", "diameter down of the band's centre line"},
        HelpCase{"Thickness", "--thickness N", "half at N/2"},
        HelpCase{"Softness", "--softness N", "widens the band's fade beyond its thickness"},
        HelpCase{"Inside", "--inside COLOUR", "colour on the band's centre line"},
        HelpCase{"Outside", "--outside COLOUR", "colour at both edges of the band"},
        HelpCase{"Size", "--size WxH", "default 100x100"},
        HelpCase{"Input", "--input FILE", "- reads standard input"},
        HelpCase{"Composite", "--composite", "over the input layer"},
        HelpCase{"ScaleX", "--scale-x N/D", "of full resolution across"},
        HelpCase{"ScaleY", "--scale-y N/D", "of full resolution down"},
        HelpCase{"Aspect", "--aspect N/D", "pixel aspect ratio"},
        HelpCase{"Quality", "--quality 0|1", "draft: flat colour, no soft edges"},
        HelpCase{"Extent", "--extent T,L,B,R", "a hint: drawing may reach past"},
        HelpCase{"Frames", "--frames N", "%d"},
        HelpCase{"AnimateRepeats", "--animate NAME=FROM:TO", "once per NAME"},
        HelpCase{"Start", "--start N", "first frame's file name"},
        HelpCase{"Jobs", "--jobs N", "worker processes"},
        HelpCase{"Quiet", "--quiet", "no progress line"},
        HelpCase{"Out", "-o, --out FILE", "- writes standard output"},
        HelpCase{"Compression", "--compression 0-9", "1 fastest (default)"},
        HelpCase{"Time", "--time N", "median"}, HelpCase{"About", "--about", "about text"},
        HelpCase{"Version", "--version", "module"},
        HelpCase{"Module", "Environment: VORLANE_MODULE=PATH", "loads the module at PATH"},
        HelpCase{"EmptyExtent", "An extent whose bottom lies above its top", "is accepted"},
        HelpCase{"ExitStatus", "Exit status:", "2 the command line is wrong; 1 doing it failed"},
        HelpCase{"LastFlagWins", "A flag given twice", "takes the last value"}),
    [](const testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

// Runs each example of the help as a shell would: words split at spaces, "<" and ">" taking the
// next word as standard input and output.
TEST(Help, ExamplesRunAsShown) {
  std::vector<std::string> examples;
  bool inExamples = false;
  for (const std::string& line : Lines(Help())) {
    if (line == "Examples:") {
      inExamples = true;
    } else if (inExamples && line.rfind("  vorlane-render", 0) == 0 && line.back() != '|') {
      // Those piped into ffmpeg run in the video tests.
      examples.push_back(line.substr(line.find("vorlane-render") + 15));
    }
  }
  ASSERT_GE(examples.size(), 4u);
  for (const std::string& example : examples) {
    ScratchDir dir;
    std::vector<Rgba> pixels(120 * 90, Rgba{200, 100, 50, 255});
    WritePng(dir.file("photo.png"), 120, 90, pixels, PngLayout::Rgb);
    std::istringstream words(example);
    std::vector<std::string> args;
    Streams streams;
    for (std::string word; words >> word;) {
      if (word == "<" || word == ">") {
        std::string file;
        words >> file;
        (word == "<" ? streams.input : streams.output) = dir.file(file);
      } else {
        args.push_back(word);
      }
    }
    const auto before = dir.list();
    const ToolResult result = RunTool(dir, args, {}, streams);
    EXPECT_EQ(result.status, 0) << example << ": " << result.err;
    EXPECT_GT(dir.list().size(), before.size()) << example;
  }
}

TEST(Version, NamesTheProjectAndTheModuleItLoads) {
  ScratchDir dir;
  const ToolResult result = RunTool(dir, {"--version"});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 4u) << result.out;
  EXPECT_EQ(lines[0], std::string("vorlane-render ") + VORLANE_PROJECT_VERSION);
  EXPECT_EQ(lines[1], std::string("module: ") + VORLANE_MODULE_FILE);
  // The effect's version as the rules give it, and its about text's first paragraph.
  EXPECT_EQ(lines[2].rfind("module version: 0x80001 (reported at global set-up", 0), 0u)
      << lines[2];
  EXPECT_NE(lines[2].find("Vorlane, v1.0"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("no version resource"), std::string::npos) << lines[3];
  EXPECT_EQ(dir.list(), std::vector<std::string>{});
}

TEST(Version, OfAModuleThatCannotBeLoadedEndsWithStatusOne) {
  ScratchDir dir;
  const ToolResult result = RunTool(dir, {"--version"}, {{"VORLANE_MODULE", dir.file("no.so")}});
  EXPECT_EQ(result.status, 1);
  // Named once, though the loader's own reason names it again.
  const std::string path = dir.file("no.so");
  const auto first = result.err.find(path);
  EXPECT_NE(first, std::string::npos) << result.err;
  EXPECT_EQ(result.err.find(path, first + 1), std::string::npos) << result.err;
}

}  // namespace
}  // namespace tool_test
