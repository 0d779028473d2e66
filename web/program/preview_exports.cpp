// The preview program: the effect's core and entry point linked in statically, driven by the
// stand-in host exactly as vorlane-render drives the module it loads (global set-up, parameter
// set-up, then one render per change), with the frame described by vorlane-render's own flags.
// The page's worker calls these functions; texts and pixels stay valid until the next call.
#include <emscripten.h>

#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "harness/stand_in_host.h"
#include "host/entry.h"
#include "tools/command_line.h"
#include "tools/frame_input.h"
#include "web/program/frame_json.h"
#include "web/program/newer_change_abort.h"
#include "web/program/page_images.h"

namespace {

struct Preview {
  harness::StandInHost host{VorlaneMain};  // the module's entry point, linked in
  std::string parameters;                  // DescribeParameters of what the module declared
  std::string message;                     // why the last flags were refused, or the last failure
  std::string frame;                       // DescribeFrame of the last accepted flags
  std::vector<uint8_t> rgba;
};

Preview& ThePreview() {
  static Preview preview;
  return preview;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The renderer reports refusals on standard error; the page shows them instead.
int ParseFlags(const std::vector<std::string>& flags, RenderOptions* options,
               std::string* message) {
  std::vector<std::string> words = {"vorlane-render"};
  words.insert(words.end(), flags.begin(), flags.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  std::ostringstream errors;
  std::streambuf* standardError = std::cerr.rdbuf(errors.rdbuf());
  const int status = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options);
  std::cerr.rdbuf(standardError);
  *message = errors.str();
  while (!message->empty() && message->back() == '\n') {
    message->pop_back();
  }
  return status;
}

}  // namespace

extern "C" {

// Global set-up and parameter set-up; 0 or the module's error code.
EMSCRIPTEN_KEEPALIVE int32_t PreviewStart() {
  Preview& preview = ThePreview();
  // As in vorlane-render: no call log, and a given-back buffer handed out again, zeroed.
  preview.host.logCalls = false;
  preview.host.reuseBuffers = true;
  if (const int32_t code = preview.host.globalSetUp(); code != 0) {
    return code;
  }
  if (const int32_t code = preview.host.paramSetUp(); code != 0) {
    return code;
  }
  AbortOnNewerChange(preview.host);
  preview.parameters = DescribeParameters(preview.host.declaredParams());
  return 0;
}

EMSCRIPTEN_KEEPALIVE const char* PreviewParameters() {
  return ThePreview().parameters.c_str();
}

// Room for an image that the flags can name with --input; null when it is too large.
EMSCRIPTEN_KEEPALIVE uint8_t* PreviewReserveImage(const char* name, int32_t width, int32_t height) {
  return ReservePageImage(name, width, height);
}

// Lays out the frame that vorlane-render's flags describe, one flag per line ("--width=80").
// 0 when it is laid out; otherwise 2 for flags the renderer refuses, 1 when the frame could not
// be laid out, with PreviewMessage saying why.
EMSCRIPTEN_KEEPALIVE int32_t PreviewSetFlags(const char* flags) {
  Preview& preview = ThePreview();
  RenderOptions options;
  if (ParseFlags(Lines(flags), &options, &preview.message) >= 0) {
    return 2;
  }
  try {
    const RgbaImage* image = nullptr;
    if (options.input) {
      image = FindPageImage(*options.input);
      if (image == nullptr) {
        preview.message =
            "--input: cannot open " + *options.input + " (the page holds no image of that name)";
        return 1;
      }
    }
    const std::vector<Pixel8> pixels = LayOutFrame(&options, image, options.input.value_or(""));
    preview.host.setFrame(options.setup);
    if (image != nullptr) {
      preview.host.setInputPixels(pixels);
    }
  } catch (const FlagError& error) {
    preview.message = std::string("vorlane-render: ") + error.what();  // as the renderer says it
    return 2;
  } catch (const std::exception& error) {
    preview.message = std::string("the frame could not be laid out: ") + error.what();
    return 1;
  }
  preview.frame = DescribeFrame(options);
  return 0;
}

EMSCRIPTEN_KEEPALIVE int32_t PreviewNewerChangeCode() {
  return kNewerChangeWaiting;
}

EMSCRIPTEN_KEEPALIVE const char* PreviewMessage() {
  return ThePreview().message.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* PreviewFrameValues() {
  return ThePreview().frame.c_str();
}

// The render command on the frame laid out last: 0 or the module's code (kNewerChangeWaiting
// when a newer change stopped it).
EMSCRIPTEN_KEEPALIVE int32_t PreviewRender() {
  return ThePreview().host.render();
}

// The output buffer as straight RGBA bytes, rows from the top, as vorlane-render writes its PNG;
// PreviewFrameWidth and PreviewFrameHeight give its size.
EMSCRIPTEN_KEEPALIVE const uint8_t* PreviewFrameRgba() {
  Preview& preview = ThePreview();
  const harness::Image image = preview.host.outputImage();
  preview.rgba.clear();
  preview.rgba.reserve(image.pixels.size() * 4);
  for (const Pixel8& p : image.pixels) {
    preview.rgba.insert(preview.rgba.end(), {p.red, p.green, p.blue, p.alpha});
  }
  return preview.rgba.data();
}

EMSCRIPTEN_KEEPALIVE int32_t PreviewFrameWidth() {
  return ThePreview().host.frame().outputWidth;
}

EMSCRIPTEN_KEEPALIVE int32_t PreviewFrameHeight() {
  return ThePreview().host.frame().outputHeight;
}

}  // extern "C"
