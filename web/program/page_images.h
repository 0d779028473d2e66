// The images the page hands the program: the built-in sample and the user's own, held by the
// name that the equivalent command gives them with --input.
#pragma once

#include <cstdint>
#include <string>

#include "tools/png_io.h"

// Room for an image of width x height 8-bit RGBA pixels under `name`, replacing any image of
// that name; the page writes its rows, top first, into the bytes returned. Null when the size
// cannot be laid out.
uint8_t* ReservePageImage(const std::string& name, int32_t width, int32_t height);

// The image held under `name`, or null when the page holds none of that name.
const RgbaImage* FindPageImage(const std::string& name);
