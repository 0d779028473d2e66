#include "frei0r/frame_pixels.h"

namespace vorlane_frei0r {

void RgbaToArgb(const uint32_t* rgba, uint8_t* argb, std::size_t count) {
  const auto* in = reinterpret_cast<const uint8_t*>(rgba);
  for (std::size_t i = 0; i < count; ++i, in += 4, argb += 4) {
    argb[0] = in[3];
    argb[1] = in[0];
    argb[2] = in[1];
    argb[3] = in[2];
  }
}

void ArgbToRgba(const uint8_t* argb, uint32_t* rgba, std::size_t count) {
  auto* out = reinterpret_cast<uint8_t*>(rgba);
  for (std::size_t i = 0; i < count; ++i, argb += 4, out += 4) {
    out[0] = argb[1];
    out[1] = argb[2];
    out[2] = argb[3];
    out[3] = argb[0];
  }
}

}  // namespace vorlane_frei0r
