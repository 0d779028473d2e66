// The input layer and what it decides: the frame's size, and with it the default centre.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/command_line.h"

struct FrameInput {
  std::vector<uint8_t> file;   // the PNG as read, handed on to workers when it came from stdin
  std::vector<Pixel8> pixels;  // the input layer; empty for transparent black
};

// Reads --input (FileError when it cannot be read or decoded), lays out the frame's size from
// --size or the input, and puts the centre, unless given, in the frame's middle. A --size that
// disagrees with the input is a FlagError.
FrameInput LoadFrameInput(RenderOptions* options);
