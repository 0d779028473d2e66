#include "tools/frame_input.h"

#include "tools/png_io.h"

FrameInput LoadFrameInput(RenderOptions* options) {
  FrameInput input;
  if (!options->input) {
    LayOutFrame(options, nullptr, "");
    return input;
  }
  const std::string& path = *options->input;
  const std::string name = path == "-" ? "standard input" : path;
  RgbaImage image;
  try {
    input.file = ReadWholeFile(path);
    image = DecodePngRgba(input.file, name);
  } catch (const FileError& error) {
    throw FileError(std::string("--input: ") + error.what());
  }
  input.pixels = LayOutFrame(options, &image, name);
  return input;
}
