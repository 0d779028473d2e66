// The ring: a quarter of the ellipse as a chain of straight segments, mirrored about both axes
// into four, with the host asked after every step whether to stop.
#include <cmath>
#include <cstdint>

#include "tests/oracle/oracle.h"

namespace oracle {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kStepAt8 = 0.19634954084936207;    // pi / 16
constexpr double kStepAt90 = 0.017453292519943295;  // pi / 180

// Whether the ring is one the effect draws at all: a band neither vanishing nor absurdly
// thick, a pixel aspect not too narrow, finite sizes and a softness within 0..1.
bool Drawable(double aspect, double w, double h, double thickness, double softness) {
  if (thickness < 0.01 || thickness > 1000 || aspect < 0.25) {
    return false;
  }
  if (!std::isfinite(aspect) || !std::isfinite(w) || !std::isfinite(h) ||
      !std::isfinite(thickness)) {
    return false;
  }
  return softness >= 0 && softness <= 1;
}

}  // namespace

int32_t DrawRing(const HostInData* in, HostRect clip, double cx, double cy, double width,
                 double height, Pixel8 inside, Pixel8 outside, double thickness, double softness,
                 int32_t writeMode, PixelBuffer* target) {
  const double aspect =
      static_cast<double>(in->pixelAspect.num) / static_cast<double>(in->pixelAspect.den);
  const double w = width / aspect;
  const double h = height;
  if (!Drawable(aspect, w, h, thickness, softness)) {
    return 0;
  }
  auto segment = [&](double x0, double y0, double x1, double y1) {
    return DrawSegment(in, clip, x0, y0, x1, y1, in->quality, inside, outside, thickness, softness,
                       writeMode, target);
  };
  if (w < 0.01 && h < 0.01) {
    return segment(cx, cy, cx, cy);
  }

  int32_t count = TruncateSaturating(in->utility->ceil(((w + h) * 0.5) / thickness));
  double step;
  if (count <= 8) {
    count = 8;
    step = kStepAt8;
  } else if (count <= 90) {
    step = kPi / (static_cast<double>(count) + static_cast<double>(count));
  } else {
    count = 90;
    step = kStepAt90;
  }

  double px = w * 0.5 + cx;
  double py = cy;
  double angle = step;
  for (int32_t i = 0; i < count; ++i) {
    const double c = in->utility->cos(angle);
    const double s = in->utility->sin(angle);
    const double qx = ((c * w) * 0.5) + cx;
    const double qy = ((s * h) * 0.5) + cy;
    const double mpx = (cx + cx) - px;
    const double mqx = (cx + cx) - qx;
    const double mpy = (cy + cy) - py;
    const double mqy = (cy + cy) - qy;
    int32_t result = segment(px, py, qx, qy);
    if (result == 0) {
      result = segment(mpx, py, mqx, qy);
    }
    if (result == 0) {
      result = segment(mpx, mpy, mqx, mqy);
    }
    if (result == 0) {
      result = segment(px, mpy, qx, mqy);
    }
    if (result != 0) {
      return result;
    }
    result = in->checkAbort(in->ref);
    if (result != 0) {
      return result;
    }
    px = qx;
    py = qy;
    angle = angle + step;
  }
  return 0;
}

}  // namespace oracle
