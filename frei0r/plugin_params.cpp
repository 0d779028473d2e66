#include "frei0r/plugin_params.h"

#include <algorithm>
#include <cmath>

#include "mathutil/round.h"

namespace vorlane_frei0r {

const f0r_param_info_t kParamInfo[kPluginParamCount] = {
    {"Center X", F0R_PARAM_DOUBLE, "Centre's x as a fraction of the frame's width (0.5: middle)"},
    {"Center Y", F0R_PARAM_DOUBLE, "Centre's y as a fraction of the frame's height (0.5: middle)"},
    {"Width", F0R_PARAM_DOUBLE, "Ring's width as a fraction of the frame's width (up to 2000 px)"},
    {"Height", F0R_PARAM_DOUBLE,
     "Ring's height as a fraction of the frame's height (up to 2000 px)"},
    {"Thickness", F0R_PARAM_DOUBLE,
     "Band's thickness as a fraction of the frame's height (up to 1000 px)"},
    {"Softness", F0R_PARAM_DOUBLE, "How far the band's edges fade, 0 to 1"},
    {"Inside Color", F0R_PARAM_COLOR, "Colour of the band's inner edge"},
    {"Outside Color", F0R_PARAM_COLOR, "Colour of the band's outer edge"},
    {"Composite On Original", F0R_PARAM_BOOL,
     "Draw the ring over the input; off, the ring alone on a clear frame"},
};

namespace {

// The effect's ranges in pixels.
constexpr double kMaxSize = 2000;
constexpr double kMaxThickness = 1000;
// A centre's whole part is 16 bits.
constexpr double kMinCenter = -32768;
constexpr double kMaxCenter = 32767;

f0r_param_color_t ColorOf(Pixel8 p) {
  return {p.red / 255.0f, p.green / 255.0f, p.blue / 255.0f};
}

uint8_t ByteOf(float channel) {
  return static_cast<uint8_t>(
      RoundDouble(std::clamp(static_cast<double>(channel), 0.0, 1.0) * 255));
}

Pixel8 PixelOf(const f0r_param_color_t& color) {
  return Pixel8{255, ByteOf(color.r), ByteOf(color.g), ByteOf(color.b)};
}

// A value in pixels as the host stores it, clamped to its range first.
Fixed16 FixedPixels(double pixels, double min, double max) {
  return RoundDouble(std::clamp(pixels, min, max) * 65536.0);
}

// The field a parameter's value lives in, or null when it is not of that type. Values is
// PluginValues, const or not.
template <typename Values>
auto DoubleField(Values* values, int index) -> decltype(&values->centerX) {
  switch (index) {
    case ParamCenterX:
      return &values->centerX;
    case ParamCenterY:
      return &values->centerY;
    case ParamWidth:
      return &values->width;
    case ParamHeight:
      return &values->height;
    case ParamThickness:
      return &values->thickness;
    case ParamSoftness:
      return &values->softness;
    case ParamComposite:
      return &values->composite;
    default:
      return nullptr;
  }
}

template <typename Values>
auto ColorField(Values* values, int index) -> decltype(&values->inside) {
  switch (index) {
    case ParamInsideColor:
      return &values->inside;
    case ParamOutsideColor:
      return &values->outside;
    default:
      return nullptr;
  }
}

}  // namespace

PluginValues DefaultValues(uint32_t frameWidth, uint32_t frameHeight) {
  // The effect's own defaults, as the stand-in host lays out a frame's values.
  const harness::FrameParams effect;
  // A frame of no pixels has no fraction to take: its sizes stay 0.
  const double w = frameWidth == 0 ? 0 : 1.0 / frameWidth;
  const double h = frameHeight == 0 ? 0 : 1.0 / frameHeight;
  return PluginValues{0.5,
                      0.5,
                      Fixed16ToDouble(effect.width) * w,
                      Fixed16ToDouble(effect.height) * h,
                      Fixed16ToDouble(effect.thickness) * h,
                      Fixed16ToDouble(effect.softness),
                      ColorOf(effect.inside),
                      ColorOf(effect.outside),
                      1.0};
}

void SetValue(PluginValues* values, const void* param, int index) {
  if (double* field = DoubleField(values, index)) {
    const double value = *static_cast<const f0r_param_double*>(param);
    if (!std::isnan(value)) {
      *field = value;
    }
  } else if (f0r_param_color_t* field = ColorField(values, index)) {
    const auto& color = *static_cast<const f0r_param_color_t*>(param);
    if (!std::isnan(color.r) && !std::isnan(color.g) && !std::isnan(color.b)) {
      *field = color;
    }
  }
}

void GetValue(const PluginValues& values, void* param, int index) {
  if (const double* field = DoubleField(&values, index)) {
    *static_cast<f0r_param_double*>(param) = *field;
  } else if (const f0r_param_color_t* field = ColorField(&values, index)) {
    *static_cast<f0r_param_color_t*>(param) = *field;
  }
}

harness::FrameParams EffectParams(const PluginValues& values, uint32_t frameWidth,
                                  uint32_t frameHeight) {
  const double w = frameWidth;
  const double h = frameHeight;
  harness::FrameParams p;
  p.centerX = FixedPixels(values.centerX * w, kMinCenter, kMaxCenter);
  p.centerY = FixedPixels(values.centerY * h, kMinCenter, kMaxCenter);
  p.width = FixedPixels(values.width * w, 0, kMaxSize);
  p.height = FixedPixels(values.height * h, 0, kMaxSize);
  p.thickness = FixedPixels(values.thickness * h, 0, kMaxThickness);
  p.softness = FixedPixels(values.softness, 0, 1);
  p.inside = PixelOf(values.inside);
  p.outside = PixelOf(values.outside);
  p.composite = values.composite >= 0.5 ? 1 : 0;
  return p;
}

}  // namespace vorlane_frei0r
