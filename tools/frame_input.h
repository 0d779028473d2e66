// The input layer, read from its file, and the frame laid out with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/command_line.h"
#include "tools/frame_layout.h"

struct FrameInput {
  std::vector<uint8_t> file;   // the PNG as read, handed on to workers when it came from stdin
  std::vector<Pixel8> pixels;  // the input layer; empty for transparent black
};

// Reads --input (FileError when it cannot be read or decoded) and lays out the frame with it.
FrameInput LoadFrameInput(RenderOptions* options);
