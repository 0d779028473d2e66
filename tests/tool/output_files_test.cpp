// Files as people expect them: "-" for standard input and output, an existing output replaced
// with its permissions kept, and a symbolic link written through to its target.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/support/png_files.h"
#include "tests/tool/run_tool.h"

namespace tool_test {

using test_support::PngLayout;
using test_support::ReadPng;
using test_support::Rgba;
using test_support::WritePng;
namespace {

namespace fs = std::filesystem;

// The picture every case must produce somewhere: the default ring composited over in.png.
const std::vector<std::string> kRing = {"--composite"};

// Describes one run of the tool and what surrounds it. The two flags choose which ends are
// redirected, and args must agree with them by giving "-" for that end. An empty before or after
// means there is nothing to lay out or check.
struct FileCase {
  const char* name;
  std::vector<std::string> args;  // beside kRing
  bool inputOnStandardInput;
  bool outputOnStandardOutput;
  std::function<void(const ScratchDir&)> before;  // lays out what the case starts from
  // With the output redirected, this names the file that captures it; otherwise it is the file the
  // tool itself must create or fill, which for a link is the target and not the name given to -o.
  const char* written;                            // where the PNG ends up, in the directory
  std::function<void(const ScratchDir&)> after;   // checks the rest
};

void PrintTo(const FileCase& c, std::ostream* os) {
  *os << c.name;
}

// Permission bits alone, without the file type. stat follows links, so a link gives the mode of
// its target. A path that cannot be examined gives 0, which matches none of the modes expected
// here.
mode_t Mode(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

class OutputFiles : public testing::TestWithParam<FileCase> {};

// Runs the tool twice on the same picture, once with plain files and once the way the case asks,
// and compares the decoded pixels. How the streams or links are arranged must not change the
// picture.
TEST_P(OutputFiles, GoWhereTheyAreExpected) {
  const FileCase& c = GetParam();
  ScratchDir dir;
  std::vector<Rgba> pixels;
  // Red wraps at 256 and green is the row: i = 300 gives red 44, green 3. Alpha 200 keeps the
  // input partly transparent, so the composite depends on how both layers are blended.
  for (int i = 0; i < 100 * 100; ++i) {
    pixels.push_back(Rgba{static_cast<uint8_t>(i), static_cast<uint8_t>(i / 100), 40, 200});
  }
  WritePng(dir.file("in.png"), 100, 100, pixels, PngLayout::Rgba);
  // The reference, from plain files, in a directory of its own.
  ScratchDir plain;
  // A second directory keeps ring.png and this copy of the input away from the files that the case
  // checks.
  WritePng(plain.file("in.png"), 100, 100, pixels, PngLayout::Rgba);
  ASSERT_EQ(RunTool(plain, {"--composite", "--input=in.png", "-o", "ring.png"}).status, 0);
  const auto expected = ReadPng(plain.file("ring.png"));
  ASSERT_TRUE(expected);

  // Must come before the run, since it creates the old files and links the tool is to meet.
  // Calling an empty std::function would throw, hence the test.
  if (c.before) {
    c.before(dir);
  }
  std::vector<std::string> args = kRing;
  args.insert(args.end(), c.args.begin(), c.args.end());
  Streams streams;
  if (c.inputOnStandardInput) {
    streams.input = dir.file("in.png");
  }
  if (c.outputOnStandardOutput) {
    // The capture lands in the case's directory, so ReadPng below finds it just as it finds a file
    // the tool wrote.
    streams.output = dir.file(c.written);
  }
  const ToolResult result = RunTool(dir, args, {}, streams);
  ASSERT_EQ(result.status, 0) << result.err;
  // A single frame that succeeds says nothing on standard error.
  EXPECT_EQ(result.err, "");
  const auto png = ReadPng(dir.file(c.written));
  ASSERT_TRUE(png) << c.written;
  // Pixels are compared, not file bytes, so the encoding may differ. If they differ, the failure
  // does not print ten thousand pixels.
  EXPECT_TRUE(png->pixels == expected->pixels);
  if (c.after) {
    c.after(dir);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputFiles,
    testing::Values(
        FileCase{"InputFromStandardInput",
                 {"--input=-", "-o", "out.png"},
                 true,
                 false,
                 {},
                 "out.png",
                 {}},
        FileCase{"InputFromStandardInputAsTwoWords",
                 {"--input", "-", "-o", "out.png"},
                 true,
                 false,
                 {},
                 "out.png",
                 {}},
        FileCase{"OutputToStandardOutput",
                 {"--input=in.png", "-o", "-"},
                 false,
                 true,
                 {},
                 "captured.png",
                 [](const ScratchDir& dir) {
                   // "-" must not be taken for a file name, nor may the default output appear
                   // beside the stream.
                   EXPECT_FALSE(fs::exists(dir.file("-")));
                   EXPECT_FALSE(fs::exists(dir.file("vorlane.png")));
                 }},
        FileCase{
            "BothOnStandardStreams", {"--input=-", "-o", "-"}, true, true, {}, "captured.png", {}},
        FileCase{"ReplacedFileKeepsItsPermissions",
                 {"--input=in.png", "-o", "out.png"},
                 false,
                 false,
                 [](const ScratchDir& dir) {
                   // The unnamed stream is closed at the end of the statement, so the file is
                   // complete before chmod. chmod ignores the umask, so the mode is exactly 0604,
                   // unlike the 0644 that a new file usually gets under umask 022.
                   std::ofstream(dir.file("out.png")) << "old";
                   chmod(dir.file("out.png").c_str(), 0604);
                 },
                 "out.png",
                 [](const ScratchDir& dir) { EXPECT_EQ(Mode(dir.file("out.png")), 0604u); }},
        FileCase{"SymbolicLinkIsWrittenThrough",
                 {"--input=in.png", "-o", "link.png"},
                 false,
                 false,
                 [](const ScratchDir& dir) {
                   fs::create_directory(dir.file("sub"));
                   std::ofstream(dir.file("sub/real.png")) << "old";
                   chmod(dir.file("sub/real.png").c_str(), 0640);
                   // A relative target is resolved from the directory holding the link, so this
                   // leads to the real.png made above.
                   fs::create_symlink("sub/real.png", dir.file("link.png"));
                 },
                 "sub/real.png",
                 [](const ScratchDir& dir) {
                   // Replacing the link by a regular file would give the right picture but fail
                   // here. The link's text must be unchanged too.
                   EXPECT_TRUE(fs::is_symlink(dir.file("link.png")));
                   EXPECT_EQ(fs::read_symlink(dir.file("link.png")), "sub/real.png");
                   EXPECT_EQ(Mode(dir.file("sub/real.png")), 0640u);
                   EXPECT_EQ(fs::directory_iterator(dir.file("sub"))->path().filename(),
                             "real.png");
                 }},
        FileCase{"ChainOfLinksEndingInNothingCreatesTheTarget",
                 {"--input=in.png", "-o", "first.png"},
                 false,
                 false,
                 [](const ScratchDir& dir) {
                   // Neither target exists when its link is made, which symlink creation allows.
                   // The first link is relative and the second absolute, so both kinds are
                   // followed in one chain.
                   fs::create_symlink("second.png", dir.file("first.png"));
                   fs::create_symlink(dir.file("made.png"), dir.file("second.png"));
                 },
                 "made.png",
                 [](const ScratchDir& dir) {
                   // is_symlink looks at the link itself, so each hop must still be a link after
                   // the write.
                   EXPECT_TRUE(fs::is_symlink(dir.file("first.png")));
                   EXPECT_TRUE(fs::is_symlink(dir.file("second.png")));
                 }}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tool_test
