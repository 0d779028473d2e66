// A segment walk's set-up: what stays fixed while one segment is walked, worked out once from
// its endpoints, its orientation and the ring's profile.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "host/records.h"
#include "mathutil/round.h"
#include "render/oriented_segment.h"
#include "render/walk_orientation.h"
#include "render/walk_profile.h"

namespace walk_engine {

// The rules of the walk, each once.
//
// An endpoint test passes when its difference is at least kEndTolerance: a foot point this close
// to an end still lies beside the segment.
constexpr double kEndTolerance = -1e-9;

// The premises of the walk's shortcuts, as the proofs beside them use them.
//
// Near the origin (WalkGeometry::nearOrigin): A and B within kSureLimit of it, a band reaching at
// most kSureReach pixels from its segment. Every row, column and segment point such a walk forms
// lies within kNearOriginBound, where a row needs no clamp (ModestCeilingRow) and a centre row
// rounds as RoundModest does (below 2^30).
constexpr double kSureLimit = 1048576.0;  // 2^20
constexpr double kSureReach = 4096.0;     // 2^12
constexpr double kNearOriginBound = 0x1p21;
static_assert(kSureLimit + kSureReach + 2 < kNearOriginBound && kNearOriginBound < 0x1p30,
              "a walk near the origin forms no row the int32 range or RoundModest cannot hold");
// Sure ranges (walk_sure_ranges.h): a pixel aspect within kSureAspectLeast to kSureAspectMost,
// |ux| and |uy| at most 1, so that each offset per unit of e is at most 4 and each step at most
// kMostSureStep, and at least kLeastSureStep (every crossing within 2^52). Offsets are cut to
// |e| <= kSureLimit, so every value formed lies below kSureValues, where one rounding errs by
// kSureValues x 2^-53 at most; the rules' per-pixel differences take at most 6 roundings and the
// model's at most 12, kSureRoundings in all, which must stay inside the margin kSureMargin.
constexpr double kSureAspectLeast = 0.25;
constexpr double kSureAspectMost = 4;
constexpr double kMostSureStep = 5;
constexpr double kLeastSureStep = 0x1p-30;
constexpr double kSureValues = 0x1p24;
constexpr int kSureRoundings = 18;
constexpr double kSureMargin = 1e-6;
static_assert(kMostSureStep * kSureLimit + kNearOriginBound < kSureValues,
              "the sure ranges' values lie below kSureValues");
static_assert(kSureRoundings * (kSureValues * 0x1p-53) < kSureMargin / 25,
              "the roundings lie far inside the sure ranges' margin");
static_assert(-kEndTolerance < kSureMargin, "the margin clears the tolerance on either side");
static_assert(kLeastSureStep * kSureLimit > 0 && kSureLimit / kLeastSureStep <= 0x1p52,
              "every crossing within 2^52");

// Lengths are aspect-corrected (x differences times aspect). M is the major axis, N the minor.
struct WalkGeometry {
  double ax, ay, bx, by;   // A and B, pixel coordinates
  double ux, uy;           // |unit direction|, aspect-corrected
  double slope;            // N per unit of M
  int32_t startColumn;     // M of the first column: A's M, rounded
  double startRow;         // the segment's N there
  double increasingGuard;  // the span toward larger N passes invisible pixels below it
  double decreasingGuard;  // the span toward smaller N passes invisible pixels above it
  // The same as rows: an invisible pixel ends the span toward larger N from increasingGuardRow
  // on (r >= it, !(r < increasingGuard)), the span toward smaller N from decreasingGuardRow
  // down (r <= it, !(r > decreasingGuard)).
  int32_t increasingGuardRow;
  int32_t decreasingGuardRow;
  double draftEnd;  // B's M, which draft columns may pass by half a pixel
  // A and B lie within kSureLimit of the origin and the band reaches at most kSureReach pixels
  // from the segment, by its guards and by its far bound along either axis. A span goes on only
  // while its pixels are visible or short of its guard, and a pass only while its columns are
  // hit, so every row and column the walk visits, and each column's segment point (N moves by at
  // most one a column), lies within kSureLimit + kSureReach + 2 < kNearOriginBound.
  bool nearOrigin;
  // Near the origin, the columns before firstInReach and after lastInReach lie farther from the
  // segment along M alone than the far bound, a millionth to spare: every pixel of theirs lies
  // farther than that from the segment, and is invisible. Elsewhere every column is in reach.
  int32_t firstInReach, lastInReach;
  // Near the origin, the columns in reach from firstInReach on (0 when none, as modulo 2^32).
  uint32_t columnsInReach;
};

// The least row r with r >= x, and the greatest with r <= x, for a finite x; beyond the int32
// range the limit, where the span ends anyway.
inline int32_t CeilingRow(double x) {
  if (!(x > -2147483648.0)) {
    return std::numeric_limits<int32_t>::min();
  }
  if (!(x <= 2147483647.0)) {
    return std::numeric_limits<int32_t>::max();
  }
  const int32_t truncated = static_cast<int32_t>(x);
  return truncated + (static_cast<double>(truncated) < x);
}

inline int32_t FloorRow(double x) {
  if (!(x < 2147483647.0)) {
    return std::numeric_limits<int32_t>::max();
  }
  if (!(x >= -2147483648.0)) {
    return std::numeric_limits<int32_t>::min();
  }
  const int32_t truncated = static_cast<int32_t>(x);
  return truncated - (static_cast<double>(truncated) > x);
}

// The same for |x| < 2^31, where nothing saturates: as a walk near the origin forms its rows.
inline int32_t ModestCeilingRow(double x) {
  const int32_t truncated = static_cast<int32_t>(x);
  return truncated + (static_cast<double>(truncated) < x);
}

inline int32_t ModestFloorRow(double x) {
  const int32_t truncated = static_cast<int32_t>(x);
  return truncated - (static_cast<double>(truncated) > x);
}

template <class O>
double MajorOf(double x, double y) {
  return O::kMajorIsX ? x : y;
}

template <class O>
double MinorOf(double x, double y) {
  return O::kMajorIsX ? y : x;
}

// What a segment's set-up reads of its ring: the band's thickness and the distance past which no
// pixel of it is visible (WalkProfile), and the pixel aspect.
struct BandOfRing {
  double thickness;
  double farBound;
  double aspect;
  double invAspect;
};

// Sets g for the segment; asks the host's square root for its length.
template <class O>
void MakeWalkGeometry(WalkGeometry& g, MathFn sqrt, const OrientedSegment& s,
                      const BandOfRing& band) {
  const double aspect = band.aspect;
  g.ax = s.ax;
  g.ay = s.ay;
  g.bx = s.bx;
  g.by = s.by;
  const double aM = MajorOf<O>(s.ax, s.ay);
  const double aN = MinorOf<O>(s.ax, s.ay);
  const double bM = MajorOf<O>(s.bx, s.by);
  const double bN = MinorOf<O>(s.bx, s.by);
  constexpr double kLimit = kSureLimit;
  const double across = band.farBound * (aspect < 1 ? band.invAspect : 1);
  g.nearOrigin = std::fabs(s.ax) <= kLimit && std::fabs(s.ay) <= kLimit &&
                 std::fabs(s.bx) <= kLimit && std::fabs(s.by) <= kLimit &&
                 band.thickness <= kSureReach && across <= kSureReach;
  // The start column is A's M rounded; near the origin, within kNearOriginBound, RoundModest
  // rounds it alike.
  g.startColumn = g.nearOrigin ? RoundModest(aM) : RoundDouble(aM);
  // The slope is N per unit of M and the start row the segment's N at the start column, product
  // first, then quotient, then sum; both 0 and A's N where A and B share their M.
  g.slope = 0;
  g.startRow = aN;
  if (aM != bM) {
    g.slope = (aN - bN) / (aM - bM);
    g.startRow = ((g.startColumn - aM) * (aN - bN)) / (aM - bM) + aN;
  }

  const double sx = aspect * (s.ax - s.bx);
  const double sy = s.ay - s.by;
  const double length = sqrt(sx * sx + sy * sy);
  g.ux = 0;
  g.uy = 0;
  if (length != 0) {
    g.ux = std::fabs((1 / length) * aspect * (s.ax - s.bx));
    g.uy = std::fabs((1 / length) * (s.ay - s.by));
  }

  // The span guards: toward larger N, B's N (A's where kIncreasingGuardAtA) plus the thickness;
  // toward smaller N, B's N less it.
  g.increasingGuard = (O::kIncreasingGuardAtA ? aN : bN) + band.thickness;
  g.decreasingGuard = bN - band.thickness;
  g.draftEnd = bM;
  g.firstInReach = std::numeric_limits<int32_t>::min();
  g.lastInReach = std::numeric_limits<int32_t>::max();
  if (!g.nearOrigin) {
    g.increasingGuardRow = CeilingRow(g.increasingGuard);
    g.decreasingGuardRow = FloorRow(g.decreasingGuard);
    return;
  }
  g.increasingGuardRow = ModestCeilingRow(g.increasingGuard);
  g.decreasingGuardRow = ModestFloorRow(g.decreasingGuard);
  const double alongM = band.farBound / (O::kMajorIsX ? aspect : 1);
  const double spare = 1e-6 * (1 + alongM);
  g.firstInReach = ModestFloorRow((aM < bM ? aM : bM) - alongM - spare) + 1;
  g.lastInReach = ModestCeilingRow((aM < bM ? bM : aM) + alongM + spare) - 1;
  g.columnsInReach = g.lastInReach < g.firstInReach
                         ? 0
                         : static_cast<uint32_t>(g.lastInReach - g.firstInReach) + 1;
}

// How a span pixel's distance is found, by what its sure ranges say (walk_sure_ranges.h).
// ByColumn: each pixel's own kind, looked up in its column's sure ranges as it comes.
enum class FootKind : uint8_t { Unsure, Beside, PastA, PastB, ByColumn };

// The perpendicular distance per unit of a pixel's offset e along N: d = |e| x q (the rules
// multiply |e| by ux, or by aspect then uy).
template <class O>
double PerpendicularScale(const WalkGeometry& g, double aspect) {
  return O::kMajorIsX ? g.ux : aspect * g.uy;
}

// An |e| past which d = |e| x q, rounded, is surely at least farBound: a part in 10^9 more than
// farBound / q covers the roundings. With q = 0 no offset is far enough.
inline double FurthestOffset(double farBound, double q) {
  return q > 0 ? (farBound / q) * (1 + 1e-9) + 1e-9 : std::numeric_limits<double>::infinity();
}

// What the walk fixes for its columns' sure ranges (walk_sure_ranges.h), in lane pairs: (F.x -
// B.x toward A, F.y - B.y) and (A.x - F.x toward A, A.y - F.y). Each difference is t0 + step x e
// along a column, e being a pixel's signed offset from the segment along N. As e grows, F moves
// along the segment one way: toward A (both B lanes rise, both A lanes fall) or toward B.
struct SureSlopes {
  bool usable;        // every step is within the proof's bounds, and the lanes agree on the way
  bool towardAWithE;  // F moves toward A as e grows: before B at small e, beyond A at large e
  __m128d towardA;    // (+-1, 1): the x direction from B to A, and y's
  // Per pair: 1 / step, and from each pass crossing to its fail crossing (2 margins / step).
  __m128d inverseB, inverseA;
  __m128d marginB, marginA;
  // Where a column lies beside the segment as a whole (WholeColumnBeside): its segment point S,
  // as (x, y), at least besideLo and at most besideHi lane by lane. Each difference at S must
  // reach, for every pixel the column visits (|e| below its span's far bound, where d = |e| x q
  // passes it), the tolerance, the margin and the furthest such e times the step, the same for
  // both pairs. Each bound lies a little inside that (below), so that a point within the bounds
  // has every difference there as computed. Not a number where the slopes are not usable or the
  // furthest e lies beyond the proof's bound, or where the walk tests no column as a whole.
  __m128d besideLo, besideHi;
};

// Sets s for the walk's geometry.
template <class O>
void MakeSureSlopes(SureSlopes& s, const WalkGeometry& g, double aspect, double invAspect,
                    double farBound, bool wholeColumns = true) {
  constexpr double kLimit = kSureLimit;
  // d = |e| x q; ox = d x uy x invAspect, oy = d x ux; F = P + e (kFootX ox1, kFootY oy1) on
  // either side of the segment, and P moves by e along N.
  const double q = PerpendicularScale<O>(g, aspect);
  const double offsetX = O::kFootX * (q * g.uy * invAspect);
  const double offsetY = O::kFootY * (q * g.ux);
  const double ex = O::kEndTestX;
  const double fxStep = (O::kMajorIsX ? 0 : 1) + offsetX;
  const double fyStep = (O::kMajorIsX ? 1 : 0) + offsetY;
  // The A lanes' steps are the B lanes' turned over, and so are their inverses and margins,
  // exactly: only the B pair is worked out.
  const double stepX = ex * fxStep;
  const double stepY = fyStep;
  s.towardA = _mm_set_pd(1.0, ex);
  const auto inBounds = [](double step) {
    return std::fabs(step) >= kLeastSureStep && std::fabs(step) <= kMostSureStep;
  };
  s.towardAWithE = stepX > 0;
  s.usable = aspect >= kSureAspectLeast && aspect <= kSureAspectMost && g.ux <= 1 && g.uy <= 1 &&
             g.nearOrigin && inBounds(stepX) && inBounds(stepY) && (stepY > 0) == s.towardAWithE;
  const __m128d turn = _mm_set1_pd(-0.0);
  s.inverseB = _mm_div_pd(_mm_set1_pd(1.0), _mm_set_pd(stepY, stepX));
  s.inverseA = _mm_xor_pd(s.inverseB, turn);
  s.marginB = _mm_mul_pd(s.inverseB, _mm_set1_pd(2 * kSureMargin));
  s.marginA = _mm_xor_pd(s.marginB, turn);
  // A visited span pixel's d lies below farBound; the centre pixel's |e| is at most a half.
  const double spanFurthest = FurthestOffset(farBound, q);
  const double furthest = spanFurthest > 0.5000001 ? spanFurthest : 0.5000001;
  s.besideLo = _mm_set1_pd(std::numeric_limits<double>::quiet_NaN());
  s.besideHi = s.besideLo;
  if (!wholeColumns || !s.usable || !(furthest <= kLimit)) {
    return;
  }
  const double pass = kEndTolerance + kSureMargin;
  const __m128d reach =
      _mm_set_pd(pass + furthest * std::fabs(stepY), pass + furthest * std::fabs(stepX));
  // A difference from B is (S - B) x t and one to A (A - S) x t, t = +-1 by lane (towardA). Where
  // t = 1, (S - B) >= reach exactly when S >= B + reach exactly, and then (S - B) as computed is
  // too, rounding being monotonic; so for A - S when S <= A - reach. Where t = -1 the two swap:
  // S <= B - reach and S >= A + reach. Near the origin every such sum lies below 2^23, where a
  // rounding errs by at most 2^-30: the computed sum moved 2^-28 inward, rounded again, lies
  // beyond the exact one.
  const __m128d slack = _mm_set1_pd(0x1p-28);
  const __m128d a = _mm_set_pd(g.ay, g.ax);
  const __m128d b = _mm_set_pd(g.by, g.bx);
  const __m128d upB = _mm_add_pd(_mm_add_pd(b, reach), slack);
  const __m128d downA = _mm_sub_pd(_mm_sub_pd(a, reach), slack);
  if (O::kEndTestX > 0) {
    s.besideLo = upB;
    s.besideHi = downA;
    return;
  }
  // Lane x takes the t = -1 forms (x runs from B to A toward smaller x); lane y never does.
  const __m128d upA = _mm_add_pd(_mm_add_pd(a, reach), slack);
  const __m128d downB = _mm_sub_pd(_mm_sub_pd(b, reach), slack);
  s.besideLo = _mm_move_sd(upB, upA);
  s.besideHi = _mm_move_sd(downA, downB);
}

}  // namespace walk_engine
