// The module loaded into a stand-in host and set up, with the frames the renderer asks of it.
// Global tear-down is sent on every way out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "harness/stand_in_host.h"
#include "tools/command_line.h"

// Writes a frame's PNG to `path` ("-" for standard output); a FileError names --out.
void WriteFrame(const std::string& path, const std::vector<uint8_t>& png);

class RenderSession {
 public:
  // Loads the module (LoadModule) and sends global and parameter set-up. Throws
  // std::runtime_error when the module cannot be loaded or a command fails.
  RenderSession();
  ~RenderSession();
  RenderSession(const RenderSession&) = delete;
  RenderSession& operator=(const RenderSession&) = delete;

  // Renders frame `frame` of the options' sequence (0 for a still frame) and writes it to
  // `path`.
  void renderFrame(const RenderOptions& options, const std::vector<Pixel8>& input, int frame,
                   const std::string& path);
  // Renders frame `frame` and returns it as a PNG file's bytes.
  std::vector<uint8_t> renderFramePng(const RenderOptions& options,
                                      const std::vector<Pixel8>& input, int frame);
  // Renders frame 0 once to warm up, then `options.timeRuns` times more, timing each render;
  // prints the median and the fastest, and writes the frame with -o.
  void timeRenders(const RenderOptions& options, const std::vector<Pixel8>& input);
  // The about text, with line feeds for a terminal.
  std::string aboutText();
  // The version the module reported at global set-up.
  uint32_t reportedVersion() const { return version_; }
  const std::string& modulePath() const { return module_.path(); }

  // Tear-down whose failure is reported, for the way out where nothing else failed.
  void finish();

 private:
  void setFrame(const RenderOptions& options, const std::vector<Pixel8>& input, int frame);
  // Sets frame `frame` and renders it into the host's output buffer.
  void draw(const RenderOptions& options, const std::vector<Pixel8>& input, int frame);

  harness::Module module_;
  harness::StandInHost host_;
  bool setUp_ = false;
  uint32_t version_ = 0;
};
