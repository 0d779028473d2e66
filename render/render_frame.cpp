#include "render/render_frame.h"

#include "host/params.h"
#include "render/ring.h"

namespace {

// NewBuffer's third argument and CompositeBuffer's two mode numbers, as this host expects.
constexpr int32_t kNewBufferFlags = 1;
constexpr int32_t kCompositeMode1 = 1;
constexpr int32_t kCompositeMode0 = 0;
// The drawn ring laid over the output by its own alpha, at full opacity.
constexpr BlendRecord kOverByAlpha{2, 0, 255, 0, 0x8000};

// The frame's parameter values as the ring, in the pixels of the frame's buffers.
Ring ReadRing(const HostInData* in, ParamSlot** params) {
  const double ratioX = HostRatioToDouble(in->scaleX);
  const double ratioY = HostRatioToDouble(in->scaleY);
  Ring ring;
  // The centre arrives in the frame's pixels already; the sizes at full resolution.
  ring.cx = Fixed16ToDouble(params[ParamCenter]->u.point.x);
  ring.cy = Fixed16ToDouble(params[ParamCenter]->u.point.y);
  ring.width = ratioX * Fixed16ToDouble(params[ParamWidth]->u.slider.value);
  ring.height = ratioY * Fixed16ToDouble(params[ParamHeight]->u.slider.value);
  ring.thickness =
      ((ratioY + ratioX) / 2.0) * Fixed16ToDouble(params[ParamThickness]->u.slider.value);
  ring.softness = Fixed16ToDouble(params[ParamSoftness]->u.slider.value);
  ring.inside = params[ParamInsideColor]->u.color.value;
  ring.outside = params[ParamOutsideColor]->u.color.value;
  ring.quality = in->quality;
  return ring;
}

bool IsComposite(ParamSlot** params) {
  return (params[ParamComposite]->u.checkbox.value & 0xff) != 0;
}

// The output's extent hint, clamped to the output; it may come out empty.
HostRect ClipRectangle(const PixelBuffer& output) {
  HostRect clip = output.extent;
  if (clip.top < 0) {
    clip.top = 0;
  }
  if (clip.bottom > output.height) {
    clip.bottom = static_cast<int16_t>(output.height);
  }
  if (clip.left < 0) {
    clip.left = 0;
  }
  if (clip.right > output.width) {
    clip.right = static_cast<int16_t>(output.width);
  }
  return clip;
}

// Direct mode draws into the output, cleared; composite mode into a zeroed buffer of the
// input layer's size, with the output holding a copy of the input layer.
int32_t PrepareTarget(const HostInData* in, const PixelBuffer& layer, PixelBuffer* output,
                      bool composite, PixelBuffer* target) {
  const HostUtilityTable* utility = in->utility;
  if (!composite) {
    // Its answer changes nothing: the ring is drawn either way.
    utility->fillBuffer(in->ref, nullptr, nullptr, output);
    *target = *output;
    return 0;
  }
  const int32_t error = utility->copyBuffer(in->ref, &layer, output, nullptr, nullptr);
  if (error != 0) {
    return error;
  }
  return utility->newBuffer(in->ref, layer.width, layer.height, kNewBufferFlags, target);
}

// Lays the drawn ring over the output unless drawing failed, then gives the temporary buffer
// back. Returns the first error.
int32_t FinishComposite(const HostInData* in, const PixelBuffer& layer, PixelBuffer* target,
                        PixelBuffer* output, int32_t result) {
  const HostUtilityTable* utility = in->utility;
  if (result == 0) {
    const HostRect source{0, 0, static_cast<int16_t>(layer.height),
                          static_cast<int16_t>(layer.width)};
    result = utility->compositeBuffer(in->ref, in->quality, kCompositeMode1, kCompositeMode0,
                                      &source, target, &kOverByAlpha, nullptr, 0, 0, output);
  }
  const int32_t disposed = utility->disposeBuffer(in->ref, target);
  return result != 0 ? result : disposed;
}

}  // namespace

int32_t RenderFrame(const HostInData* in, HostOutData*, ParamSlot** params, PixelBuffer* output) {
  const Ring ring = ReadRing(in, params);
  const bool composite = IsComposite(params);
  const PixelBuffer& layer = params[ParamInputLayer]->u.layer;

  PixelBuffer target{};
  const int32_t prepared = PrepareTarget(in, layer, output, composite, &target);
  if (prepared != 0) {
    return prepared;
  }

  const HostRect clip = ClipRectangle(*output);
  const int32_t drawn = DrawRing(in, clip, ring, &target);

  if (!composite) {
    return drawn;
  }
  return FinishComposite(in, layer, &target, output, drawn);
}
