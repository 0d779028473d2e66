// The render command: parameters to geometry in the frame's pixels, the target prepared (the
// output cleared, or the input copied and a temporary buffer made), the ring drawn, and in
// composite mode the ring laid over the output and the temporary buffer given back.
#include <cstdint>
#include <cstring>

#include "tests/oracle/oracle.h"

namespace oracle {
namespace {

constexpr int32_t kRenderCommand = 11;

double FromFixed(Fixed16 value) {
  return static_cast<double>(value) / 65536.0;
}

double FromRatio(HostRatio ratio) {
  return static_cast<double>(ratio.num) / static_cast<double>(ratio.den);
}

// The low 16 bits of a value, as a signed edge.
int16_t Edge16(int32_t value) {
  const uint16_t bits = static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xffffu);
  int16_t edge;
  std::memcpy(&edge, &bits, sizeof edge);
  return edge;
}

// The output's extent hint, clamped to the output.
HostRect ClipRectangle(const PixelBuffer& output) {
  HostRect clip = output.extent;
  if (clip.top < 0) {
    clip.top = 0;
  }
  if (clip.bottom > output.height) {
    clip.bottom = Edge16(output.height);
  }
  if (clip.left < 0) {
    clip.left = 0;
  }
  if (clip.right > output.width) {
    clip.right = Edge16(output.width);
  }
  return clip;
}

}  // namespace

int32_t OracleRenderFrame(const HostInData* in, HostOutData* /*out*/, ParamSlot** params,
                          PixelBuffer* output) {
  const double cx = FromFixed(params[1]->u.point.x);
  const double cy = FromFixed(params[1]->u.point.y);
  const double ratioX = FromRatio(in->scaleX);
  const double ratioY = FromRatio(in->scaleY);
  const double width = ratioX * FromFixed(params[2]->u.slider.value);
  const double height = ratioY * FromFixed(params[3]->u.slider.value);
  const double thickness = ((ratioY + ratioX) / 2.0) * FromFixed(params[4]->u.slider.value);
  const double softness = FromFixed(params[5]->u.slider.value);
  const Pixel8 inside = params[6]->u.color.value;
  const Pixel8 outside = params[7]->u.color.value;
  const bool composite = (static_cast<uint32_t>(params[8]->u.checkbox.value) & 0xffu) != 0;
  const PixelBuffer& layer = params[0]->u.layer;
  const HostUtilityTable* utility = in->utility;

  PixelBuffer target;
  if (composite) {
    int32_t code = utility->copyBuffer(in->ref, &layer, output, nullptr, nullptr);
    if (code != 0) {
      return code;
    }
    code = utility->newBuffer(in->ref, layer.width, layer.height, 1, &target);
    if (code != 0) {
      return code;
    }
  } else {
    utility->fillBuffer(in->ref, nullptr, nullptr, output);
    std::memcpy(&target, output, sizeof target);
  }

  const HostRect clip = ClipRectangle(*output);
  int32_t result =
      DrawRing(in, clip, cx, cy, width, height, inside, outside, thickness, softness, 0, &target);
  if (composite) {
    if (result == 0) {
      const HostRect source{0, 0, Edge16(layer.height), Edge16(layer.width)};
      const BlendRecord blend{2, 0, 255, 0, 0x8000};
      result = utility->compositeBuffer(in->ref, in->quality, 1, 0, &source, &target, &blend,
                                        nullptr, 0, 0, output);
    }
    const int32_t code = utility->disposeBuffer(in->ref, &target);
    if (result == 0) {
      result = code;
    }
  }
  return result;
}

int32_t OracleEntry(int32_t command, HostInData* in, HostOutData* out, ParamSlot** params,
                    PixelBuffer* output, void* /*extra*/) {
  if (command != kRenderCommand) {
    return 0;
  }
  return OracleRenderFrame(in, out, params, output);
}

}  // namespace oracle
