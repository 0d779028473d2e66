#include "tools/command_line.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <CLI/CLI.hpp>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "tools/help_text.h"

namespace {

// The flags' texts, converted after CLI11 has split the command line so that every refusal
// names its flag and what it accepts in the same words.
struct FlagTexts {
  std::map<std::string, std::string> scalars;  // by flag: --width, --height, ...
  std::string size, center, inside, outside;
  std::string input, scaleX, scaleY, aspect, quality, extent, out, frames, time;
  std::string start, jobs, compression, worker;
  std::vector<std::string> animate, keyframe;
  bool composite = false;
  bool about = false;
  bool quiet = false;
  bool version = false;
  bool force = false;
  bool help = false;
};

constexpr int kMaxJobs = 256;

// Declares each flag to CLI11 and its line to the help together, so that the two cannot part.
// A flag given twice takes its last value, as GNU tools do.
class Declarations {
 public:
  explicit Declarations(CLI::App& app) : app_(app) {}

  void section(const char* title) { help_.push_back({"", "", title}); }
  void option(const char* names, const char* value, const std::string& text, std::string& into) {
    app_.add_option(names, into)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    help_.push_back({Shown(names), value, text});
  }
  // Each occurrence adds a value.
  void repeated(const char* names, const char* value, const std::string& text,
                std::vector<std::string>& into) {
    app_.add_option(names, into)->allow_extra_args(false);
    help_.push_back({Shown(names), value, text});
  }
  void flag(const char* names, const std::string& text, bool& into) {
    app_.add_flag(names, into);
    help_.push_back({Shown(names), "", text});
  }
  // For the renderer's own worker processes; not in the help.
  void hidden(const char* names, std::string& into) {
    app_.add_option(names, into)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  }
  const std::vector<HelpEntry>& help() const { return help_; }

 private:
  static std::string Shown(const char* names) {
    std::string shown = names;
    if (const auto comma = shown.find(','); comma != std::string::npos) {
      shown.insert(comma + 1, " ");
    }
    return shown;
  }
  CLI::App& app_;
  std::vector<HelpEntry> help_;
};

std::string WithDefault(const std::string& text, Fixed16 value) {
  std::ostringstream line;
  line << text << " (default " << Fixed16ToDouble(value) << ")";
  return line.str();
}

void DeclareFlags(Declarations& d, FlagTexts& t) {
  const harness::FrameParams defaults;
  d.section("The ring");
  d.option("--center", "X,Y",
           "centre in frame pixels, not scaled (default the middle: 50,50 at 100x100)", t.center);
  d.option("--width", "N",
           WithDefault("diameter across of the band's centre line, 0 to 2000", defaults.width),
           t.scalars["--width"]);
  d.option("--height", "N",
           WithDefault("diameter down of the band's centre line, 0 to 2000", defaults.height),
           t.scalars["--height"]);
  d.option("--thickness", "N",
           WithDefault("band thickness, 0 to 1000: alpha is half at N/2 out", defaults.thickness),
           t.scalars["--thickness"]);
  d.option("--softness", "N",
           WithDefault("widens the band's fade beyond its thickness, 0 to 1", defaults.softness),
           t.scalars["--softness"]);
  d.option("--inside", "COLOUR", "colour on the band's centre line (default 190,250,185)",
           t.inside);
  d.option("--outside", "COLOUR", "colour at both edges of the band (default 25,25,150)",
           t.outside);

  d.section("The frame");
  d.option("--size", "WxH", "frame size in pixels (default 100x100, or the size of --input)",
           t.size);
  d.option("--input", "FILE",
           "PNG layer under the ring, sets the frame size; - reads standard input", t.input);
  d.flag("--composite", "draw over the input layer (default: the ring alone; see below)",
         t.composite);
  d.option("--scale-x", "N/D", "the frame is N/D of full resolution across (default 1/1)",
           t.scaleX);
  d.option("--scale-y", "N/D", "the frame is N/D of full resolution down (default 1/1)", t.scaleY);
  d.option("--aspect", "N/D", "pixel aspect ratio, a pixel's width over height (default 1/1)",
           t.aspect);
  d.option("--quality", "0|1", "1 full; 0 draft: flat colour, no soft edges (default 1)",
           t.quality);
  d.option("--extent", "T,L,B,R",
           "the part the host needs, a hint: drawing may reach past (default all)", t.extent);

  d.section("Sequences");
  d.option("--frames", "N",
           "render N frames, named by -o with %d or %0Nd (f%03d.png); - streams them", t.frames);
  d.repeated("--animate", "NAME=FROM:TO",
             "move NAME from FROM on the first frame to TO on the last; once per NAME", t.animate);
  d.repeated("--keyframe", "NAME=V@F,...",
             "NAME is V at frame F, eased between (see Keyframes below); once per NAME",
             t.keyframe);
  d.option("--start", "N", "the number in the first frame's file name (default 0)", t.start);
  d.option("--jobs", "N",
           "frames rendered at once, in worker processes (default the cores, " +
               std::to_string(AvailableCores()) + ")",
           t.jobs);
  d.flag("--quiet", "no progress line and no summary", t.quiet);

  d.section("Output");
  d.option("-o,--out", "FILE", "the PNG to write (default vorlane.png); - writes standard output",
           t.out);
  d.flag("--force", "with -o -, write to standard output even when it is a terminal", t.force);
  d.option("--compression", "0-9",
           "PNG compression level: 1 fastest (default), 9 smallest; same pixels", t.compression);
  d.option("--time", "N", "render N times more, print the median and fastest render in ms", t.time);
  d.flag("--about", "print the effect's about text", t.about);
  d.flag("--version", "print the versions and the path of the module", t.version);
  d.flag("-h,--help", "print this help", t.help);
  d.hidden("--worker", t.worker);
}

// CLI11's refusals in the renderer's own words: the flag a value is missing from, what on the
// command line is no flag, or a switch given a value.
std::string ParseFailure(const CLI::ParseError& error, const std::vector<HelpEntry>& help) {
  const std::string text = error.what();
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    const std::string flag = text.substr(0, text.find(':'));
    for (const HelpEntry& entry : help) {
      if (!entry.value.empty() &&
          (entry.names == flag || entry.names.find(", " + flag) != std::string::npos)) {
        return flag + " needs a value, as in " + flag + "=" + entry.value;
      }
    }
    return flag + " needs a value";
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    // CLI11 lists them last first.
    std::istringstream listed(text.substr(text.find(": ") + 2));
    std::vector<std::string> stray;
    for (std::string word; listed >> word;) {
      stray.insert(stray.begin(), word);
    }
    std::string words;
    for (const std::string& word : stray) {
      words += (words.empty() ? "" : " ") + word;
    }
    if (words[0] == '-') {
      return "unknown flag " + words;
    }
    return "\"" + words + "\" is not a flag: a value goes with its flag, as in --width=80";
  }
  // A switch given a value it cannot take: "Could not convert: --quiet = maybe".
  const auto equals = text.find(" = ");
  if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr && equals != std::string::npos) {
    const auto start = text.find(": ") + 2;
    return text.substr(start, equals - start) + " takes no value, not \"" +
           text.substr(equals + 3) + "\"";
  }
  return text;
}

