// The plugin's parameters as frei0r hosts see them: their constant table, the values an
// instance holds, and how those values become the effect's own.
#pragma once

#include "frei0r/frei0r_api.h"

#include <cstdint>

#include "harness/stand_in_host.h"

namespace vorlane_frei0r {

// In declaration order: ffmpeg's filter_params are positional and MLT addresses them by index.
enum PluginParam : int {
  ParamCenterX,
  ParamCenterY,
  ParamWidth,
  ParamHeight,
  ParamThickness,
  ParamSoftness,
  ParamInsideColor,
  ParamOutsideColor,
  ParamComposite,
  kPluginParamCount,
};

// Name, frei0r type and explanation of each parameter, by PluginParam.
extern const f0r_param_info_t kParamInfo[kPluginParamCount];

// The values as a host set them: the centre and the sizes as fractions of the frame, softness
// as it is, colours as floats, the checkbox as a double. Kept as set (out of range too) and
// clamped only where they become the effect's values.
struct PluginValues {
  double centerX;
  double centerY;
  double width;
  double height;
  double thickness;
  double softness;
  f0r_param_color_t inside;
  f0r_param_color_t outside;
  double composite;
};

// The defaults at a frame size: the centre in the middle, the effect's own sizes in pixels
// (50, 50 and 8), its softness and colours, and "Composite On Original" on.
PluginValues DefaultValues(uint32_t frameWidth, uint32_t frameHeight);

// Sets or reads one parameter through frei0r's untyped pointer. A NaN (in any colour channel
// too) leaves the parameter as it was; an index out of range does nothing.
void SetValue(PluginValues* values, const void* param, int index);
void GetValue(const PluginValues& values, void* param, int index);

// The effect's parameter values for a frame of this size: pixels clamped to each parameter's
// range, then the nearest Fixed16; colour bytes round(clamp(c, 0, 1) × 255).
harness::FrameParams EffectParams(const PluginValues& values, uint32_t frameWidth,
                                  uint32_t frameHeight);

}  // namespace vorlane_frei0r
