// The page's images stand in for the files that vorlane-render reads: the renderer's own flag
// parsing asks ReadPngRgba for --input's image, and the page has already decoded it.
#include "web/program/page_images.h"

#include <map>

#include "tools/flag_values.h"
#include "tools/png_io.h"

namespace {

std::map<std::string, RgbaImage>& PageImages() {
  static std::map<std::string, RgbaImage> images;
  return images;
}

}  // namespace

uint8_t* ReservePageImage(const std::string& name, int32_t width, int32_t height) {
  PageImages().erase(name);
  if (!FrameSizeProblem(width, height).empty()) {
    return nullptr;
  }
  RgbaImage& image = PageImages()[name];
  image.width = width;
  image.height = height;
  image.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  return image.rgba.data();
}

RgbaImage ReadPngRgba(const std::string& path) {
  const auto found = PageImages().find(path);
  if (found == PageImages().end()) {
    throw PngError("cannot open " + path + " (the page holds no image of that name)");
  }
  return found->second;
}
