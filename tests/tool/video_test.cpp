// The video commands of the README's "Making a video" and of --help, run as written with
// Debian's ffmpeg: each makes its file, with the codec, pixel format, colour tags, size, frame
// rate and frame count it promises, and a file that keeps the alpha decodes to the rendered
// frames' alpha (PNG in MOV to their every byte). Skipped, saying why, without ffmpeg.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/png_files.h"
#include "tests/tool/run_tool.h"

namespace tool_test {

using test_support::PngLayout;
using test_support::ReadPng;
using test_support::Rgba;
using test_support::WritePng;
namespace {

// The README's command blocks under "### Making a video", each as the shell gets it.
std::vector<std::string> ReadmeCommands() {
  std::ifstream readme(VORLANE_README);
  std::stringstream text;
  text << readme.rdbuf();
  std::vector<std::string> commands;
  bool inSection = false;
  std::string block;
  for (const std::string& line : Lines(text.str())) {
    if (line.rfind("#", 0) == 0) {
      inSection = line == "### Making a video";
    }
    if (inSection && line.rfind("    ", 0) == 0) {
      block += line.substr(4) + "\n";
    } else if (!block.empty()) {
      commands.push_back(block);
      block.clear();
    }
  }
  return commands;
}

// The examples of --help that pipe into ffmpeg, with their continuation lines.
std::vector<std::string> HelpCommands() {
  ScratchDir dir;
  const ToolResult help = RunTool(dir, {"--help"});
  std::vector<std::string> commands;
  bool continued = false;
  for (const std::string& line : Lines(help.out)) {
    if (continued) {
      commands.back() += line + "\n";
    } else if (line.rfind("  vorlane-render", 0) == 0 && line.back() == '|') {
      commands.push_back(line + "\n");
    } else {
      continue;
    }
    continued = line.back() == '|' || line.back() == '\\';
  }
  return commands;
}

// The command whose last word is `output`.
std::string CommandWriting(const std::vector<std::string>& commands, const std::string& output) {
  for (const std::string& command : commands) {
    std::istringstream words(command);
    std::string last;
    for (std::string word; words >> word;) {
      last = word;
    }
    if (last == output) {
      return command;
    }
  }
  return "";
}

// The whole number right after the first occurrence of prefix in command, or -1.
int NumberAfter(const std::string& command, const std::string& prefix) {
  const size_t at = command.find(prefix);
  if (at == std::string::npos) {
    return -1;
  }
  const size_t digits = at + prefix.size();
  const size_t end = command.find_first_not_of("0123456789", digits);
  const std::string number = command.substr(digits, end == std::string::npos ? end : end - digits);
  return number.empty() ? -1 : std::stoi(number);
}

ToolResult Shell(const ScratchDir& dir, const std::string& command) {
  const std::string bin = std::filesystem::path(VORLANE_RENDER).parent_path().string();
  return RunCommand(dir, {"bash", "-o", "pipefail", "-c"}, {command},
                    {{"PATH", bin + ":" + std::getenv("PATH")}});
}

// ffprobe's view of the file's video stream, key by key, with its frames counted.
std::map<std::string, std::string> Probe(const ScratchDir& dir, const std::string& file) {
  const ToolResult probe =
      RunCommand(dir, {"ffprobe"},
                 {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                  "stream=codec_name,profile,pix_fmt,width,height,r_frame_rate,nb_read_frames,"
                  "color_space,color_transfer,color_primaries",
                  "-of", "default=nw=1", file});
  std::map<std::string, std::string> values;
  for (const std::string& line : Lines(probe.out)) {
    const auto equals = line.find('=');
    if (equals != std::string::npos) {
      values[line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return values;
}

// What becomes of the frames' alpha: ProRes keeps it to within one step of 255, which its
// conversions to 16 bits and back through 12 round.
enum class Alpha { kDropped, kKept, kKeptWithTheFramesBytes };

struct VideoCase {
  const char* name;
  bool fromHelp;  // else from the README
  const char* output;
  std::map<std::string, std::string> stream;  // what ffprobe must say, beside size and timing
  Alpha alpha;
};

void PrintTo(const VideoCase& c, std::ostream* os) {
  *os << c.name;
}

const std::map<std::string, std::string> kMp4 = {{"codec_name", "h264"},
                                                 {"pix_fmt", "yuv420p"},
                                                 {"color_space", "bt709"},
                                                 {"color_transfer", "bt709"},
                                                 {"color_primaries", "bt709"}};

class Video : public testing::TestWithParam<VideoCase> {
 protected:
  void SetUp() override {
    if (Shell(dir_, "command -v ffmpeg && command -v ffprobe").status != 0) {
      GTEST_SKIP() << "ffmpeg is not installed (bash scripts/setup.sh installs Debian's)";
    }
    // The pictures the commands name: opaque, of even sides.
    for (const auto& [name, width, height] :
         {std::tuple{"backdrop.png", 1280, 720}, std::tuple{"photo.png", 120, 90}}) {
      std::vector<Rgba> pixels;
      for (int i = 0; i < width * height; ++i) {
        pixels.push_back(
            Rgba{static_cast<uint8_t>(i % width), static_cast<uint8_t>(i / width), 90, 255});
      }
      WritePng(dir_.file(name), width, height, pixels, PngLayout::Rgb);
    }
  }
  ScratchDir dir_;
};

TEST_P(Video, CommandMakesTheFileItPromises) {
  const VideoCase& c = GetParam();
  const std::string command =
      CommandWriting(c.fromHelp ? HelpCommands() : ReadmeCommands(), c.output);
  ASSERT_FALSE(command.empty()) << "no command writes " << c.output;
  const ToolResult run = Shell(dir_, command);
  ASSERT_EQ(run.status, 0) << command << run.err;

  const auto stream = Probe(dir_, c.output);
  for (const auto& [key, value] : c.stream) {
    EXPECT_EQ(stream.count(key) ? stream.at(key) : "(none)", value) << key;
  }
  const int frames = NumberAfter(command, "--frames=");
  const int rate = NumberAfter(command, "-framerate ");
  EXPECT_EQ(stream.count("nb_read_frames") ? stream.at("nb_read_frames") : "",
            std::to_string(frames));
  EXPECT_EQ(stream.count("r_frame_rate") ? stream.at("r_frame_rate") : "",
            std::to_string(rate) + "/1");
  for (const char* side : {"width", "height"}) {
    ASSERT_TRUE(stream.count(side)) << side;
    EXPECT_EQ(std::stoi(stream.at(side)) % 2, 0) << side;
  }
  if (c.alpha == Alpha::kDropped) {
    return;
  }
  // The same frames as files, beside the video's frames decoded as 8-bit RGBA.
  std::string renderer = command.substr(0, command.find('|'));
  renderer.replace(renderer.find("-o -"), 4, "-o frame%03d.png");
  ASSERT_EQ(Shell(dir_, renderer).status, 0) << renderer;
  Streams decoded;
  decoded.output = dir_.file("decoded.rgba");
  ASSERT_EQ(RunCommand(dir_, {"ffmpeg"},
                       {"-v", "error", "-i", c.output, "-f", "rawvideo", "-pix_fmt", "rgba", "-"},
                       {}, decoded)
                .status,
            0);
  const std::string bytes = Slurp(dir_.file("decoded.rgba"));
  size_t at = 0;
  for (int frame = 0; frame < frames; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%03d.png", frame);
    const auto png = ReadPng(dir_.file(name));
    ASSERT_TRUE(png) << name;
    ASSERT_GE(bytes.size(), at + png->pixels.size() * 4) << name;
    size_t differing = 0;
    for (const Rgba& p : png->pixels) {
      const auto* q = reinterpret_cast<const uint8_t*>(bytes.data() + at);
      const bool same = c.alpha == Alpha::kKept
                            ? std::abs(q[3] - p.a) <= 1
                            : q[0] == p.r && q[1] == p.g && q[2] == p.b && q[3] == p.a;
      differing += same ? 0 : 1;
      at += 4;
    }
    EXPECT_EQ(differing, 0u) << name;
  }
  EXPECT_EQ(at, bytes.size());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Video,
    testing::Values(VideoCase{"ReadmeMp4OverAColour", false, "ring.mp4", kMp4, Alpha::kDropped},
                    VideoCase{"ReadmeMp4OverABackdrop", false, "over.mp4", kMp4, Alpha::kDropped},
                    VideoCase{"ReadmeProRes4444",
                              false,
                              "ring-prores.mov",
                              {{"codec_name", "prores"},
                               {"profile", "4444"},
                               {"color_space", "bt709"},
                               {"color_transfer", "bt709"},
                               {"color_primaries", "bt709"}},
                              Alpha::kKept},
                    VideoCase{"ReadmePngInMov",
                              false,
                              "ring-png.mov",
                              {{"codec_name", "png"}, {"pix_fmt", "rgba"}},
                              Alpha::kKeptWithTheFramesBytes},
                    VideoCase{"HelpMp4", true, "ring.mp4", kMp4, Alpha::kDropped},
                    VideoCase{"HelpPngInMov",
                              true,
                              "ring.mov",
                              {{"codec_name", "png"}, {"pix_fmt", "rgba"}},
                              Alpha::kKeptWithTheFramesBytes}),
    [](const testing::TestParamInfo<VideoCase>& info) { return std::string(info.param.name); });

// Every command of the README's section is one of the cases above.
TEST(VideoCommands, EachIsTried) {
  const std::vector<std::string> commands = ReadmeCommands();
  EXPECT_EQ(commands.size(), 4u);
  for (const char* output : {"ring.mp4", "over.mp4", "ring-prores.mov", "ring-png.mov"}) {
    EXPECT_FALSE(CommandWriting(commands, output).empty()) << output;
  }
  EXPECT_EQ(HelpCommands().size(), 2u);
}

}  // namespace
}  // namespace tool_test
