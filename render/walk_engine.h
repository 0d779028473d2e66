// The segment walk, written once: the four orientations are compile-time tables
// (walk_orientation.h), and Shading, a compile-time policy, says how a band pixel's distance
// becomes a merged pixel. walk.cpp instantiates it for the module.
//
// A Shading policy has
//   static bool Visit(const Walk& w, int32_t px, int32_t py, double distance);
// which shades a band pixel at that distance (>= 0), merges it when it is visible and lies in
// the buffer, and returns whether it is visible.
//
// A span ends early where the rest of it can change no byte and no column hit (past a
// perpendicular distance beyond every visible pixel, or outside the buffer once its column is
// hit), and a pixel past an end is settled from its squared distance where its alpha can change
// nothing. The pixels skipped or settled are not shaded and ask the host for no square root.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "host/records.h"
#include "mathutil/round.h"
#include "render/shading.h"
#include "render/walk.h"
#include "render/walk_orientation.h"

namespace walk_engine {

// An endpoint test's tolerance: a foot point this close to an end still lies beside the segment.
constexpr double kEndTolerance = -1e-9;

// The relative and absolute margin by which a distance must clear a shading threshold before
// the walk decides a pixel without shading it.
constexpr double kSettleMargin = 1e-6;

// What one walk holds fixed. Lengths are aspect-corrected (x differences times aspect).
struct Walk {
  const HostInData* in;
  MathFn sqrt;
  double ax, ay, bx, by;  // A and B, pixel coordinates
  double aspect;
  double invAspect;
  double ux, uy;           // |unit direction|, aspect-corrected
  double slope;            // N per unit of M
  double increasingGuard;  // the span toward larger N passes invisible pixels below it
  double decreasingGuard;  // the span toward smaller N passes invisible pixels above it
  double farBound;         // a perpendicular distance past which no pixel of a span is visible
  double visibleSquare;    // a squared distance below which a pixel is visible
  double invisibleSquare;  // and at or beyond which it is invisible
  double keepBase;         // keepBase - s x keepStep: the distance past which alpha + 1/2 < s
  double keepStep;
  double draftEnd;        // B's M, which draft columns may pass by half a pixel
  int32_t draftHalf;      // draft rows reach from the centre - (h - 1) to the centre + h
  PixelShade draftShade;  // every draft pixel is shaded at distance 0
  RingProfile profile;
  uint8_t* data;
  int32_t rowBytes;
  int32_t width;
  int32_t height;
  int32_t majorExtent;  // the buffer's extent along M
  int32_t minorExtent;  // and along N
  const uint8_t* table;
  Pixel8 inside;
  Pixel8 outside;
  int32_t writeMode;
};

template <int kSign>
double Shift(double p, double offset) {
  return kSign > 0 ? p + offset : p - offset;
}

// a - b, or b - a when the direction from B to A runs toward smaller x.
template <int kSign>
double Along(double a, double b) {
  return kSign > 0 ? a - b : b - a;
}

// The address of pixel (px, py), which lies in the buffer. Addresses are 32 bits wide, so the
// offset taken modulo 2^32 lands on the pixel whatever the signs of the row and row bytes.
inline Pixel8* PixelAt(const Walk& w, int32_t px, int32_t py) {
  const uint32_t offset = static_cast<uint32_t>(py) * static_cast<uint32_t>(w.rowBytes) +
                          static_cast<uint32_t>(px) * 4u;
  return reinterpret_cast<Pixel8*>(reinterpret_cast<uintptr_t>(w.data) + offset);
}

// 0 <= px < width and 0 <= py < height; the walk keeps both extents >= 0.
inline bool InBuffer(const Walk& w, int32_t px, int32_t py) {
  return (static_cast<uint32_t>(px) < static_cast<uint32_t>(w.width)) &
         (static_cast<uint32_t>(py) < static_cast<uint32_t>(w.height));
}

// Merges a visible pixel that lies in the buffer. Returns whether the pixel is visible, which
// counts toward the column hit wherever the pixel lies.
inline bool Plot(const Walk& w, int32_t px, int32_t py, PixelShade shade) {
  if (shade.alpha == 0) {
    return false;
  }
  if (InBuffer(w, px, py)) {
    MergePixel(PixelAt(w, px, py), shade.alpha, shade.mix, w.inside, w.outside, w.writeMode,
               w.table);
  }
  return true;
}

// |PQ| squared in aspect-corrected units: what the host's square root is asked for.
inline double EndSquare(const Walk& w, double px, double py, double qx, double qy) {
  const double dx = (px - qx) * w.aspect;
  const double dy = py - qy;
  return dx * dx + dy * dy;
}

// The perpendicular distance of a pixel offset e from the segment along N.
template <class O>
[[gnu::always_inline]] inline double PerpendicularDistance(const Walk& w, double e) {
  return O::kMajorIsX ? std::fabs(e) * w.ux : std::fabs(e) * w.aspect * w.uy;
}

// Where the foot point of a pixel at perpendicular distance d lies; kSide is +1 for an offset
// e > 0 and -1 for e <= 0.
struct FootPlace {
  bool notBeforeB;
  bool notBeyondA;
};

template <class O, int kSide>
[[gnu::always_inline]] inline FootPlace PlaceFoot(const Walk& w, double px, double py, double d) {
  const double ox = d * w.uy * w.invAspect;
  const double oy = d * w.ux;
  const double fx = Shift<kSide * O::kFootX>(px, ox);
  const double fy = Shift<kSide * O::kFootY>(py, oy);
  // Branchless version of the two tests joined by &&: every comparison has no side effect.
  const bool notBeforeB =
      (Along<O::kEndTestX>(fx, w.bx) >= kEndTolerance) & (fy - w.by >= kEndTolerance);
  const bool notBeyondA =
      (Along<O::kEndTestX>(w.ax, fx) >= kEndTolerance) & (w.ay - fy >= kEndTolerance);
  return {notBeforeB, notBeyondA};
}

// What an end pixel's squared distance tells without its square root.
enum class EndSettled { No, Visible, Invisible };

// An end pixel whose squared distance lies clear of a threshold needs no square root when its
// alpha can change nothing: invisible, or visible and either outside the buffer or fainter than
// the stored pixel, which then keeps it. The margins are far wider than a square root's error.
inline EndSettled SettleEnd(const Walk& w, int32_t px, int32_t py, double square) {
  if (!(square < w.visibleSquare)) {  // a NaN settles nothing
    return square >= w.invisibleSquare ? EndSettled::Invisible : EndSettled::No;
  }
  if (!InBuffer(w, px, py)) {
    return EndSettled::Visible;
  }
  const uint8_t stored = PixelAt(w, px, py)->alpha;
  if (stored > w.profile.maxAlpha) {
    return EndSettled::Visible;
  }
  // Past keep, alpha + 1/2 falls below the stored alpha.
  const double keep = (w.keepBase - stored * w.keepStep) * (1 + kSettleMargin) + kSettleMargin;
  return square > keep * keep ? EndSettled::Visible : EndSettled::No;
}

// One band-mode pixel at major m and minor n, offset e from the segment along N; kSide is +1
// for e > 0 and -1 for e <= 0. Its distance is perpendicular where the foot point lies beside
// the segment, otherwise to the nearer endpoint (through the host's square root); Shading says
// how the distance becomes a merged pixel. Returns whether the pixel is visible.
template <class O, class Shading, int kSide>
[[gnu::always_inline]] inline bool BandPixel(const Walk& w, int32_t m, int32_t n, double e) {
  const int32_t px = O::kMajorIsX ? m : n;
  const int32_t py = O::kMajorIsX ? n : m;
  const double d = PerpendicularDistance<O>(w, e);
  const FootPlace foot = PlaceFoot<O, kSide>(w, px, py, d);
  if (foot.notBeforeB & foot.notBeyondA) {
    return Shading::Visit(w, px, py, d);
  }
  const bool toA = !foot.notBeyondA;
  const bool toB = !foot.notBeforeB;
  const double squareA = toA ? EndSquare(w, px, py, w.ax, w.ay) : 0;
  const double squareB = toB ? EndSquare(w, px, py, w.bx, w.by) : 0;
  const double nearest = !toB ? squareA : !toA ? squareB : squareB < squareA ? squareB : squareA;
  const EndSettled settled = SettleEnd(w, px, py, nearest);
  if (settled != EndSettled::No) {
    return settled == EndSettled::Visible;
  }
  const double distanceA = toA ? std::fabs(w.sqrt(squareA)) : 0;
  const double distanceB = toB ? std::fabs(w.sqrt(squareB)) : 0;
  const double distance = !toB                    ? distanceA
                          : !toA                  ? distanceB
                          : distanceB < distanceA ? distanceB
                                                  : distanceA;
  return Shading::Visit(w, px, py, distance);
}

// Whether the span's rest, from the pixel at minor r and offset e on, can change nothing: its
// perpendicular distance, which only grows along a span, is past every visible pixel (no pixel
// is nearer an endpoint than the segment's line), or the column is hit and the rest lies outside
// the buffer (kSign: the span's direction along N).
template <class O, int kSign>
[[gnu::always_inline]] inline bool RestUnseen(const Walk& w, bool hit, bool columnOutside,
                                              int32_t r, double e) {
  const bool restOutside = columnOutside || (kSign > 0 ? r >= w.minorExtent : r < 0);
  return (hit && restOutside) || PerpendicularDistance<O>(w, e) >= w.farBound;
}

// One band-mode column: the centre pixel, then the span toward larger N, then toward smaller
// N. Each span goes on while its pixels are visible or it has not passed its guard. Returns
// whether any visited pixel was visible. A span ends at the int32 limit rather than wrap.
template <class O, class Shading>
bool BandColumn(const Walk& w, int32_t m, double n) {
  const int32_t ni = RoundDouble(n);
  const double centreOffset = ni - n;
  bool hit = centreOffset > 0 ? BandPixel<O, Shading, +1>(w, m, ni, centreOffset)
                              : BandPixel<O, Shading, -1>(w, m, ni, centreOffset);
  const bool columnOutside = m < 0 || m >= w.majorExtent;
  double k = 0;
  for (int32_t r = ni; r < std::numeric_limits<int32_t>::max();) {
    ++r;
    k += 1;
    const double e = centreOffset + k;
    if (RestUnseen<O, +1>(w, hit, columnOutside, r, e)) {
      break;
    }
    const bool visible = BandPixel<O, Shading, +1>(w, m, r, e);
    hit = hit || visible;
    if (!visible && !(static_cast<double>(r) < w.increasingGuard)) {
      break;
    }
  }
  k = 0;
  for (int32_t r = ni; r > std::numeric_limits<int32_t>::min();) {
    --r;
    k += 1;
    const double e = centreOffset - k;
    if (RestUnseen<O, -1>(w, hit, columnOutside, r, e)) {
      break;
    }
    const bool visible = BandPixel<O, Shading, -1>(w, m, r, e);
    hit = hit || visible;
    if (!visible && !(static_cast<double>(r) > w.decreasingGuard)) {
      break;
    }
  }
  return hit;
}

// One draft-mode column. Returns whether it is inside (and so hit).
template <class O>
bool DraftColumn(const Walk& w, int32_t m, double n) {
  const double major = m;
  const bool inside = O::kPass2Step < 0 ? major >= w.draftEnd - 0.5 : major <= w.draftEnd + 0.5;
  if (!inside) {
    return false;
  }
  if (w.draftShade.alpha == 0) {
    return true;
  }
  const int32_t ni = RoundDouble(n);
  const int32_t h = w.draftHalf;
  int64_t first = h > 0 ? static_cast<int64_t>(ni) - (h - 1) : ni;
  int64_t last = h > 0 ? static_cast<int64_t>(ni) + h : ni;
  // Every row is shaded alike and rows outside the buffer are not written, so the run is cut
  // to the buffer, which also keeps the row numbers in range.
  const int32_t extent = O::kMajorIsX ? w.height : w.width;
  if (first < 0) {
    first = 0;
  }
  if (last > static_cast<int64_t>(extent) - 1) {
    last = static_cast<int64_t>(extent) - 1;
  }
  for (int32_t r = static_cast<int32_t>(first); r <= last; ++r) {
    Plot(w, O::kMajorIsX ? m : r, O::kMajorIsX ? r : m, w.draftShade);
  }
  return true;
}

// One column on in the direction kStep, N moving with it. False at the int32 limit, where the
// pass ends as if the column had no hit.
template <int32_t kStep>
bool StepColumn(int32_t& m, double& n, double slope) {
  if (kStep > 0) {
    if (m == std::numeric_limits<int32_t>::max()) {
      return false;
    }
    ++m;
    n = n + slope;
  } else {
    if (m == std::numeric_limits<int32_t>::min()) {
      return false;
    }
    --m;
    n = n - slope;
  }
  return true;
}

// Visits columns from (m, n) in the direction kStep, up to and including the first one without
// a hit, polling CheckAbort after each. Returns 0 or the first non-zero answer.
template <class O, class Shading, int32_t kStep, bool kDraft>
int32_t WalkPass(const Walk& w, int32_t m, double n) {
  for (;;) {
    const bool hit = kDraft ? DraftColumn<O>(w, m, n) : BandColumn<O, Shading>(w, m, n);
    const bool goesOn = hit && StepColumn<kStep>(m, n, w.slope);
    const int32_t aborted = w.in->checkAbort(w.in->ref);
    if (aborted != 0) {
      return aborted;
    }
    if (!goesOn) {
      return 0;
    }
  }
}

// Between the radii alpha is maxAlpha x (1 - (d - inner) x fallSlope), rounded: at least 1 for
// d below inner + (1 - 0.5 / maxAlpha) / fallSlope, and below s for d beyond inner + (1 - (s -
// 0.5) / maxAlpha) / fallSlope. From the outer radius on it is 0.
inline void SetSettleThresholds(Walk& w) {
  const RingProfile& p = w.profile;
  const double fall = 1 / p.fallSlope;
  w.invisibleSquare = (p.outerRadius * (1 + kSettleMargin) + kSettleMargin);
  w.invisibleSquare *= w.invisibleSquare;
  w.visibleSquare = 0;  // with a zero maximum alpha nothing is visible
  w.keepBase = 0;
  w.keepStep = 0;
  if (p.maxAlpha != 0) {
    const double maxAlpha = p.maxAlpha;
    const double visible =
        (p.innerRadius + (1 - 0.5 / maxAlpha) * fall) * (1 - kSettleMargin) - kSettleMargin;
    w.visibleSquare = visible > 0 ? visible * visible : 0;
    w.keepBase = p.innerRadius + fall + 0.5 * fall / maxAlpha;
    w.keepStep = fall / maxAlpha;
  }
}

template <class O>
double MajorOf(double x, double y) {
  return O::kMajorIsX ? x : y;
}

template <class O>
double MinorOf(double x, double y) {
  return O::kMajorIsX ? y : x;
}

template <class O, class Shading>
int32_t WalkOriented(const HostInData* in, const uint8_t* table, double ax, double ay, double bx,
                     double by, int32_t quality, Pixel8 inside, Pixel8 outside, double thickness,
                     double softness, int32_t writeMode, PixelBuffer* target) {
  Walk w{};
  w.in = in;
  w.sqrt = in->utility->sqrt;
  w.ax = ax;
  w.ay = ay;
  w.bx = bx;
  w.by = by;
  w.aspect = HostRatioToDouble(in->pixelAspect);
  if (!(w.aspect > 0 && w.aspect <= std::numeric_limits<double>::max())) {
    return 0;  // no shape to draw without a positive, finite pixel aspect
  }
  w.invAspect = 1 / w.aspect;
  const double aM = MajorOf<O>(ax, ay);
  const double aN = MinorOf<O>(ax, ay);
  const double bM = MajorOf<O>(bx, by);
  const double bN = MinorOf<O>(bx, by);
  const int32_t c0 = RoundDouble(aM);
  w.profile = MakeRingProfile(thickness, softness);

  w.slope = 0;
  double n0 = aN;
  if (aM != bM) {
    w.slope = (aN - bN) / (aM - bM);
    n0 = ((c0 - aM) * (aN - bN)) / (aM - bM) + aN;
  }

  const double sx = w.aspect * (ax - bx);
  const double sy = ay - by;
  const double length = w.sqrt(sx * sx + sy * sy);
  w.ux = 0;
  w.uy = 0;
  if (length != 0) {
    w.ux = std::fabs((1 / length) * w.aspect * (ax - bx));
    w.uy = std::fabs((1 / length) * (ay - by));
  }

  w.increasingGuard = (O::kIncreasingGuardAtA ? aN : bN) + thickness;
  w.decreasingGuard = bN - thickness;
  // Past the outer radius no pixel is visible. The margin covers the distance's rounding and the
  // drift of N, added column by column: both far below it for any window the clip leaves.
  w.farBound = w.profile.outerRadius + 1e-4 * (1 + w.profile.outerRadius) * (1 + w.aspect);
  SetSettleThresholds(w);
  w.draftEnd = bM;
  w.draftHalf = RoundDouble(thickness) >> 1;
  w.data = target->data;
  w.rowBytes = target->rowBytes;
  // A negative extent holds no pixel, as 0 does.
  w.width = target->width > 0 ? target->width : 0;
  w.height = target->height > 0 ? target->height : 0;
  w.majorExtent = O::kMajorIsX ? w.width : w.height;
  w.minorExtent = O::kMajorIsX ? w.height : w.width;
  w.table = table;
  w.inside = inside;
  w.outside = outside;
  w.writeMode = writeMode;

  if (quality == 1) {
    const int32_t aborted = WalkPass<O, Shading, O::kPass1Step, false>(w, c0, n0);
    if (aborted != 0) {
      return aborted;
    }
    int32_t m = c0;
    double n = n0;
    if (!StepColumn<O::kPass2Step>(m, n, w.slope)) {
      return 0;
    }
    return WalkPass<O, Shading, O::kPass2Step, false>(w, m, n);
  }
  // Draft mode, also for any quality but 1: pass 2 alone, which ends half a pixel past B.
  w.draftShade = ShadePixel(0, w.profile);
  return WalkPass<O, Shading, O::kPass2Step, true>(w, c0, n0);
}

// The walk of one segment in the given orientation.
template <class Shading>
int32_t WalkAnyOrientation(const HostInData* in, const uint8_t* table, double ax, double ay,
                           double bx, double by, int32_t quality, Pixel8 inside, Pixel8 outside,
                           double thickness, double softness, int32_t writeMode,
                           PixelBuffer* target, SegmentOrientation orientation) {
  switch (orientation) {
    case XMajorLeft:
      return WalkOriented<XMajorLeftWalk, Shading>(in, table, ax, ay, bx, by, quality, inside,
                                                   outside, thickness, softness, writeMode, target);
    case XMajorRight:
      return WalkOriented<XMajorRightWalk, Shading>(in, table, ax, ay, bx, by, quality, inside,
                                                    outside, thickness, softness, writeMode,
                                                    target);
    case YMajorRight:
      return WalkOriented<YMajorRightWalk, Shading>(in, table, ax, ay, bx, by, quality, inside,
                                                    outside, thickness, softness, writeMode,
                                                    target);
    case YMajorLeft:
      return WalkOriented<YMajorLeftWalk, Shading>(in, table, ax, ay, bx, by, quality, inside,
                                                   outside, thickness, softness, writeMode, target);
  }
  return 0;  // not an orientation: nothing to walk
}

}  // namespace walk_engine
