// The segment walk's driver, written once for the four orientations (walk_orientation.h):
// columns along the major axis M, pass 1 away from B and pass 2 toward and past it, each
// column scanned along the minor axis N as a centre pixel and two spans.
#pragma once

#include <cstdint>
#include <limits>

#include "mathutil/round.h"
#include "render/shading.h"
#include "render/walk_runs.h"
#include "render/walk_span.h"
#include "render/walk_state.h"
#include "render/walk_sure_ranges.h"

namespace walk_engine {

// The outer radius from which a walk looks at the stored alphas of its visible pixels in pieces
// before it shades them (MergeVisibleInPieces): where most of them are kept.
constexpr double kPiecesFrom = 500;

// How a band walk's spans go, by how long they are, one pass body for each mode: a thin band's
// short spans (near the origin) are bounded by the far bound alone; a walk far from the origin,
// or whose sure slopes are not usable, works its bounds out in full (Bounded); from a middling
// band on each column works out its sure ranges and its pixels look their kinds up (LookedUp),
// and a thick band's spans take their sure runs in bulk (Runs, walk_runs.h). The outer radii
// between the modes are where each begins to pay, measured (bench/README.md).
enum class SpanMode { Short, Bounded, LookedUp, Runs };
constexpr double kBoundedFrom = 3;
constexpr double kLookedUpFrom = 3;
constexpr double kRunsFrom = 40;

// The centre row of a column: RoundDouble(n), quicker where n is modest, as it is in any column
// the clip leaves, and in every column of a walk near the origin (kNearOrigin).
template <bool kNearOrigin = false>
inline int32_t ColumnCentre(double n) {
  return kNearOrigin || std::fabs(n) < 0x1p30 ? RoundModest(n) : RoundDouble(n);
}

// A run of one sure kind: a middling band's few pixels one by one in the pass's body, a thick
// band's in bulk.
template <class O, FootKind kKind, SpanMode kMode>
[[gnu::always_inline]] inline bool SureRun(const Walk& w, const Column& c, const Span& s,
                                           SpanBounds bounds, double end, SpanState& state) {
  if (kMode == SpanMode::Runs) {
    return BulkRun<O, kKind>(w, c, s, bounds, end, state);
  }
  return SpanRun<O, kKind, true>(w, c, s, bounds, end, state);
}

// One span of a band-mode column, from the centre row ni (offset centreOffset from the segment)
// in direction sign along N. Pixels inside the column's sure ranges (runs, when not null) skip
// the endpoint tests: a planned span walks them as runs, the others look each pixel's kind up.
// Returns whether the column is hit.
template <class O, SpanMode kMode>
[[gnu::always_inline]] inline bool BandSpan(const Walk& w, const Column& c, int32_t sign,
                                            int32_t ni, double centreOffset, const ColumnRuns* runs,
                                            bool beside, bool hit) {
  constexpr double kNowhere = std::numeric_limits<double>::infinity();
  Span s;
  s.sign = sign;
  s.step = sign;
  s.centre = ni;
  s.centreOffset = centreOffset;
  s.flips = FootFlips<O>(sign);
  const double row = ni;
  s.guardK = sign > 0 ? static_cast<double>(w.g.increasingGuardRow) - row
                      : row - static_cast<double>(w.g.decreasingGuardRow);
  s.runs = runs;
  SpanState state{ni, 0, hit};
  // A thin or middling band's span of a few pixels goes on past the buffer's far side as the
  // rules have it (which writes nothing there) rather than work that side out: its far bound
  // alone bounds it.
  const double far = LastNearK(w, s);
  const SpanBounds bounds = kMode == SpanMode::Short || kMode == SpanMode::LookedUp
                                ? SpanBounds{far, far}
                                : BoundsOf<kMode != SpanMode::Bounded>(w, c, s, ni);
  if (kMode == SpanMode::Short) {  // a thin band's columns are never planned
    if (beside) {
      SpanRun<O, FootKind::Beside, true>(w, c, s, bounds, kNowhere, state);
    } else {
      SpanRun<O, FootKind::Unsure, true>(w, c, s, bounds, kNowhere, state);
    }
    return state.hit;
  }
  if (runs == nullptr) {
    SpanRun<O, FootKind::Unsure>(w, c, s, bounds, kNowhere, state);
    return state.hit;
  }
  // A span whose pixels all lie in one sure range needs no lookup and no plan: its nearest and
  // furthest e (as its pixels work them out; e moves monotonically with k) lie in that range.
  const double nearest = centreOffset + s.step;
  const double furthest = centreOffset + s.step * bounds.lastInRange;
  switch (sign > 0 ? KindOfAll(*runs, nearest, furthest) : KindOfAll(*runs, furthest, nearest)) {
    case FootKind::Beside:
      SureRun<O, FootKind::Beside, kMode>(w, c, s, bounds, kNowhere, state);
      return state.hit;
    case FootKind::PastA:
      SureRun<O, FootKind::PastA, kMode>(w, c, s, bounds, kNowhere, state);
      return state.hit;
    case FootKind::PastB:
      SureRun<O, FootKind::PastB, kMode>(w, c, s, bounds, kNowhere, state);
      return state.hit;
    default:
      break;
  }
  if (kMode == SpanMode::LookedUp) {
    SpanRun<O, FootKind::ByColumn, true>(w, c, s, bounds, kNowhere, state, KindAt(*runs, furthest));
    return state.hit;
  }
  const SpanPlan plan = PlanSpan(w.sure, *runs, sign, centreOffset);
  for (int32_t run = 0;; ++run) {
    const double end = plan.end[run];
    if (!(state.k + 1 <= end)) {
      continue;  // an empty run (the last one never is)
    }
    bool ended;
    switch (plan.kind[run]) {
      case FootKind::Beside:
        ended = BulkRun<O, FootKind::Beside>(w, c, s, bounds, end, state);
        break;
      case FootKind::PastA:
        ended = BulkRun<O, FootKind::PastA>(w, c, s, bounds, end, state);
        break;
      case FootKind::PastB:
        ended = BulkRun<O, FootKind::PastB>(w, c, s, bounds, end, state);
        break;
      default:
        ended = SpanRun<O, FootKind::Unsure>(w, c, s, bounds, end, state);
        break;
    }
    if (ended || end == kNowhere) {
      return state.hit;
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
  const __m128d centreFlips = FootFlips<O>(centreOffset > 0 ? +1 : -1);
  bool hit = PixelOfKind<O>(w, c, ni, centreOffset, centre, centreFlips);
  // A thin band's two spans each a body of their own, where a pixel's few steps pay for it; the
  // others share one.
  if (kMode == SpanMode::Short) {
    hit = BandSpan<O, kMode>(w, c, +1, ni, centreOffset, nullptr, beside, hit);
    return BandSpan<O, kMode>(w, c, -1, ni, centreOffset, nullptr, beside, hit);
  }
#pragma GCC unroll 1
  for (int32_t sign = +1; sign >= -1; sign -= 2) {
    hit = BandSpan<O, kMode>(w, c, sign, ni, centreOffset, kPlans ? &runs : nullptr, beside, hit);
  }
  return hit;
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
  // The draft column test: a column is inside while it is at most half a pixel past B.
  const bool inside = O::kPass2Step < 0 ? major >= w.g.draftEnd - 0.5 : major <= w.g.draftEnd + 0.5;
  if (!inside) {
    return false;
  }
  const Column c = ColumnAt<O, false>(w, m);
  if (run.shade.alpha == 0 || c.outside) {
    return true;
  }
  const int32_t ni = ColumnCentre(n);
  // The draft rows: from the centre - (h - 1) to the centre + h, the centre alone for h <= 0.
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

// Visits columns from (m, n) in the direction step (+1 or -1), N moving by slope a column, up to
// and including the first one that visit says is not hit, polling CheckAbort after each. Returns
// 0 or the first non-zero answer. A pass ends as if its column had no hit at the int32 limit,
// which a walk near the origin (kNearOrigin) never nears.
template <bool kNearOrigin, class VisitColumn>
[[gnu::always_inline]] inline int32_t WalkColumns(const Walk& w, int32_t step, int32_t m, double n,
                                                  VisitColumn visit) {
  const double stepSlope = step > 0 ? w.g.slope : -w.g.slope;  // n - slope is n + (-slope)
  const int32_t last =
      step > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
  for (;;) {
    const bool goesOn = visit(m, n) && (kNearOrigin || m != last);
    if (goesOn) {
      m += step;
      n = n + stepSlope;
    }
    const int32_t aborted = w.checkAbort(w.ref);
    if (aborted != 0) {
      return aborted;
    }
    if (!goesOn) {
      return 0;
    }
  }
}

// One band-mode pass.
template <class O, SpanMode kSpans>
[[gnu::noinline]] int32_t BandPass(const Walk& w, int32_t step, int32_t m, double n) {
  // Only bounded spans walk far from the origin.
  return WalkColumns<kSpans != SpanMode::Bounded>(
      w, step, m, n, [&w](int32_t cm, double cn) { return BandColumn<O, kSpans>(w, cm, cn); });
}

// The pass order: band mode walks pass 1 from the start column away from B, then pass 2 from
// the column before it toward and past B; each pass up to and including its first column
// without a hit (a column is hit when any pixel it visits is visible, in the buffer or not).
template <class O>
int32_t BandWalk(const Walk& w, SpanMode spans, int32_t c0, double n0) {
  const auto pass = spans == SpanMode::Short      ? BandPass<O, SpanMode::Short>
                    : spans == SpanMode::Bounded  ? BandPass<O, SpanMode::Bounded>
                    : spans == SpanMode::LookedUp ? BandPass<O, SpanMode::LookedUp>
                                                  : BandPass<O, SpanMode::Runs>;
  const int32_t aborted = pass(w, O::kPass1Step, c0, n0);
  if (aborted != 0) {
    return aborted;
  }
  // Pass 2 starts a column on toward B, unless that lies past the int32 limit.
  if (c0 == (O::kPass2Step > 0 ? std::numeric_limits<int32_t>::max()
                               : std::numeric_limits<int32_t>::min())) {
    return 0;
  }
  const double n = O::kPass2Step > 0 ? n0 + w.g.slope : n0 - w.g.slope;
  return pass(w, O::kPass2Step, c0 + O::kPass2Step, n);
}

// Draft mode: pass 2 alone, which ends half a pixel past B.
template <class O>
[[gnu::noinline]] int32_t DraftWalk(const Walk& w, const DraftRun& run, int32_t c0, double n0) {
  return WalkColumns<false>(w, O::kPass2Step, c0, n0, [&w, &run](int32_t m, double n) {
    return DraftColumn<O>(w, run, m, n);
  });
}

// Sets the segment's part of the ring's walk record w and walks it.
template <class O>
int32_t WalkOriented(Walk& w, const uint8_t* table, const OrientedSegment& segment) {
  if (!w.drawable) {
    return 0;  // no shape to draw without a positive, finite pixel aspect
  }
  MakeWalkGeometry<O>(w.g, w.sqrt, segment, w.band);
  w.furthestSpared =
      FurthestOffset(w.band.farBound, PerpendicularScale<O>(w.g, w.band.aspect)) + 1e-6;
  w.a = _mm_set_pd(w.g.ay, w.g.ax);
  w.b = _mm_set_pd(w.g.by, w.g.bx);
  w.uyux = _mm_set_pd(w.g.ux, w.g.uy);
  // Only a thin band's short spans test their columns as a whole.
  MakeSureSlopes<O>(w.sure, w.g, w.band.aspect, w.band.invAspect, w.band.farBound,
                    w.shade.outerRadius < kBoundedFrom);
  w.majorExtent = O::kMajorIsX ? w.width : w.height;
  w.minorExtent = O::kMajorIsX ? w.height : w.width;
  w.palette = &TablePalette(w.memo->palette, table);

  const double outer = w.shade.outerRadius;
  const int32_t c0 = w.g.startColumn;
  const double n0 = w.g.startRow;
  if (w.quality == 1) {
    // Only the bounded spans test the int32 limits, which a walk near the origin never nears.
    const SpanMode spans = outer < kBoundedFrom && w.g.nearOrigin    ? SpanMode::Short
                           : outer < kLookedUpFrom || !w.sure.usable ? SpanMode::Bounded
                           : outer < kRunsFrom                       ? SpanMode::LookedUp
                                                                     : SpanMode::Runs;
    return BandWalk<O>(w, spans, c0, n0);
  }
  // Draft mode, also for any quality but 1.
  return DraftWalk<O>(w, {w.draftHalf, w.draftShade}, c0, n0);
}

}  // namespace walk_engine
