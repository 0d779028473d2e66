#include "tools/help_text.h"

#include <sstream>

namespace {

constexpr const char* kIntroduction =
    "Usage: vorlane-render [OPTION]...\n"
    "Draws the Vorlane ring, a thick, soft-edged ellipse outline, into a frame and writes the\n"
    "frame as an RGBA PNG file; with --frames, a numbered sequence of frames.\n";

// What the values mean, exactly as the effect draws them.
constexpr const char* kNotes =
    "How the values are drawn:\n"
    "  Width and height are the diameters of the band's centre line and, like the thickness,\n"
    "  are given at full resolution. In frame pixels the ring is width x scale-x / aspect\n"
    "  across and height x scale-y down, and the band is thickness x (scale-x + scale-y) / 2\n"
    "  thick, divided by the aspect across. The centre is in frame pixels and never scaled.\n"
    "  Alpha is full near the centre line and half at thickness / 2 from it. Softness 0 fades\n"
    "  over one pixel there; softness 1 fades from the centre line out to one thickness.\n"
    "  The colour is the inside colour on the centre line and the outside colour at both edges\n"
    "  of the band (at thickness / 2) once it is 4 pixels thick; a thinner band shows a\n"
    "  narrower range of mixtures around an even mix. A band under 0.01 pixel draws nothing.\n"
    "  Draft quality (0) draws flat colour, no soft edges: the inside colour on bands 4 or\n"
    "  more pixels thick, a mixture on thinner ones.\n"
    "  The extent is a hint: drawing may reach past it, by up to about twice the thickness.\n"
    "  An extent whose bottom lies above its top (or right left of left) is accepted: it\n"
    "  draws nothing when the gap is wider than twice the thickness, and a sliver where the\n"
    "  ring crosses a narrower one.\n"
    "\n"
    "Values: colours are R,G,B with each 0 to 255, or #RRGGBB (quote it from the shell:\n"
    "--inside='#befab9'). Give negative numbers joined to their flag: --center=-5,3.\n"
    "A flag given twice takes the last value; --animate and --keyframe add one parameter\n"
    "each time.\n"
    "Without --input, --composite composites over a transparent layer of --size, which gives\n"
    "the same pixels as no --composite.\n"
    "Without -o a frame goes to vorlane.png. A timing run writes its frame only with -o;\n"
    "the about text and the versions are printed, and no file is written.\n"
    "\n"
    "Keyframes: --keyframe NAME=V@F,V@F,...[:EASING] gives NAME the value V at frame F,\n"
    "frames counted from 0 at the sequence's first frame (whatever --start says), the value\n"
    "held before the first keyframe and after the last. Between keyframes at f0 and f1 with\n"
    "values a and b, t = (f - f0) / (f1 - f0) and the value is a + (b - a) x e(t): linear\n"
    "e(t) = t (the default), ease-in t^3, ease-out 1 - (1 - t)^3, ease-in-out 4t^3 below\n"
    "t = 0.5 and 1 - (-2t + 2)^3 / 2 from there; --animate is linear from the first frame to\n"
    "the last. NAME is width, height, thickness, softness, center-x, center-y, inside or\n"
    "outside; a size is kept to 1/65536, a colour moves channel by channel in 8-bit RGB, each\n"
    "channel rounded to a whole number, halves up. Keyframed colours are #RRGGBB, since\n"
    "R,G,B holds the commas: --keyframe='inside=#befab9@0,#ffd700@59:ease-out'.\n"
    "\n"
    "Environment: VORLANE_MODULE=PATH loads the module at PATH instead of vorlane.so beside\n"
    "this program.\n"
    "\n"
    "Exit status: 0 the frames were written; 2 the command line is wrong; 1 doing it failed\n"
    "(an input that is missing or not a readable PNG, an output that cannot be written, a\n"
    "module that cannot be loaded or returns an error).\n"
    "\n"
    "Examples:\n"
    "  vorlane-render -o ring.png\n"
    "  vorlane-render --size=1920x1080 --width=1200 --height=700 --thickness=40 -o hd.png\n"
    "  vorlane-render --input=photo.png --composite --inside=255,215,0 -o over.png\n"
    "  vorlane-render --frames=60 --animate=width=20:90 --animate=softness=0:1 -o f%03d.png\n"
    "  vorlane-render --input=- --composite -o - < photo.png > over.png\n"
    "A video (the README's \"Making a video\" says more): an H.264 MP4, the ring flattened over\n"
    "an image of even sides; a MOV that keeps the (straight) alpha, the frames as PNG inside:\n"
    "  vorlane-render --input=photo.png --composite --frames=48 --animate=width=20:90 -o - |\n"
    "    ffmpeg -f image2pipe -framerate 24 -i - -vf scale=out_color_matrix=bt709,format=yuv420p "
    "\\\n"
    "    -colorspace bt709 -color_primaries bt709 -color_trc bt709 ring.mp4\n"
    "  vorlane-render --frames=48 --keyframe=width=20@0,90@47:ease-in-out -o - |\n"
    "    ffmpeg -f image2pipe -framerate 24 -i - -c:v png ring.mov\n";

constexpr size_t kFlagColumn = 26;

}  // namespace

std::string HelpText(const std::vector<HelpEntry>& entries) {
  std::ostringstream text;
  text << kIntroduction;
  for (const HelpEntry& entry : entries) {
    if (entry.names.empty()) {
      text << "\n" << entry.text << ":\n";
      continue;
    }
    std::string flag = "  " + entry.names;
    if (!entry.value.empty()) {
      flag += " " + entry.value;
    }
    if (flag.size() + 2 > kFlagColumn) {
      text << flag << "\n" << std::string(kFlagColumn, ' ');
    } else {
      text << flag << std::string(kFlagColumn - flag.size(), ' ');
    }
    text << entry.text << "\n";
  }
  text << "\n" << kNotes;
  return text.str();
}
