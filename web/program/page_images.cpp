// The page's images stand in for the files that vorlane-render reads: the page has already
// decoded --input's image and lays out the frame with it as the renderer does.
#include "web/program/page_images.h"

#include <map>

#include "tools/flag_values.h"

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

const RgbaImage* FindPageImage(const std::string& name) {
  const auto found = PageImages().find(name);
  return found == PageImages().end() ? nullptr : &found->second;
}
