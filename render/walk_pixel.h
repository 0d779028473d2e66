// One band-mode pixel: its distance (perpendicular, or to the nearer endpoint through the
// host's square root), its shade, and its merge into the target.
#pragma once

#include <cmath>
#include <cstdint>

#include "render/shading.h"
#include "render/walk_culling.h"
#include "render/walk_distance.h"
#include "render/walk_state.h"

namespace walk_engine {

// Shades a pixel at distance d >= 0 (so ShadePixel's absolute value changes nothing) and merges
// it when it is visible, in the buffer and not kept by the stored pixel; the mix is worked out
// only then. Returns whether the pixel is visible.
template <class O>
[[gnu::always_inline]] inline bool ShadeAndMerge(const Walk& w, const Column& c, int32_t r,
                                                 double d) {
  const uint8_t alpha = RampAlpha(d, w.ramp);  // ShadeAlpha
  if (alpha == 0) {
    return false;
  }
  if (InBuffer<O>(c, r)) {
    Pixel8* pixel = PixelAt<O>(w, c, r);
    const uint8_t stored = pixel->alpha;
    if (!StoredKeeps(stored, alpha)) {
      // ShadeMix's contrast is the palette's.
      MergeShadeIndex(*w.palette, pixel, stored, alpha, MixBeforeContrast(d, w.shade));
    }
  }
  return true;
}

// The host's square root of an end square, through the ring's memo where the ring is thin enough
// for the memo to hold what the mirrored segments ask again.
[[gnu::always_inline]] inline double EndRoot(const Walk& w, double square) {
  return w.roots != nullptr ? MemoSquareRoot(*w.roots, w.sqrt, square) : w.sqrt(square);
}

// A pixel whose foot point lies beyond A (toA), before B (toB) or both, with those squared
// distances: settled from the nearer square where it can, else shaded at the nearer end's
// distance through the host's square root. Returns whether the pixel is visible.
template <class O>
[[gnu::always_inline]] inline bool EndPixel(const Walk& w, const Column& c, int32_t r, bool toA,
                                            bool toB, double squareA, double squareB) {
  const double nearest = !toB ? squareA : !toA ? squareB : squareB < squareA ? squareB : squareA;
  const EndSettled settled = SettleEnd<O>(w, c, r, nearest);
  if (settled != EndSettled::No) {
    return settled == EndSettled::Visible;
  }
  const double distanceA = toA ? std::fabs(EndRoot(w, squareA)) : 0;
  const double distanceB = toB ? std::fabs(EndRoot(w, squareB)) : 0;
  const double distance = !toB                    ? distanceA
                          : !toA                  ? distanceB
                          : distanceB < distanceA ? distanceB
                                                  : distanceA;
  return ShadeAndMerge<O>(w, c, r, distance);
}

// The band pixel at minor r of column c, at perpendicular distance d from the segment's line;
// flips: FootFlips of its side of the segment. Returns whether it is visible.
template <class O>
[[gnu::always_inline]] inline bool BandPixel(const Walk& w, const Column& c, int32_t r, double d,
                                             __m128d flips) {
  const double px = O::kMajorIsX ? c.major : r;
  const double py = O::kMajorIsX ? r : c.major;
  const __m128d p = _mm_set_pd(py, px);
  const FootPlace foot = PlaceFoot<O>(w, p, d, flips);
  if (foot.notBeforeB & foot.notBeyondA) {
    return ShadeAndMerge<O>(w, c, r, d);
  }
  const bool toA = !foot.notBeyondA;
  const bool toB = !foot.notBeforeB;
  return EndPixel<O>(w, c, r, toA, toB, toA ? EndSquare(w, p, w.a) : 0,
                     toB ? EndSquare(w, p, w.b) : 0);
}

}  // namespace walk_engine
