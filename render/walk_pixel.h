// One band-mode pixel: its distance (perpendicular, or to the nearer endpoint through the
// host's square root), its shade, and its merge into the target.
#pragma once

#include <cassert>
#include <cmath>
#include <cstdint>

#include "render/shading.h"
#include "render/walk_culling.h"
#include "render/walk_distance.h"
#include "render/walk_state.h"

namespace walk_engine {

// Merges a pixel of the buffer shaded with this alpha (not 0) at distance d, whose stored alpha
// has been read: the mix is worked out only where the stored pixel does not keep it.
[[gnu::always_inline]] inline void MergeShaded(const Walk& w, Pixel8* pixel, uint8_t stored,
                                               uint8_t alpha, double d) {
  if (__builtin_expect(!StoredKeeps(stored, alpha), 1)) {  // most shaded pixels are merged
    // ShadeMix's contrast is the palette's.
    MergeShadeIndex(*w.palette, pixel, stored, alpha, MixBeforeContrast(d, w.shade));
  }
}

// The same for a surely visible pixel, whose distance lies below the outer radius.
[[gnu::always_inline]] inline void MergeVisiblePixel(const Walk& w, Pixel8* pixel, uint8_t stored,
                                                     double d) {
  assert(d < w.ramp.outerRadius);
  const uint8_t alpha = RampAlpha<true>(d, w.ramp);
  assert(alpha != 0);
  MergeShaded(w, pixel, stored, alpha, d);
}

// Shades a pixel at distance d >= 0 (so ShadePixel's absolute value changes nothing) and merges
// it when it is visible, in the buffer and not kept by the stored pixel. Returns whether the
// pixel is visible.
template <class O>
[[gnu::always_inline]] inline bool ShadeAndMerge(const Walk& w, const Column& c, int32_t r,
                                                 double d) {
  const uint8_t alpha = RampAlpha(d, w.ramp);  // ShadeAlpha
  if (__builtin_expect(alpha == 0, 0)) {       // where spans end
    return false;
  }
  if (__builtin_expect(InBuffer<O>(c, r), 1)) {
    Pixel8* pixel = PixelAt<O>(w, c, r);
    MergeShaded(w, pixel, pixel->alpha, alpha, d);
  }
  return true;
}

// The host's square root of an end pixel's square, through the ring's memo, which holds what
// the segments that share an end and the mirrored ones ask again.
[[gnu::always_inline]] inline double EndRoot(const Walk& w, double square) {
  return MemoSquareRoot(w.memo->roots, w.sqrt, square);
}

// The nearer end's distance of a pixel whose foot point lies beyond A (toA), before B (toB) or
// both, with those squared distances, through the host's square root.
[[gnu::always_inline]] inline double EndDistance(const Walk& w, bool toA, bool toB, double squareA,
                                                 double squareB) {
  const double distanceA = toA ? std::fabs(EndRoot(w, squareA)) : 0;
  const double distanceB = toB ? std::fabs(EndRoot(w, squareB)) : 0;
  return !toB ? distanceA : !toA ? distanceB : distanceB < distanceA ? distanceB : distanceA;
}

// A pixel past an end between the thresholds, which only its shade decides: rare, so called, and
// handed its column by value so that its callers keep theirs in registers.
template <class O>
[[gnu::noinline]] bool ShadeEndInFull(const Walk& w, Column c, int32_t r, bool toA, bool toB,
                                      double squareA, double squareB) {
  return ShadeAndMerge<O>(w, c, r, EndDistance(w, toA, toB, squareA, squareB));
}

// A pixel past an end, with its squared distances as for EndDistance. Its nearer square, where it
// lies clear of a threshold, settles it without a square root when its alpha can change
// nothing: invisible, or visible and either outside the buffer or fainter than the stored pixel,
// which then keeps it. The margins are far wider than a square root's error. Otherwise it is
// shaded at its nearer end's distance. Returns whether the pixel is visible.
template <class O>
[[gnu::always_inline]] inline bool EndPixel(const Walk& w, const Column& c, int32_t r, bool toA,
                                            bool toB, double squareA, double squareB) {
  const double nearest = !toB ? squareA : !toA ? squareB : squareB < squareA ? squareB : squareA;
  if (__builtin_expect(!(nearest < w.visibleSquare), 0)) {  // a NaN settles nothing
    if (nearest >= w.invisibleSquare) {
      return false;
    }
    return ShadeEndInFull<O>(w, c, r, toA, toB, squareA, squareB);
  }
  if (!InBuffer<O>(c, r)) {
    return true;
  }
  // The stored alpha, read before the host's square root is asked, which leaves the target as
  // it is.
  Pixel8* pixel = PixelAt<O>(w, c, r);
  const uint8_t stored = pixel->alpha;
  if (!KeptBySquare(w, nearest, stored)) {
    MergeVisiblePixel(w, pixel, stored, EndDistance(w, toA, toB, squareA, squareB));
  }
  return true;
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
