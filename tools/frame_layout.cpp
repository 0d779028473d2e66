#include "tools/frame_layout.h"

#include "tools/flag_values.h"
#include "tools/ring_parameters.h"

std::vector<Pixel8> ToPixels(const RgbaImage& image) {
  std::vector<Pixel8> pixels(image.rgba.size() / 4);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint8_t* p = &image.rgba[4 * i];
    pixels[i] = Pixel8{p[3], p[0], p[1], p[2]};
  }
  return pixels;
}

namespace {

std::string Describe(const FrameSize& size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

}  // namespace

std::vector<Pixel8> LayOutFrame(RenderOptions* options, const RgbaImage* image,
                                const std::string& name) {
  std::vector<Pixel8> pixels;
  FrameSize size = options->size.value_or(FrameSize{100, 100});
  if (image != nullptr) {
    const FrameSize own{image->width, image->height};
    if (options->size && (size.width != own.width || size.height != own.height)) {
      throw FlagError("--size",
                      "\"" + Describe(size) + "\" disagrees with --input " + name + ", which is " +
                          Describe(own),
                      "the input's own size, or no --size with --input");
    }
    size = own;
    pixels = ToPixels(*image);
  }
  harness::FrameSetup& setup = options->setup;
  setup.outputWidth = setup.inputWidth = size.width;
  setup.outputHeight = setup.inputHeight = size.height;
  if (!options->centerGiven) {
    // A host places a point parameter on its layer; here the layer is the frame.
    setup.params.centerX = ToFixed16(size.width / 2.0);
    setup.params.centerY = ToFixed16(size.height / 2.0);
  }
  return pixels;
}
