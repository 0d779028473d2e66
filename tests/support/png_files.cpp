#include "tests/support/png_files.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace test_support {

std::optional<PngFile> ReadPng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    return std::nullopt;
  }
  PngFile file;
  file.width = static_cast<int>(image.width);
  file.height = static_cast<int>(image.height);
  file.storedRgba8 = image.format == PNG_FORMAT_RGBA;
  image.format = PNG_FORMAT_RGBA;
  file.pixels.resize(static_cast<size_t>(file.width) * file.height);
  if (!png_image_finish_read(&image, nullptr, file.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return file;
}

void WritePng(const std::string& path, int width, int height, const std::vector<Rgba>& pixels,
              PngLayout layout) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  std::vector<uint8_t> bytes;
  for (const Rgba& p : pixels) {
    switch (layout) {
      case PngLayout::Gray:
        bytes.push_back(p.r);
        break;
      case PngLayout::GrayAlpha:
        bytes.insert(bytes.end(), {p.r, p.a});
        break;
      case PngLayout::Rgb:
        bytes.insert(bytes.end(), {p.r, p.g, p.b});
        break;
      case PngLayout::Rgba:
        bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
        break;
    }
  }
  image.format = layout == PngLayout::Gray        ? PNG_FORMAT_GRAY
                 : layout == PngLayout::GrayAlpha ? PNG_FORMAT_GA
                 : layout == PngLayout::Rgb       ? PNG_FORMAT_RGB
                                                  : PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr)) {
    throw std::runtime_error("cannot write " + path + ": " + image.message);
  }
}

std::vector<Rgba> RgbaOf(const harness::Image& image) {
  std::vector<Rgba> pixels;
  pixels.reserve(image.pixels.size());
  for (const Pixel8& p : image.pixels) {
    pixels.push_back(Rgba{p.red, p.green, p.blue, p.alpha});
  }
  return pixels;
}

harness::Image ImageOf(const PngFile& file) {
  harness::Image image;
  image.width = file.width;
  image.height = file.height;
  image.pixels.reserve(file.pixels.size());
  for (const Rgba& p : file.pixels) {
    image.pixels.push_back(Pixel8{p.a, p.r, p.g, p.b});
  }
  return image;
}

}  // namespace test_support
