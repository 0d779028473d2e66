// The plugin in the real hosts: each row runs ffmpeg, melt or gst-launch-1.0 on the plugin from
// the build tree (through FREI0R_PATH) and compares every frame it writes, byte for byte, with
// the 32-bit vorlane-render's frame for the same values, worked out by hand in pixels.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/image_compare.h"
#include "tests/support/png_files.h"
#include "tests/tool/run_tool.h"

namespace {

using tool_test::RunCommand;
using tool_test::ScratchDir;
using tool_test::ToolResult;

struct HostRun {
  const char* name;
  // Bash in a scratch folder, with ff, melt_png and gst below defined: makes in.png (or
  // nothing) for both sides, then the host's frames out1.png, out2.png, ...
  const char* input;
  const char* host;
  // vorlane-render's arguments for the same frames, written as ref1.png, ref2.png, ...
  const char* reference;
  int frames;
};

// ff: ffmpeg, quiet. melt_png W H: melt's arguments, then a PNG sequence out%d.png of W x H.
// pattern W H: an input whose channels all differ and vary, alpha from 0 to 255.
constexpr char kPrelude[] = R"(set -e
ff() { ffmpeg -nostdin -v error -y "$@"; }
melt_png() { local w=$1 h=$2; shift 2
  melt -silent -quiet "$@" -consumer avformat:out%d.png vcodec=png pix_fmt=rgba progressive=1 \
    width="$w" height="$h" 2>/dev/null; }
pattern() { ff -f lavfi -i "testsrc2=s=$1x$2,format=rgba,geq=r='X*2':g='Y*2':b='255-X':a='(X+Y)*1.2-20'" \
  -frames:v 1 in.png; }
gst() { gst-launch-1.0 -q "$@"; }
)";

