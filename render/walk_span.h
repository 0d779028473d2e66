// One span of a band-mode column: the pixels from its centre row along N in one direction, each
// visited while it is visible or short of the span's guard, pixel by pixel.
#pragma once

#include <emmintrin.h>

#include <cassert>
#include <cstdint>
#include <limits>

#include "render/walk_culling.h"
#include "render/walk_distance.h"
#include "render/walk_pixel.h"
#include "render/walk_state.h"
#include "render/walk_sure_ranges.h"

namespace walk_engine {

// The band pixel at minor r of column c, offset e from the segment along N (flips: FootFlips of
// the sign of e), whose kind its column's sure ranges may tell. Returns whether it is visible.
template <class O>
[[gnu::always_inline]] inline bool PixelOfKind(const Walk& w, const Column& c, int32_t r, double e,
                                               FootKind kind, __m128d flips) {
  if (kind == FootKind::Beside) {
    return ShadeAndMerge<O>(w, c, r, PerpendicularDistance<O>(w, e));
  }
  if (kind == FootKind::PastA) {
    return EndPixel<O>(w, c, r, true, false, ColumnSquare<O, true>(w, c, r), 0);
  }
  if (kind == FootKind::PastB) {
    return EndPixel<O>(w, c, r, false, true, 0, ColumnSquare<O, false>(w, c, r));
  }
  return BandPixel<O>(w, c, r, PerpendicularDistance<O>(w, e), flips);
}

// What one span of a column fixes for its pixels.
struct Span {
  int32_t sign;    // the direction along N: +1 toward larger N, -1 toward smaller
  double step;     // the same as a double: the pixel k rows on has offset centreOffset + step x k
  int32_t centre;  // the centre row ni
  double centreOffset;  // the centre row's offset from the segment
  __m128d flips;        // FootFlips of the span's side of the segment, which is its direction's
  // From this k on the span's row is at or past its guard, where an invisible pixel ends it
  // (k >= guard - centre row toward larger N, k >= centre row - guard toward smaller).
  double guardK;
  const ColumnRuns* runs;  // the column's sure ranges, or null
};

// The span rule: a span goes on through invisible pixels until its row is at or past its guard;
// from there its first invisible pixel ends it. Whether pixel k is at or past the guard.
inline bool PastGuard(const Span& s, double k) {
  return k >= s.guardK;
}

// Where a span has got to: its last pixel's minor r and k, and whether the column is hit so far.
struct SpanState {
  int32_t r;
  double k;
  bool hit;
};

// What bounds a span's k, whatever its runs: the last k before r would pass the int32 limit or
// the perpendicular distance surely reach the far bound (from there on no pixel is visible), and
// the last k whose row lies in the buffer (from there on, once the column is hit, the rest can
// change nothing: no pixel of it is written and the hit is already counted).
struct SpanBounds {
  double lastInRange;
  double lastInBuffer;
};

// The last k of a span that may be visible. Past it, |e| = step x centreOffset + k, as a pixel
// works it out, is beyond furthest (where d >= farBound surely; a millionth spared), but for
// roundings of less than |e| x 2^-51. Those move d by less than farBound x 2^-50, far inside
// farBound's margin over the outer radius: no pixel past this k is visible.
inline double LastNearK(const Walk& w, const Span& s) {
  return w.furthestSpared - s.step * s.centreOffset;
}

// kNearOrigin: the walk's rows stay far from the int32 limits (WalkGeometry::nearOrigin).
template <bool kNearOrigin>
SpanBounds BoundsOf(const Walk& w, const Column& c, const Span& s, int32_t ni) {
  const double row = ni;
  const double far = LastNearK(w, s);
  const double inBuffer = s.sign > 0 ? static_cast<double>(c.increasingOut) - 1 - row
                                     : row - static_cast<double>(c.decreasingOut);
  if (kNearOrigin) {
    return {far, inBuffer};
  }
  const double inRange = s.sign > 0
                             ? static_cast<double>(std::numeric_limits<int32_t>::max()) - row
                             : row - static_cast<double>(std::numeric_limits<int32_t>::min());
  return {inRange < far ? inRange : far, inBuffer};
}

// Why a span's pixels stopped: the span ended, or a bound or the run's end was reached.
enum class RunStop { Ended, AtLimit };

// The span's next pixels, all of one kind (or each its own, kKind ByColumn), while k stays at
// most unhitLimit, or hitLimit once the column is hit. Each span pixel goes on while it is
// visible or the span has not passed its guard. tail: the kind of the span's last pixel where
// every pixel of this kind up to it lies past the same end (PastA or PastB); Unsure where that
// is not known. kOneLimit: the two limits are one (a span bounded by its far bound alone), so that
// the hit moves none. The per-pixel loop.
template <class O, FootKind kKind, bool kOneLimit = false>
[[gnu::always_inline]] inline RunStop RunPixelsInline(const Walk& w, const Column& c, const Span& s,
                                                      FootKind tail, double unhitLimit,
                                                      double hitLimit, SpanState& state) {
  assert(!kOneLimit || unhitLimit == hitLimit);
  // Held in locals while the run lasts, so that they stay in registers.
  int32_t r = state.r;
  double k = state.k;
  bool hit = state.hit;
  double limit = kOneLimit || !hit ? unhitLimit : hitLimit;
  RunStop stop = RunStop::AtLimit;
  while (k + 1 <= limit) {
    r += s.sign;
    k += 1;
    const double e = s.centreOffset + s.step * k;  // centreOffset - k toward smaller N, exactly
    const FootKind kind = kKind == FootKind::ByColumn ? KindAt(*s.runs, e) : kKind;
    if (PixelOfKind<O>(w, c, r, e, kind, s.flips)) {
      if (kOneLimit) {
        hit = true;
      } else if (!hit) {
        hit = true;
        limit = hitLimit;
      }
    } else if (PastGuard(s, k) || RestPastEndUnseen<O>(w, c, r, s.step, kind, tail)) {
      stop = RunStop::Ended;
      break;
    }
  }
  state = {r, k, hit};
  return stop;
}

// The same, one body for each orientation and kind, for the spans of walks far from the origin
// and a thick band's unsure runs, which are rare enough or long enough to pay for the call.
template <class O, FootKind kKind>
[[gnu::noinline]] RunStop RunPixelsCalled(const Walk& w, const Column& c, const Span& s,
                                          FootKind tail, double unhitLimit, double hitLimit,
                                          SpanState& state) {
  return RunPixelsInline<O, kKind>(w, c, s, tail, unhitLimit, hitLimit, state);
}

// The span's next pixels while k stays at most end, within the span's bounds: the int32 range,
// the far bound (no pixel is nearer an endpoint than the segment's line) and, once the column is
// hit, the buffer. lastKind: for kKind ByColumn, the kind of the span's furthest offset. Returns
// whether the span ended.
// kInline: the pixels' loop in the caller's body, for a thin or middling band's few pixels a
// span, which are bounded by the far bound alone (bounds' two limits one) and run to the span's
// end (end infinite).
template <class O, FootKind kKind, bool kInline = false>
[[gnu::always_inline]] inline bool SpanRun(const Walk& w, const Column& c, const Span& s,
                                           SpanBounds bounds, double end, SpanState& state,
                                           FootKind lastKind = FootKind::Unsure) {
  if (kInline) {  // the whole span, to its far bound
    assert(!(end < std::numeric_limits<double>::infinity()));
    assert(bounds.lastInRange == bounds.lastInBuffer);
    const FootKind tail = kKind == FootKind::ByColumn ? lastKind : kKind;
    RunPixelsInline<O, kKind, true>(w, c, s, tail, bounds.lastInRange, bounds.lastInRange, state);
    return true;
  }
  const double unhitLimit = end < bounds.lastInRange ? end : bounds.lastInRange;
  // unhitLimit is never a NaN (lastInRange is not).
  const double hitLimit = !(bounds.lastInBuffer < unhitLimit) ? unhitLimit : bounds.lastInBuffer;
  // A run of one kind that reaches the span's bound holds the span's last pixel.
  const FootKind tail = kKind == FootKind::ByColumn   ? lastKind
                        : !(end < bounds.lastInRange) ? kKind
                                                      : FootKind::Unsure;
  const RunStop stop = RunPixelsCalled<O, kKind>(w, c, s, tail, unhitLimit, hitLimit, state);
  return stop == RunStop::Ended || state.k + 1 <= end;  // at a bound, not the run's end: ended
}

}  // namespace walk_engine
