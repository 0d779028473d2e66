#include "render/walk_profile.h"

#include <emmintrin.h>

#include <cassert>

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
  // Past keep, alpha + 1/2 falls below the stored alpha: two stored alphas at a time, each lane
  // as the scalar operations round.
  const __m128d base = _mm_set1_pd(keepBase);
  const __m128d step = _mm_set1_pd(keepStep);
  const __m128d widen = _mm_set1_pd(1 + kSettleMargin);
  const __m128d margin = _mm_set1_pd(kSettleMargin);
  __m128d stored = _mm_set_pd(1, 0);
  for (int32_t i = 0; i < 256; i += 2) {
    const __m128d keep =
        _mm_add_pd(_mm_mul_pd(_mm_sub_pd(base, _mm_mul_pd(stored, step)), widen), margin);
    _mm_storeu_pd(&w.keepSquare[i], _mm_mul_pd(keep, keep));
    stored = _mm_add_pd(stored, _mm_set1_pd(2));
  }
  // A stored alpha above every alpha the band has keeps its pixel at any distance.
  for (int32_t i = p.maxAlpha + 1; i < 256; ++i) {
    assert(StoredKeeps(static_cast<uint8_t>(i), p.maxAlpha));
    w.keepSquare[i] = -1;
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