// Frames of 128 x 96 unless the row says otherwise, so that ffmpeg 5.1 pads no row; every
// fraction below times the frame's side is the pixel value on the right.
// clang-format off
const HostRun kRuns[] = {
  {"ffmpeg_png_composite", "pattern 128 96",
   "ff -i in.png -vf 'frei0r=filter_name=vorlane:filter_params=0.375|0.5|0.5|0.5|0.125|0.25|0.5/0.25/1|0/0.5/0|y' out1.png",
   "--input=in.png --composite --center=48,48 --width=64 --height=48 --thickness=12 --softness=0.25 --inside=128,64,255 --outside=0,128,0", 1},
  {"ffmpeg_png_ring_alone", "pattern 128 96",
   "ff -i in.png -vf 'frei0r=filter_name=vorlane:filter_params=0.25|0.75|0.75|0.5|0.0625|1|#befab9|#191996|n' out1.png",
   "--size=128x96 --center=32,72 --width=96 --height=48 --thickness=6 --softness=1", 1},
  {"ffmpeg_color_defaults", "ff -f lavfi -i color=c=0x3366ccb0:s=128x96,format=rgba -frames:v 1 in.png",
   "ff -f lavfi -i color=c=0x3366ccb0:s=128x96,format=rgba -frames:v 1 -vf frei0r=filter_name=vorlane out1.png",
   "--input=in.png --composite", 1},
  {"ffmpeg_testsrc2", "ff -f lavfi -i testsrc2=s=128x96 -frames:v 1 -pix_fmt rgba in.png",
   "ff -f lavfi -i testsrc2=s=128x96 -frames:v 1 -vf 'frei0r=filter_name=vorlane:filter_params=0.5|0.5|0.5|0.5|0.125|0.5|0.5/0.25/1|0/0.5/0|y' out1.png",
   "--input=in.png --composite --center=64,48 --width=64 --height=48 --thickness=12 --inside=128,64,255 --outside=0,128,0", 1},
  // Out of range: clamped to 2000, 0 and 1 pixels and bytes; a centre off the frame is legal.
  {"ffmpeg_out_of_range", "",
   "ff -f lavfi -i color=c=0x00000000:s=128x96 -frames:v 1 -vf 'frei0r=filter_name=vorlane:filter_params=-0.25|0.5|30|-0.5|0.125|1500|1.5/-0.5/0.5|0/0/0|n' out1.png",
   "--size=128x96 --center=-32,48 --width=2000 --height=0 --thickness=12 --softness=1 --inside=255,0,128 --outside=0,0,0", 1},
  // NaN leaves each value as it was: the defaults.
  {"ffmpeg_nan_ignored", "",
   "ff -f lavfi -i color=c=0x00000000:s=128x96 -frames:v 1 -vf 'frei0r=filter_name=vorlane:filter_params=nan|nan|nan|nan|nan|nan|nan/nan/nan|nan/nan/nan|n' out1.png",
   "--size=128x96", 1},
  // ffmpeg 5.1 may pad rows of 97 pixels: padded to 112 and cropped back, fractions of 112.
  {"ffmpeg_odd_width_padded", "pattern 97 61",
   "ff -i in.png -vf 'pad=112:61,frei0r=filter_name=vorlane:filter_params=0.5|0.5|0.5|0.5|0.125|0.5|0.5/0.25/1|0/0.5/0|y,crop=97:61:0:0' out1.png",
   "--input=in.png --composite --center=56,30.5 --width=56 --height=30.5 --thickness=7.625 --inside=128,64,255 --outside=0,128,0", 1},
  // melt's image producer changes a PNG's pixels; its colour producer (#AARRGGBB) is exact.
  {"melt_color_composite", "ff -f lavfi -i color=c=0x3366ccb0:s=128x96,format=rgba -frames:v 1 in.png",
   "melt_png 128 96 'color:#b03366cc' out=0 -filter frei0r.vorlane 'Center X=0.375' 'Width=0.5' 'Height=0.5' 'Thickness=0.125' 'Softness=0.25'",
   "--input=in.png --composite --center=48,48 --width=64 --height=48 --thickness=12 --softness=0.25", 1},
  {"melt_odd_size_ring_alone", "",
   "melt_png 97 61 'color:#00000000' out=0 -filter frei0r.vorlane 'Center X=0.25' 'Width=0.5' 'Thickness=0.125' 'Composite On Original=0'",
   "--size=97x61 --center=24.25,30.5 --width=48.5 --thickness=7.625", 1},
  // Width keyframed 0.25 to 0.75 over five frames: MLT interpolates linearly, 32, 48, 64, 80
  // and 96 pixels, as vorlane-render animates it.
  {"melt_keyframed_width", "",
   "melt_png 128 96 'color:#00000000' out=4 -filter frei0r.vorlane 'Width=0=0.25;4=0.75' 'Composite On Original=0'",
   "--size=128x96 --frames=5 --start=1 --animate=width=32:96", 5},
  // Four instances rendering in parallel.
  {"melt_keyframed_width_real_time_4", "",
   "melt_png 128 96 'color:#00000000' out=4 -filter frei0r.vorlane 'Width=0=0.25;4=0.75' 'Composite On Original=0' real_time=-4",
   "--size=128x96 --frames=5 --start=1 --animate=width=32:96", 5},
  // GStreamer sets every property from an instance of its own at 640 x 480: sizes are given.
  {"gst_png_composite", "pattern 128 96",
   "gst filesrc location=in.png ! pngdec ! frei0r-filter-vorlane center-x=0.375 width=0.5 height=0.5 thickness=0.125 softness=0.25 inside-color-r=0.5 inside-color-g=0.25 inside-color-b=1 ! pngenc ! filesink location=out1.png",
   "--input=in.png --composite --center=48,48 --width=64 --height=48 --thickness=12 --softness=0.25 --inside=128,64,255", 1},
  {"gst_odd_size_ring_alone", "pattern 97 61",
   "gst filesrc location=in.png ! pngdec ! frei0r-filter-vorlane center-x=0.25 width=0.5 height=0.5 thickness=0.125 composite-on-original=false ! pngenc ! filesink location=out1.png",
   "--size=97x61 --center=24.25,30.5 --width=48.5 --height=30.5 --thickness=7.625", 1},
};
// clang-format on

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + ' ') {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

ToolResult Bash(const ScratchDir& dir, const std::string& script) {
  return RunCommand(dir, {"bash", "-c"}, {std::string(kPrelude) + script},
                    {{"FREI0R_PATH", VORLANE_FREI0R_DIR}});
}

// Its name, in place of gtest's bytes.
void PrintTo(const HostRun& run, std::ostream* out) {
  *out << run.name;
}

class HostFrames : public testing::TestWithParam<HostRun> {};

TEST_P(HostFrames, EqualVorlaneRendersFrames) {
  const HostRun& run = GetParam();
  ScratchDir dir;
  const ToolResult made = Bash(dir, run.input);
  ASSERT_EQ(made.status, 0) << "making the input: " << made.err;

  std::vector<std::string> args = Words(run.reference);
  if (run.frames == 1) {
    args.push_back("-o");
    args.push_back("ref1.png");
  } else {
    args.push_back("-o");
    args.push_back("ref%d.png");
    args.push_back("--quiet");
  }
  const ToolResult reference = RunCommand(dir, {VORLANE_REFERENCE_RENDER}, args);
  ASSERT_EQ(reference.status, 0) << VORLANE_REFERENCE_RENDER << " (build the linux-i686 preset "
                                 << "first): " << reference.err;

  const ToolResult host = Bash(dir, run.host);
  ASSERT_EQ(host.status, 0) << host.err;
  for (int frame = 1; frame <= run.frames; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const auto actual = test_support::ReadPng(dir.file("out" + std::to_string(frame) + ".png"));
    const auto expected = test_support::ReadPng(dir.file("ref" + std::to_string(frame) + ".png"));
    ASSERT_TRUE(actual.has_value()) << "the host wrote no frame " << frame << ": " << host.err;
    ASSERT_TRUE(expected.has_value());
    EXPECT_TRUE(actual->storedRgba8);
    EXPECT_TRUE(
        test_support::SameImage(test_support::ImageOf(*actual), test_support::ImageOf(*expected)));
  }
  // No frame past the last.
  EXPECT_FALSE(test_support::ReadPng(dir.file("out" + std::to_string(run.frames + 1) + ".png")));
}

INSTANTIATE_TEST_SUITE_P(Runs, HostFrames, testing::ValuesIn(kRuns),
                         [](const testing::TestParamInfo<HostRun>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