bool Given(const CLI::App& app, const char* flag) {
  return app.count(flag) > 0;
}

void ApplyRingFlags(const CLI::App& app, const FlagTexts& t, RenderOptions* options) {
  harness::FrameParams* params = &options->setup.params;
  for (const auto& [flag, text] : t.scalars) {
    if (Given(app, flag.c_str())) {
      const RingScalar& scalar = *FindRingScalarByFlag(flag);
      params->*scalar.field = ToFixed16(ParseScalar(scalar, flag, text));
    }
  }
  if (Given(app, "--center")) {
    ParseCenter(t.center, params);
    options->centerGiven = true;
  }
  if (Given(app, "--inside")) {
    params->inside = ParseColour("--inside", t.inside);
  }
  if (Given(app, "--outside")) {
    params->outside = ParseColour("--outside", t.outside);
  }
  params->composite = t.composite ? 1 : 0;
}

void ApplyFrameFlags(const CLI::App& app, const FlagTexts& t, RenderOptions* options) {
  harness::FrameSetup& setup = options->setup;
  if (Given(app, "--input")) {
    if (t.input.empty()) {
      throw FlagError("--input", "the file name is empty", "a PNG file, or - for standard input");
    }
    options->input = t.input;
  }
  if (Given(app, "--size")) {
    options->size = ParseFrameSize("--size", t.size);
  }
  if (Given(app, "--scale-x")) {
    setup.scaleX = ParseRatio("--scale-x", t.scaleX);
  }
  if (Given(app, "--scale-y")) {
    setup.scaleY = ParseRatio("--scale-y", t.scaleY);
  }
  if (Given(app, "--aspect")) {
    setup.pixelAspect = ParseRatio("--aspect", t.aspect);
  }
  if (Given(app, "--quality")) {
    setup.quality = static_cast<int32_t>(ParseWholeNumber("--quality", t.quality, 0, 1, "0 or 1"));
  }
  if (Given(app, "--extent")) {
    setup.wholeExtent = false;
    setup.extent = ParseRect("--extent", t.extent);
  }
}

WorkerShare ParseWorkerShare(const std::string& text) {
  const auto slash = text.find('/');
  const std::string accepts = "I/J with 0 <= I < J <= " + std::to_string(kMaxJobs);
  if (slash == std::string::npos) {
    throw FlagError("--worker", "\"" + text + "\" is not a share", accepts);
  }
  WorkerShare share;
  share.count =
      static_cast<int>(ParseWholeNumber("--worker", text.substr(slash + 1), 1, kMaxJobs, accepts));
  share.index = static_cast<int>(
      ParseWholeNumber("--worker", text.substr(0, slash), 0, share.count - 1, accepts));
  return share;
}

