#include "render/walk_profile.h"

#include "mathutil/round.h"

namespace {

// The relative and absolute margin by which a distance must clear a shading threshold before
// the walk decides a pixel without shading it. The host's square root is a square root to far
// better than this (10^-6 relative).
constexpr double kSettleMargin = 1e-6;

// Between the radii alpha is maxAlpha x (1 - (d - inner) x fallSlope), rounded: at least 1 for
// d below inner + (1 - 0.5 / maxAlpha) / fallSlope, and below s for d beyond inner + (1 - (s -
// 0.5) / maxAlpha) / fallSlope. From the outer radius on it is 0.
void SetSettleThresholds(WalkProfile& w) {
  const RingProfile& p = w.shade;
  const double fall = 1 / p.fallSlope;
  w.invisibleDistance = p.outerRadius * (1 + kSettleMargin) + kSettleMargin;
  w.invisibleSquare = w.invisibleDistance * w.invisibleDistance;
  w.visibleDistance = 0;  // with a zero maximum alpha nothing is visible
  w.visibleSquare = 0;
  double keepBase = 0;
  double keepStep = 0;
  if (p.maxAlpha != 0) {
    const double maxAlpha = p.maxAlpha;
    const double visible =
        (p.innerRadius + (1 - 0.5 / maxAlpha) * fall) * (1 - kSettleMargin) - kSettleMargin;
    w.visibleDistance = visible > 0 ? visible : 0;
    w.visibleSquare = w.visibleDistance * w.visibleDistance;
    keepBase = p.innerRadius + fall + 0.5 * fall / maxAlpha;
    keepStep = fall / maxAlpha;
  }
  for (int32_t stored = 0; stored < 256; ++stored) {
    // A stored alpha above every alpha the band has keeps its pixel at any distance.
    if (StoredKeeps(static_cast<uint8_t>(stored), p.maxAlpha)) {
      w.keepSquare[stored] = -1;
      continue;
    }
    // Past keep, alpha + 1/2 falls below the stored alpha.
    const double keep = (keepBase - stored * keepStep) * (1 + kSettleMargin) + kSettleMargin;
    w.keepSquare[stored] = keep * keep;
  }
}

}  // namespace

WalkProfile MakeWalkProfile(double thickness, double softness, double aspect, int32_t quality,
                            Pixel8 inside, Pixel8 outside) {
  WalkProfile w{};
  w.shade = MakeRingProfile(thickness, softness);
  w.ramp = MakeAlphaRamp(w.shade);
  w.thickness = thickness;
  w.aspect = aspect;
  w.invAspect = 1 / aspect;
  w.quality = quality;
  w.inside = inside;
  w.outside = outside;
  // Past the outer radius no pixel is visible. The margin covers the distance's rounding and the
  // drift of N, added column by column: both far below it for any window the clip leaves.
  w.farBound = w.shade.outerRadius + 1e-4 * (1 + w.shade.outerRadius) * (1 + aspect);
  SetSettleThresholds(w);
  for (int32_t c = 0; c < 256; ++c) {
    w.contrastMix[c] = ContrastMix(static_cast<uint8_t>(c), w.shade.mixContrast);
  }
  w.draftHalf = RoundDouble(thickness) >> 1;
  w.draftShade = ShadePixel(0, w.shade);
  return w;
}
