// vorlane-render: loads the built module into the stand-in host, sends it global set-up,
// parameter set-up, one render per frame and global tear-down, and writes each frame's output
// buffer as an RGBA PNG.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "harness/stand_in_host.h"
#include "tools/command_line.h"
#include "tools/flag_values.h"
#include "tools/png_io.h"

namespace {

// A command that the module answered with a non-zero error code.
class ModuleError : public std::runtime_error {
 public:
  ModuleError(const std::string& command, int32_t code)
      : std::runtime_error("the " + command + " command failed with module error " +
                           std::to_string(code)) {}
};

void Check(int32_t code, const char* command) {
  if (code != 0) {
    throw ModuleError(command, code);
  }
}

// The module loaded and set up; global tear-down is sent on every way out.
class Session {
 public:
  Session() : host_(module_.entry()) {
    // The renderer reads no call log; keeping one would grow with every frame and time it too.
    host_.logCalls = false;
    // Frames of a sequence or a timing run get the last frame's buffer back, as from a host.
    host_.reuseBuffers = true;
    Check(host_.globalSetUp(), "global set-up");
    setUp_ = true;
    Check(host_.paramSetUp(), "parameter set-up");
  }
  ~Session() {
    if (setUp_) {
      host_.globalTearDown();
    }
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Tear-down whose failure is reported, for the way out where nothing else failed.
  void finish() {
    setUp_ = false;
    Check(host_.globalTearDown(), "global tear-down");
  }
  harness::StandInHost& host() { return host_; }

 private:
  harness::Module module_;
  harness::StandInHost host_;
  bool setUp_ = false;
};

std::vector<Pixel8> ToPixels(const RgbaImage& image) {
  std::vector<Pixel8> pixels(image.rgba.size() / 4);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint8_t* p = &image.rgba[4 * i];
    pixels[i] = Pixel8{p[3], p[0], p[1], p[2]};
  }
  return pixels;
}

RgbaImage ToRgba(const harness::Image& image) {
  RgbaImage rgba;
  rgba.width = image.width;
  rgba.height = image.height;
  rgba.rgba.reserve(image.pixels.size() * 4);
  for (const Pixel8& p : image.pixels) {
    rgba.rgba.insert(rgba.rgba.end(), {p.red, p.green, p.blue, p.alpha});
  }
  return rgba;
}

void WriteOutput(const harness::StandInHost& host, const std::string& path) {
  try {
    WritePngRgba(path, ToRgba(host.outputImage()));
  } catch (const PngError& error) {
    throw FlagError("--out", error.what(), "a PNG file name in a writable directory");
  }
}

// Lays out frame `frame` of the options' sequence with its animated values.
void SetFrame(harness::StandInHost& host, const RenderOptions& options,
              const std::vector<Pixel8>& input, int frame) {
  harness::FrameSetup setup = options.setup;
  for (const Animation& animation : options.animations) {
    setup.params.*animation.scalar->field =
        ToFixed16(AnimatedValue(animation, frame, options.frames));
  }
  host.setFrame(setup);
  if (!input.empty()) {
    host.setInputPixels(input);
  }
}

void PrintAbout(harness::StandInHost& host) {
  Check(host.about(), "about");
  const HostOutData& out = host.outData();
  std::string text(out.message, strnlen(out.message, sizeof out.message));
  // The host shows paragraphs separated by carriage returns; a terminal wants line feeds.
  std::replace(text.begin(), text.end(), '\r', '\n');
  text.erase(text.find_last_not_of(" \n") + 1);
  std::cout << text << "\n";
}

void RenderFrames(harness::StandInHost& host, const RenderOptions& options,
                  const std::vector<Pixel8>& input) {
  const bool progress = options.sequenceNames && isatty(STDERR_FILENO);
  for (int frame = 0; frame < options.frames; ++frame) {
    SetFrame(host, options, input, frame);
    Check(host.render(), "render");
    const std::string path =
        options.sequenceNames ? FrameName(*options.sequenceNames, frame) : *options.out;
    WriteOutput(host, path);
    if (progress) {
      std::cerr << "\rframe " << frame + 1 << " of " << options.frames << ": " << path
                << std::flush;
    }
  }
  if (progress) {
    std::cerr << "\n";
  }
}

// Times the render command alone, in the same buffers each time, as a host renders frame after
// frame: every render clears or copies the whole output first, and the warm-up has touched it.
void TimeRenders(harness::StandInHost& host, const RenderOptions& options,
                 const std::vector<Pixel8>& input) {
  SetFrame(host, options, input, 0);
  Check(host.render(), "render");
  std::vector<double> milliseconds;
  for (int run = 0; run < options.timeRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const int32_t code = host.render();
    const auto stop = std::chrono::steady_clock::now();
    Check(code, "render");
    milliseconds.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
  }
  if (options.out) {
    WriteOutput(host, *options.out);
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  const size_t middle = milliseconds.size() / 2;
  const double median = milliseconds.size() % 2 == 1
                            ? milliseconds[middle]
                            : (milliseconds[middle - 1] + milliseconds[middle]) / 2;
  std::cout.setf(std::ios::fixed);
  std::cout.precision(3);
  std::cout << "render median_ms=" << median << " min_ms=" << milliseconds.front()
            << " runs=" << options.timeRuns << "\n";
}

void Run(const RenderOptions& options) {
  const std::vector<Pixel8> input =
      options.input ? ToPixels(*options.input) : std::vector<Pixel8>{};
  Session session;
  if (options.about) {
    PrintAbout(session.host());
  } else if (options.timeRuns > 0) {
    TimeRenders(session.host(), options, input);
  } else {
    RenderFrames(session.host(), options, input);
  }
  session.finish();
}

}  // namespace

int main(int argc, char** argv) {
  RenderOptions options;
  if (const int status = ParseCommandLine(argc, argv, &options); status >= 0) {
    return status;
  }
  try {
    Run(options);
  } catch (const FlagError& error) {
    std::cerr << "vorlane-render: " << error.what() << "\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "vorlane-render: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
