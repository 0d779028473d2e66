// PNG files of 8-bit RGBA pixels, bytes R, G, B, A, rows top first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/file_error.h"

struct RgbaImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgba;  // width × height × 4 bytes
};

// The whole content of a file, or of standard input for "-". Throws FileError.
std::vector<uint8_t> ReadWholeFile(const std::string& path);

// Decodes a PNG of any colour type and bit depth as 8-bit RGBA: palettes and low bit depths
// expanded, 16-bit channels cut to their high byte, grey copied to red, green and blue, and
// alpha added as 255 where the file has none. Images of a size that FrameSizeProblem objects to
// are refused before their pixels are decoded. `name` names the file in a FileError.
RgbaImage DecodePngRgba(const std::vector<uint8_t>& bytes, const std::string& name);

// zlib's levels: 0 stores, 1 is the fastest that compresses, 9 the smallest.
constexpr int kFastestCompression = 1;

// Writes the image as an 8-bit RGBA PNG to `path` (see WriteOutputFile: "-" is standard
// output). The compression level changes the file's size and time, never its pixels.
void WritePngRgba(const std::string& path, const RgbaImage& image, int compressionLevel);

// The image as the bytes of the PNG file that WritePngRgba writes. Throws FileError.
std::vector<uint8_t> EncodePngRgba(const RgbaImage& image, int compressionLevel);
