// The frame's size and default centre, from --size or the input layer's image: no file is read
// here, so that a program which holds the image already lays out the frame the same way.
#pragma once

#include <string>
#include <vector>

#include "tools/command_line.h"
#include "tools/png_io.h"

// Lays out the frame's size from --size or the decoded input (null for none; `name` names it in
// a message), and puts the centre, unless given, in the frame's middle. A --size that disagrees
// with the input is a FlagError. Returns the input layer's pixels, empty for none.
std::vector<Pixel8> LayOutFrame(RenderOptions* options, const RgbaImage* image,
                                const std::string& name);

// An RGBA image as the host's pixels, alpha byte first.
std::vector<Pixel8> ToPixels(const RgbaImage& image);
