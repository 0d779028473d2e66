// The segment walk's driver, written once for the four orientations (walk_orientation.h):
// columns along the major axis M, pass 1 away from B and pass 2 toward and past it, each
// column scanned along the minor axis N as a centre pixel and two spans.
#pragma once

#include <cstdint>
#include <limits>

#include "mathutil/round.h"
#include "render/shading.h"
#include "render/walk_pixel.h"
#include "render/walk_state.h"
#include "render/walk_sure_ranges.h"

namespace walk_engine {

// The outer radius below which a walk asks the host's square root through the ring's memo.
constexpr double kMemoRootsBelow = 40;

// How a band walk's spans go, by how long they are. A thin band's short spans, near the origin,
// test the buffer pixel by pixel; longer ones, and any far from it, work their bounds out first;
// from a middling band on, each column works out its sure ranges and its pixels look their kinds
// up, and a thick band's spans walk them as runs. The outer radii between the modes are where each
// begins to pay.
enum class SpanMode { Short, Bounded, LookedUp, Runs };
constexpr double kBoundedFrom = 3;
constexpr double kLookedUpFrom = 3;
constexpr double kRunsFrom = 12;

// The centre row of a column: RoundDouble(n), quicker where n is modest, as it is in any column
// the clip leaves, and in every column of a walk near the origin (kNearOrigin).
template <bool kNearOrigin = false>
inline int32_t ColumnCentre(double n) {
  return kNearOrigin || std::fabs(n) < 1073741824.0 ? RoundModest(n) : RoundDouble(n);
}

// The band pixel at minor r of column c, offset e from the segment along N (kSide: the sign of
// e, as BandPixel takes it), whose kind its column's sure ranges may tell. Returns whether it
// is visible.
template <class O, int kSide>
[[gnu::always_inline]] inline bool PixelOfKind(const Walk& w, const Column& c, int32_t r, double e,
                                               FootKind kind) {
  if (kind == FootKind::Beside) {
    return ShadeAndMerge<O>(w, c, r, PerpendicularDistance<O>(w, e));
  }
  if (kind == FootKind::PastA) {
    return EndPixel<O>(w, c, r, true, false, ColumnSquare<O, true>(w, c, r), 0);
  }
  if (kind == FootKind::PastB) {
    return EndPixel<O>(w, c, r, false, true, 0, ColumnSquare<O, false>(w, c, r));
  }
  return BandPixel<O, kSide>(w, c, r, PerpendicularDistance<O>(w, e));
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
// change nothing).
struct SpanBounds {
  double lastInRange;
  double lastInBuffer;
};

// The last k of a span that may be visible. Past it, |e| = kSign x centreOffset + k, as a pixel
// works it out, is beyond furthest (where d >= farBound surely; a millionth spared), but for
// roundings of less than |e| x 2^-51. Those move d by less than farBound x 2^-50, far inside
// farBound's margin over the outer radius: no pixel past this k is visible.
template <int kSign>
double LastNearK(const Walk& w, double centreOffset) {
  return w.furthestSpared - kSign * centreOffset;
}

// kNearOrigin: the walk's rows stay far from the int32 limits (WalkGeometry::nearOrigin). A walk
// inside the buffer reaches its far side at no k.
template <class O, int kSign, bool kNearOrigin>
SpanBounds BoundsOf(const Walk& w, const Column& c, int32_t ni, double centreOffset) {
  const double row = ni;
  const double far = LastNearK<kSign>(w, centreOffset);
  const double inBuffer = O::kInside  ? std::numeric_limits<double>::infinity()
                          : kSign > 0 ? static_cast<double>(c.increasingOut) - 1 - row
                                      : row - static_cast<double>(c.decreasingOut);
  if (kNearOrigin) {
    return {far, inBuffer};
  }
  const double inRange = kSign > 0 ? static_cast<double>(std::numeric_limits<int32_t>::max()) - row
                                   : row - static_cast<double>(std::numeric_limits<int32_t>::min());
  return {inRange < far ? inRange : far, inBuffer};
}

// Why a span's pixels stopped: the span ended, a bound or the run's end was reached, or (before
// the column's first hit) a pixel was visible.
enum class RunStop { Ended, AtLimit, Hit };

// The span's next pixels, all of one kind (or each its own, kKind ByColumn), while k stays at
// most limit. Each span pixel goes on while it is visible or the span has not passed its guard.
// A short span (kShort: a thin band's, in a walk near the origin, whose rows never near the
// int32 limits) has only its far bound for a limit and, once its column is hit, tests the buffer
// pixel by pixel rather than work that bound out first. kHit: whether the column is hit
// already; before it is, the first visible pixel stops the pixels, so that the rest go on under
// the hit column's bounds.
// kInBuffer: every pixel lies in the buffer, so that none tests it.
// tail: the kind of the span's last pixel where every pixel of this kind up to it lies past the
// same end (PastA or PastB); Unsure where that is not known.
template <class O, int kSign, FootKind kKind, bool kShort, bool kHit, bool kInBuffer = false>
[[gnu::always_inline]] inline RunStop RunPixels(const Walk& w, const Column& c, double centreOffset,
                                                const ColumnRuns* runs, FootKind tail,
                                                int32_t guard, double limit, int32_t& r,
                                                double& k) {
  for (;;) {
    if (!(k + 1 <= limit)) {
      return RunStop::AtLimit;
    }
    r += kSign;
    k += 1;
    const double e = kSign > 0 ? centreOffset + k : centreOffset - k;
    if (kShort && RestOutside<O, kSign>(c, kHit, r)) {
      return RunStop::Ended;
    }
    const FootKind kind = kKind == FootKind::ByColumn ? KindAt(*runs, e) : kKind;
    if (kInBuffer && !InBuffer<O>(c, r)) {
      __builtin_unreachable();
    }
    if (PixelOfKind<O, kSign>(w, c, r, e, kind)) {
      if (!kHit) {
        return RunStop::Hit;
      }
    } else if ((kSign > 0 ? r >= guard : r <= guard) ||
               RestPastEndUnseen<O, kSign>(w, c, r, kind, tail)) {
      return RunStop::Ended;
    }
  }
}

// The span's next pixels while k stays at most end, within the span's bounds: the int32 range,
// the far bound (no pixel is nearer an endpoint than the segment's line) and, once the column is
// hit, the buffer. lastKind: for kKind ByColumn, the kind of the span's furthest offset. Returns
// whether the span ended.
template <class O, int kSign, FootKind kKind, bool kShort>
[[gnu::always_inline]] inline bool SpanRun(const Walk& w, const Column& c, double centreOffset,
                                           const ColumnRuns* runs, int32_t guard, SpanBounds bounds,
                                           double end, SpanState& state,
                                           FootKind lastKind = FootKind::Unsure) {
  // Held in locals while the run lasts, so that they stay in registers.
  int32_t r = state.r;
  double k = state.k;
  double unhitLimit = end;
  double hitLimit = end;
  if (!kShort) {
    unhitLimit = end < bounds.lastInRange ? end : bounds.lastInRange;
    // Inside the buffer its far side is at no k; unhitLimit is never a NaN (lastInRange is not).
    hitLimit = O::kInside || !(bounds.lastInBuffer < unhitLimit) ? unhitLimit : bounds.lastInBuffer;
  }
  // A run of one kind that reaches the span's bound holds the span's last pixel.
  const FootKind tail = kKind == FootKind::ByColumn              ? lastKind
                        : !kShort && !(end < bounds.lastInRange) ? kKind
                                                                 : FootKind::Unsure;
  if (!state.hit) {
    const RunStop stop = RunPixels<O, kSign, kKind, kShort, false>(w, c, centreOffset, runs, tail,
                                                                   guard, unhitLimit, r, k);
    if (stop != RunStop::Hit) {
      state = {r, k, false};
      return stop == RunStop::Ended || k + 1 <= end;  // at a bound, not the run's end: ended
    }
  }
  // Once the column is hit its span stops at the buffer's far side (its bound, or RestOutside),
  // and a span that starts in the buffer only moves toward that side. A short span's few pixels
  // test it rather than pay for the choice.
  const bool inBuffer =
      !kShort && (O::kInside || (!c.outside && (kSign > 0 ? r >= -1 : r <= w.minorExtent)));
  const RunStop stop = inBuffer ? RunPixels<O, kSign, kKind, kShort, true, true>(
                                      w, c, centreOffset, runs, tail, guard, hitLimit, r, k)
                                : RunPixels<O, kSign, kKind, kShort, true>(
                                      w, c, centreOffset, runs, tail, guard, hitLimit, r, k);
  state = {r, k, true};
  return stop == RunStop::Ended || k + 1 <= end;
}

// One span of a band-mode column, from the centre row ni (offset centreOffset from the segment)
// in direction kSign along N. Pixels inside the column's sure ranges (runs, when not null) skip
// the endpoint tests: a planned span walks them as runs, the others look each pixel's kind up.
// Returns whether the column is hit.
template <class O, int kSign, SpanMode kMode>
[[gnu::always_inline]] inline bool BandSpan(const Walk& w, const Column& c, int32_t ni,
                                            double centreOffset, const ColumnRuns* runs,
                                            bool beside, bool hit) {
  const int32_t guard = kSign > 0 ? w.g.increasingGuardRow : w.g.decreasingGuardRow;
  constexpr double kNowhere = std::numeric_limits<double>::infinity();
  SpanState s{ni, 0, hit};
  if (kMode == SpanMode::Short) {  // a thin band's columns are never planned
    const double far = LastNearK<kSign>(w, centreOffset);
    if (beside) {
      SpanRun<O, kSign, FootKind::Beside, true>(w, c, centreOffset, runs, guard, {}, far, s);
    } else {
      SpanRun<O, kSign, FootKind::Unsure, true>(w, c, centreOffset, runs, guard, {}, far, s);
    }
    return s.hit;
  }
  const SpanBounds bounds = BoundsOf<O, kSign, kMode != SpanMode::Bounded>(w, c, ni, centreOffset);
  if (runs == nullptr) {
    SpanRun<O, kSign, FootKind::Unsure, false>(w, c, centreOffset, runs, guard, bounds, kNowhere,
                                               s);
    return s.hit;
  }
  // A span whose pixels all lie in one sure range needs no lookup and no plan: its nearest and
  // furthest e (as its pixels work them out; e moves monotonically with k) lie in that range.
  const double nearest = kSign > 0 ? centreOffset + 1 : centreOffset - 1;
  const double furthest =
      kSign > 0 ? centreOffset + bounds.lastInRange : centreOffset - bounds.lastInRange;
  switch (kSign > 0 ? KindOfAll(*runs, nearest, furthest) : KindOfAll(*runs, furthest, nearest)) {
    case FootKind::Beside:
      SpanRun<O, kSign, FootKind::Beside, false>(w, c, centreOffset, runs, guard, bounds, kNowhere,
                                                 s);
      return s.hit;
    case FootKind::PastA:
      SpanRun<O, kSign, FootKind::PastA, false>(w, c, centreOffset, runs, guard, bounds, kNowhere,
                                                s);
      return s.hit;
    case FootKind::PastB:
      SpanRun<O, kSign, FootKind::PastB, false>(w, c, centreOffset, runs, guard, bounds, kNowhere,
                                                s);
      return s.hit;
    default:
      break;
  }
  if (kMode == SpanMode::LookedUp) {
    SpanRun<O, kSign, FootKind::ByColumn, false>(w, c, centreOffset, runs, guard, bounds, kNowhere,
                                                 s, KindAt(*runs, furthest));
    return s.hit;
  }
  const SpanPlan plan = PlanSpan<kSign>(w.sure, *runs, centreOffset);
  for (int32_t run = 0;; ++run) {
    const double end = plan.end[run];
    if (!(s.k + 1 <= end)) {
      continue;  // an empty run (the last one never is)
    }
    bool ended;
    switch (plan.kind[run]) {
      case FootKind::Beside:
        ended = SpanRun<O, kSign, FootKind::Beside, false>(w, c, centreOffset, runs, guard, bounds,
                                                           end, s);
        break;
      case FootKind::PastA:
        ended = SpanRun<O, kSign, FootKind::PastA, false>(w, c, centreOffset, runs, guard, bounds,
                                                          end, s);
        break;
      case FootKind::PastB:
        ended = SpanRun<O, kSign, FootKind::PastB, false>(w, c, centreOffset, runs, guard, bounds,
                                                          end, s);
        break;
      default:
        ended = SpanRun<O, kSign, FootKind::Unsure, false>(w, c, centreOffset, runs, guard, bounds,
                                                           end, s);
        break;
    }
    if (ended || end == kNowhere) {
      return s.hit;
    }
  }
}

// One band-mode column: the centre pixel, then the span toward larger N, then toward smaller
// N, as kMode says. Returns whether any visited pixel was visible.
template <class O, SpanMode kMode>
[[gnu::always_inline]] inline bool BandColumn(const Walk& w, int32_t m, double n) {
  // Only bounded spans walk far from the origin, where every column is in reach; a thin band's
  // walk, whose columns do least, tests the reach in one step.
  const bool outOfReach =
      kMode != SpanMode::Short
          ? m < w.g.firstInReach || m > w.g.lastInReach
          : static_cast<uint32_t>(m) - static_cast<uint32_t>(w.g.firstInReach) >=
                w.g.columnsInReach;
  if (outOfReach) {
    return false;  // no pixel of the column is visible
  }
  // Only planned columns' pixels can be known to lie past an end, which reads the end squares.
  constexpr bool kPlans = kMode == SpanMode::LookedUp || kMode == SpanMode::Runs;
  const Column c = ColumnAt<O, kPlans>(w, m);
  const int32_t ni = ColumnCentre<kMode != SpanMode::Bounded>(n);
  const double centreOffset = ni - n;
  // A thin band's column lies beside the segment as a whole, but near its ends.
  const bool beside = kMode == SpanMode::Short && WholeColumnBeside<O>(w.sure, m, n);
  ColumnRuns runs;
  FootKind centre = beside ? FootKind::Beside : FootKind::Unsure;
  if (kPlans) {  // the walk plans only where its sure slopes are usable
    PlanColumn<O>(w, w.sure, m, n, runs);
    centre = KindAt(runs, centreOffset);
  }
  bool hit = centreOffset > 0 ? PixelOfKind<O, +1>(w, c, ni, centreOffset, centre)
                              : PixelOfKind<O, -1>(w, c, ni, centreOffset, centre);
  hit = BandSpan<O, +1, kMode>(w, c, ni, centreOffset, kPlans ? &runs : nullptr, beside, hit);
  return BandSpan<O, -1, kMode>(w, c, ni, centreOffset, kPlans ? &runs : nullptr, beside, hit);
}

// What a draft walk merges: every pixel is shaded at distance 0.
struct DraftRun {
  int32_t half;  // rows reach from the centre - (half - 1) to the centre + half
  PixelShade shade;
};

// One draft-mode column. Returns whether it is inside (and so hit).
template <class O>
bool DraftColumn(const Walk& w, const DraftRun& run, int32_t m, double n) {
  const double major = m;
  const bool inside = O::kPass2Step < 0 ? major >= w.g.draftEnd - 0.5 : major <= w.g.draftEnd + 0.5;
  if (!inside) {
    return false;
  }
  const Column c = ColumnAt<O, false>(w, m);
  if (run.shade.alpha == 0 || c.outside) {
    return true;
  }
  const int32_t ni = ColumnCentre(n);
  const int32_t h = run.half;
  int64_t first = h > 0 ? static_cast<int64_t>(ni) - (h - 1) : ni;
  int64_t last = h > 0 ? static_cast<int64_t>(ni) + h : ni;
  // Every row is shaded alike and rows outside the buffer are not written, so the run is cut
  // to the buffer, which also keeps the row numbers in range.
  if (first < 0) {
    first = 0;
  }
  if (last > static_cast<int64_t>(w.minorExtent) - 1) {
    last = static_cast<int64_t>(w.minorExtent) - 1;
  }
  for (int32_t r = static_cast<int32_t>(first); r <= last; ++r) {
    Pixel8* pixel = PixelAt<O>(w, c, r);
    const uint8_t stored = pixel->alpha;
    if (!StoredKeeps(stored, run.shade.alpha)) {
      MergeFromPalette(*w.palette, pixel, stored, run.shade.alpha, run.shade.mix);
    }
  }
  return true;
}

// One column on in the direction kStep, N moving with it. False at the int32 limit, where the
// pass ends as if the column had no hit; a walk near the origin (kNearOrigin) never nears it.
template <int32_t kStep, bool kNearOrigin = false>
bool StepColumn(int32_t& m, double& n, double slope) {
  if (kStep > 0) {
    if (!kNearOrigin && m == std::numeric_limits<int32_t>::max()) {
      return false;
    }
    ++m;
    n = n + slope;
  } else {
    if (!kNearOrigin && m == std::numeric_limits<int32_t>::min()) {
      return false;
    }
    --m;
    n = n - slope;
  }
  return true;
}

// How a pass visits its columns.
enum class ColumnMode { Draft, Band };

// Visits columns from (m, n) in the direction kStep, up to and including the first one without
// a hit, polling CheckAbort after each. Returns 0 or the first non-zero answer. run is null in
// band mode.
template <class O, int32_t kStep, ColumnMode kMode, SpanMode kSpans = SpanMode::Short>
int32_t WalkPass(const Walk& w, const DraftRun* run, int32_t m, double n) {
  for (;;) {
    const bool hit =
        kMode == ColumnMode::Draft ? DraftColumn<O>(w, *run, m, n) : BandColumn<O, kSpans>(w, m, n);
    // Only bounded spans walk far from the origin.
    constexpr bool kNearOrigin = kMode == ColumnMode::Band && kSpans != SpanMode::Bounded;
    const bool goesOn = hit && StepColumn<kStep, kNearOrigin>(m, n, w.g.slope);
    const int32_t aborted = w.checkAbort(w.ref);
    if (aborted != 0) {
      return aborted;
    }
    if (!goesOn) {
      return 0;
    }
  }
}

// Band mode: pass 1 from the start column, then pass 2 from the column before it.
template <class O, SpanMode kSpans>
int32_t BandWalk(const Walk& w, int32_t c0, double n0) {
  const int32_t aborted = WalkPass<O, O::kPass1Step, ColumnMode::Band, kSpans>(w, nullptr, c0, n0);
  if (aborted != 0) {
    return aborted;
  }
  int32_t m = c0;
  double n = n0;
  if (!StepColumn<O::kPass2Step>(m, n, w.g.slope)) {
    return 0;
  }
  return WalkPass<O, O::kPass2Step, ColumnMode::Band, kSpans>(w, nullptr, m, n);
}

// BandWalk, as a walk inside the buffer where it is one (a walk near the origin).
template <class O, SpanMode kSpans>
int32_t BandWalkWithin(const Walk& w, int32_t c0, double n0) {
  return WalkInsideBuffer<O>(w) ? BandWalk<InsideWalk<O>, kSpans>(w, c0, n0)
                                : BandWalk<O, kSpans>(w, c0, n0);
}

// Sets the segment's part of the ring's walk record w and walks it.
template <class O>
int32_t WalkOriented(Walk& w, const uint8_t* table, const OrientedSegment& segment) {
  if (!w.drawable) {
    return 0;  // no shape to draw without a positive, finite pixel aspect
  }
  const WalkProfile& profile = *w.profile;
  MakeWalkGeometry<O>(w.g, w.sqrt, segment, profile);
  w.furthestSpared = FurthestOffset(w.farBound, PerpendicularScale<O>(w.g, w.aspect)) + 1e-6;
  w.a = _mm_set_pd(w.g.ay, w.g.ax);
  w.b = _mm_set_pd(w.g.by, w.g.bx);
  w.uyux = _mm_set_pd(w.g.ux, w.g.uy);
  // Only a thin band's short spans test their columns as a whole.
  MakeSureSlopes<O>(w.sure, w.g, w.aspect, w.invAspect, w.farBound,
                    profile.shade.outerRadius < kBoundedFrom);
  w.majorExtent = O::kMajorIsX ? w.width : w.height;
  w.minorExtent = O::kMajorIsX ? w.height : w.width;
  w.palette = &TablePalette(w.memo->palette, table);

  const double outer = profile.shade.outerRadius;
  const int32_t c0 = w.g.startColumn;
  const double n0 = w.g.startRow;
  if (profile.quality == 1) {
    // Only the bounded spans test the int32 limits, which a walk near the origin never nears.
    if (outer < kBoundedFrom && w.g.nearOrigin) {
      return BandWalkWithin<O, SpanMode::Short>(w, c0, n0);
    }
    if (outer < kLookedUpFrom || !w.sure.usable) {
      return BandWalk<O, SpanMode::Bounded>(w, c0, n0);
    }
    return outer < kRunsFrom ? BandWalkWithin<O, SpanMode::LookedUp>(w, c0, n0)
                             : BandWalkWithin<O, SpanMode::Runs>(w, c0, n0);
  }
  // Draft mode, also for any quality but 1: pass 2 alone, which ends half a pixel past B.
  const DraftRun run{profile.draftHalf, profile.draftShade};
  return WalkPass<O, O::kPass2Step, ColumnMode::Draft>(w, &run, c0, n0);
}

}  // namespace walk_engine