void ApplySequenceFlags(const CLI::App& app, const FlagTexts& t, RenderOptions* options) {
  if (Given(app, "--frames")) {
    options->frames = static_cast<int>(
        ParseWholeNumber("--frames", t.frames, 1, 100000, "a whole number from 1 to 100000"));
  }
  const bool animated = !t.animate.empty() || !t.keyframe.empty();
  if (animated && !Given(app, "--frames")) {
    throw FlagError(t.animate.empty() ? "--keyframe" : "--animate", "needs --frames",
                    "an animation together with --frames N");
  }
  std::vector<Animation> animations;
  for (const std::string& text : t.animate) {
    animations.push_back(ParseAnimation(text, options->frames));
  }
  for (const std::string& text : t.keyframe) {
    animations.push_back(ParseKeyframes(text, options->frames));
  }
  for (size_t i = 0; i < animations.size(); ++i) {
    const AnimatedParameter& parameter = *animations[i].parameter;
    const char* flag = i < t.animate.size() ? "--animate" : "--keyframe";
    if (Given(app, parameter.flag)) {
      throw FlagError(flag, std::string(parameter.name) + " is also set by " + parameter.flag,
                      "parameters that no other flag sets");
    }
    for (size_t j = 0; j < i; ++j) {
      if (animations[j].parameter == &parameter) {
        throw FlagError(flag, std::string(parameter.name) + " is animated twice",
                        "each parameter once, by --animate or --keyframe");
      }
    }
  }
  options->animations = std::move(animations);
  if (Given(app, "--start")) {
    options->firstNumber = static_cast<int>(
        ParseWholeNumber("--start", t.start, 0, 1000000000, "a whole number from 0 to 1000000000"));
  }
  options->jobs = AvailableCores();
  if (Given(app, "--jobs")) {
    options->jobs = static_cast<int>(ParseWholeNumber(
        "--jobs", t.jobs, 1, kMaxJobs, "a whole number from 1 to " + std::to_string(kMaxJobs)));
  }
  options->quiet = t.quiet;
  if (Given(app, "--worker")) {
    options->worker = ParseWorkerShare(t.worker);
  }
}

void ApplyOutputFlags(const CLI::App& app, const FlagTexts& t, RenderOptions* options) {
  options->about = t.about;
  options->version = t.version;
  if (Given(app, "--compression")) {
    options->compressionLevel = static_cast<int>(
        ParseWholeNumber("--compression", t.compression, 0, 9, "a whole number from 0 to 9"));
  }
  if (Given(app, "--time")) {
    if (Given(app, "--frames")) {
      throw FlagError("--time", "times a single frame", "N without --frames");
    }
    if (Given(app, "-o") && t.out == "-") {
      throw FlagError("--time", "prints its times on standard output, where -o - puts the frame",
                      "N with -o FILE or without -o");
    }
    options->timeRuns = static_cast<int>(
        ParseWholeNumber("--time", t.time, 1, 100000, "a whole number from 1 to 100000"));
  }
  options->force = t.force;
  if (Given(app, "--frames")) {
    options->sequence = true;
    if (!Given(app, "-o")) {
      throw FlagError("--out", "a sequence needs a name for its frames", kSequenceOutAccepts);
    }
    if (t.out == "-") {
      options->out = t.out;
    } else {
      options->sequenceNames = ParseFrameNamePattern("--out", t.out);
    }
    return;
  }
  if (Given(app, "-o")) {
    if (t.out.find('%') != std::string::npos) {
      throw FlagError("--out", "\"" + t.out + "\" has a % but only a sequence numbers its frames",
                      "a file name without %, or %d or %0Nd together with --frames");
    }
    if (t.out.empty()) {
      throw FlagError("--out", "the file name is empty", "a file name, or - for standard output");
    }
    options->out = t.out;
  } else if (options->timeRuns == 0) {
    options->out = "vorlane.png";
  }
}

}  // namespace

int AvailableCores() {
#ifdef __linux__
  // The cores this process may run on, which a container or taskset may limit.
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
#else
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
#endif
  return std::max(1, std::min(kMaxJobs, cores));
}

int ParseCommandLine(int argc, char** argv, RenderOptions* options) {
  CLI::App app("", "vorlane-render");
  app.set_help_flag();  // the help is ours, within 100 columns
  FlagTexts texts;
  Declarations declarations(app);
  DeclareFlags(declarations, texts);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    std::cerr << "vorlane-render: " << ParseFailure(error, declarations.help()) << "; see --help\n";
    return 2;
  }
  if (texts.help) {
    std::cout << HelpText(declarations.help());
    return 0;
  }
  try {
    ApplyRingFlags(app, texts, options);
    ApplyFrameFlags(app, texts, options);
    ApplySequenceFlags(app, texts, options);
    ApplyOutputFlags(app, texts, options);
  } catch (const FlagError& error) {
    std::cerr << "vorlane-render: " << error.what() << "\n";
    return 2;
  }
  return -1;
}
