#include "tools/render_session.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "tools/module_file.h"
#include "tools/output_file.h"
#include "tools/png_io.h"

namespace {

void Check(int32_t code, const char* command) {
  if (code != 0) {
    throw std::runtime_error(std::string("the ") + command + " command failed with module error " +
                             std::to_string(code));
  }
}

RgbaImage ToRgba(const harness::Image& image) {
  RgbaImage rgba;
  rgba.width = image.width;
  rgba.height = image.height;
  rgba.rgba.resize(image.pixels.size() * 4);
  uint8_t* out = rgba.rgba.data();
  for (const Pixel8& p : image.pixels) {
    out[0] = p.red;
    out[1] = p.green;
    out[2] = p.blue;
    out[3] = p.alpha;
    out += 4;
  }
  return rgba;
}

// Runs `write`, a FileError naming --out.
template <class Write>
void AsOutput(const Write& write) {
  try {
    write();
  } catch (const FileError& error) {
    throw FileError(std::string("--out: ") + error.what());
  }
}

void WriteOutput(const harness::StandInHost& host, const std::string& path, int level) {
  AsOutput([&] { WritePngRgba(path, ToRgba(host.outputImage()), level); });
}

}  // namespace

void WriteFrame(const std::string& path, const std::vector<uint8_t>& png) {
  AsOutput([&] { WriteBytes(path, png); });
}

RenderSession::RenderSession() : module_(LoadModule()), host_(module_.entry()) {
  // The renderer reads no call log; keeping one would grow with every frame and time it too.
  host_.logCalls = false;
  // Frames of a sequence or a timing run get the last frame's buffer back, as from a host.
  host_.reuseBuffers = true;
  Check(host_.globalSetUp(), "global set-up");
  setUp_ = true;
  version_ = host_.outData().version;
  Check(host_.paramSetUp(), "parameter set-up");
}

RenderSession::~RenderSession() {
  if (setUp_) {
    host_.globalTearDown();
  }
}

void RenderSession::finish() {
  setUp_ = false;
  Check(host_.globalTearDown(), "global tear-down");
}

void RenderSession::setFrame(const RenderOptions& options, const std::vector<Pixel8>& input,
                             int frame) {
  harness::FrameSetup setup = options.setup;
  for (const Animation& animation : options.animations) {
    Animate(animation, frame, &setup.params);
  }
  host_.setFrame(setup);
  if (!input.empty()) {
    host_.setInputPixels(input);
  }
}

void RenderSession::draw(const RenderOptions& options, const std::vector<Pixel8>& input,
                         int frame) {
  setFrame(options, input, frame);
  Check(host_.render(), "render");
}

void RenderSession::renderFrame(const RenderOptions& options, const std::vector<Pixel8>& input,
                                int frame, const std::string& path) {
  draw(options, input, frame);
  WriteOutput(host_, path, options.compressionLevel);
}

std::vector<uint8_t> RenderSession::renderFramePng(const RenderOptions& options,
                                                   const std::vector<Pixel8>& input, int frame) {
  draw(options, input, frame);
  return EncodePngRgba(ToRgba(host_.outputImage()), options.compressionLevel);
}

std::string RenderSession::aboutText() {
  Check(host_.about(), "about");
  const HostOutData& out = host_.outData();
  std::string text(out.message, strnlen(out.message, sizeof out.message));
  // The host shows paragraphs separated by carriage returns; a terminal wants line feeds.
  std::replace(text.begin(), text.end(), '\r', '\n');
  text.erase(text.find_last_not_of(" \n") + 1);
  return text;
}

// Times the render command alone, in the same buffers each time, as a host renders frame after
// frame: every render clears or copies the whole output first, and the warm-up has touched it.
void RenderSession::timeRenders(const RenderOptions& options, const std::vector<Pixel8>& input) {
  draw(options, input, 0);
  std::vector<double> milliseconds;
  for (int run = 0; run < options.timeRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const int32_t code = host_.render();
    const auto stop = std::chrono::steady_clock::now();
    Check(code, "render");
    milliseconds.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
  }
  if (options.out) {
    WriteOutput(host_, *options.out, options.compressionLevel);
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
