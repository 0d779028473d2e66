#include "render/ring.h"

#include <cmath>

#include "mathutil/round.h"
#include "render/segment.h"
#include "render/walk_profile.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kThinnest = 0.01;  // thinner rings and smaller diameters draw (almost) nothing
// No frame asks for more: Thickness is at most 1000 and downsampling only thins. Anything
// thicker comes from values a host never sends, and would cost walks of millions of pixels.
constexpr double kThickest = 1000.0;
constexpr double kNarrowestPixel = 0.25;  // the smallest pixel aspect ratio drawn
constexpr int32_t kFewestSteps = 8;
constexpr int32_t kMostSteps = 90;
constexpr double kFewestStepsAngle = kPi / 16.0;
constexpr double kMostStepsAngle = kPi / 180.0;
static_assert(kFewestStepsAngle == 0.19634954084936207 && kMostStepsAngle == 0.017453292519943295);

// Which coordinates of a quarter-arc segment are mirrored about the centre, in drawing order:
// right and below, left and below, left and above, right and above.
struct Mirror {
  bool x;
  bool y;
};
constexpr Mirror kQuarters[4] = {{false, false}, {true, false}, {true, true}, {false, true}};

struct QuarterArc {
  int32_t steps;
  double stepAngle;  // radians
};

// Steps per quarter: the mean diameter in thicknesses, rounded up, kept within 8 and 90.
QuarterArc ChooseSteps(const HostUtilityTable* utility, double w, double h, double thickness) {
  const int32_t count = TruncateDouble(utility->ceil(((w + h) * 0.5) / thickness));
  if (count <= kFewestSteps) {
    return {kFewestSteps, kFewestStepsAngle};
  }
  if (count <= kMostSteps) {
    const double n = static_cast<double>(count);
    return {count, kPi / (n + n)};
  }
  return {kMostSteps, kMostStepsAngle};
}

// Only a positive, finite aspect and finite sizes make finite segments and a walk that ends.
// Pixels more than four times as tall as wide come from no format a host renders, and the walk's
// work grows as 1 / aspect: a band reaches its thickness ÷ aspect pixels across.
// A softness beyond 0 to 1, its allowed range, widens the band's fall-off without bound.
bool IsDrawable(double aspect, double w, double h, double thickness, double softness) {
  return aspect >= kNarrowestPixel && std::isfinite(aspect) && std::isfinite(w) &&
         std::isfinite(h) && std::isfinite(thickness) && softness >= 0.0 && softness <= 1.0;
}

}  // namespace

int32_t DrawRing(const HostInData* in, HostRect clip, const Ring& ring, PixelBuffer* target) {
  const double thickness = ring.thickness;
  if (thickness < kThinnest || thickness > kThickest) {
    return 0;
  }
  const double aspect = HostRatioToDouble(in->pixelAspect);
  const double w = ring.width / aspect;
  const double h = ring.height;
  if (!IsDrawable(aspect, w, h, thickness, ring.softness)) {
    return 0;
  }
  // Every segment of the ring has the same profile: it is worked out once.
  const WalkProfile profile =
      MakeWalkProfile(thickness, ring.softness, aspect, ring.quality, ring.inside, ring.outside);
  RingMemo memo;
  StartRingMemo(memo, profile);
  walk_engine::Walk walk;
  StartWalk(walk, in, profile, &memo, target);
  const ClipMargins reach = BandReach(thickness, aspect);
  const double cx = ring.cx;
  const double cy = ring.cy;
  if (w < kThinnest && h < kThinnest) {
    // A dot of the ring's thickness at the centre.
    return DrawSegment(in, clip, reach, {cx, cy, cx, cy}, walk);
  }

  const HostUtilityTable* utility = in->utility;
  const QuarterArc arc = ChooseSteps(utility, w, h, thickness);
  const double twoCx = cx + cx;
  const double twoCy = cy + cy;
  double px = w * 0.5 + cx;
  double py = cy;
  // Accumulated by addition: the last point lies at the sum of the steps.
  double angle = arc.stepAngle;
  for (int32_t step = 0; step < arc.steps; ++step) {
    const double qx = ((utility->cos(angle) * w) * 0.5) + cx;
    const double qy = ((utility->sin(angle) * h) * 0.5) + cy;
    for (const Mirror& mirror : kQuarters) {
      const double x0 = mirror.x ? twoCx - px : px;
      const double y0 = mirror.y ? twoCy - py : py;
      const double x1 = mirror.x ? twoCx - qx : qx;
      const double y1 = mirror.y ? twoCy - qy : qy;
      const int32_t error = DrawSegment(in, clip, reach, {x0, y0, x1, y1}, walk);
      if (error != 0) {
        return error;
      }
    }
    const int32_t abort = in->checkAbort(in->ref);
    if (abort != 0) {
      return abort;
    }
    px = qx;
    py = qy;
    angle = angle + arc.stepAngle;
  }
  return 0;
}
