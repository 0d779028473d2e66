// Sure ranges: the pixels of a column whose foot point lies provably beside the segment, or
// provably past one end only, so that their four endpoint tests need not be made.
//
// A pixel of a column at signed offset e from the segment along N (e = r - n, the rules
// computing it as the centre offset plus or minus k) has its foot point at F = P + e (kFootX ox1,
// kFootY oy1) on either side of the segment, where d = |e| x q, ox = d x ox1, oy = d x oy1, and P
// moves by e along N. So each of the four test differences (F.x - B.x and F.y - B.y toward A,
// A.x - F.x and A.y - F.y) is t0 + step x e in exact arithmetic, t0 being the difference at the
// column's segment point S (e = 0). The walk works out each step and its inverse once, and
// each column the e where each difference crosses the tolerance kEndTolerance shifted by the
// margin kSureMargin to either side: on one side the test surely passes, on the other it surely
// fails.
//
// Why the margin holds (the premises are named and asserted in walk_geometry.h). Sure ranges are
// used only where A and B lie within kSureLimit of the origin, the band reaches at most kSureReach
// pixels along M, the pixel aspect lies within kSureAspectLeast to kSureAspectMost and ux, uy are
// at most 1, and they are cut to |e| <= kSureLimit. A pass goes on only while its columns are hit,
// so every column a walk visits, and its segment point, lies within kNearOriginBound. Then every
// step is at most kMostSureStep, so every value formed, in the rules' per-pixel arithmetic or in
// the affine model, lies below kSureValues and each rounding errs by at most kSureValues x 2^-53.
// Against exact arithmetic on the same doubles (ux, uy, aspect, invAspect, A, B, n, the row), the
// per-pixel difference takes at most 6 roundings (e, d, ox or oy, F, the difference) and the model
// at most 12 (t0, the step and its inverse, the crossing): kSureRoundings in all, which lie far
// inside the margin kSureMargin. So where the model says a difference is at least the tolerance
// plus the margin, the rules' computed difference passes, and where it says at most the tolerance
// less the margin it fails. Everywhere else the walk makes the four tests as the rules do.
// walk_oracle_test confirms the result against the oracle, pixel for pixel.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "render/walk_distance.h"
#include "render/walk_state.h"

namespace walk_engine {

// A column's sure ranges of e, from lo to hi (an empty one has lo > hi): beside the segment,
// beyond A and before B. Beyond A and before B lie on either side of the beside range, so that
// they overlap, if at all, only where it holds.
struct ColumnRuns {
  double besideLo, besideHi;
  double pastALo, pastAHi;
  double pastBLo, pastBHi;
};

// The kind of a pixel at offset e from the segment, by its column's sure ranges.
inline FootKind KindAt(const ColumnRuns& runs, double e) {
  if (e >= runs.besideLo && e <= runs.besideHi) {
    return FootKind::Beside;
  }
  if (e >= runs.pastALo && e <= runs.pastAHi) {
    return FootKind::PastA;
  }
  if (e >= runs.pastBLo && e <= runs.pastBHi) {
    return FootKind::PastB;
  }
  return FootKind::Unsure;
}

// The one kind of every offset from lowE to highE where a single sure range holds them all, as
// KindAt would give it for each; ByColumn where none does. Past an end they must also keep
// clear of the beside range, which KindAt puts first; clear of it, they lie in at most one of
// the ranges past the ends.
inline FootKind KindOfAll(const ColumnRuns& runs, double lowE, double highE) {
  if (lowE >= runs.besideLo && highE <= runs.besideHi) {
    return FootKind::Beside;
  }
  if (highE < runs.besideLo || lowE > runs.besideHi) {
    if (lowE >= runs.pastALo && highE <= runs.pastAHi) {
      return FootKind::PastA;
    }
    if (lowE >= runs.pastBLo && highE <= runs.pastBHi) {
      return FootKind::PastB;
    }
  }
  return FootKind::ByColumn;
}

// A span's pixels in k order as runs of one kind: run i holds the k up to end[i] (and above the
// run before). The last run is unsure and ends nowhere.
struct SpanPlan {
  double end[7];
  const FootKind* kind;
};

constexpr FootKind kPastBFirst[7] = {FootKind::Unsure, FootKind::PastB,  FootKind::Unsure,
                                     FootKind::Beside, FootKind::Unsure, FootKind::PastA,
                                     FootKind::Unsure};
constexpr FootKind kPastAFirst[7] = {FootKind::Unsure, FootKind::PastA,  FootKind::Unsure,
                                     FootKind::Beside, FootKind::Unsure, FootKind::PastB,
                                     FootKind::Unsure};

// The larger and the smaller lane of a pair, in lane 0.
inline __m128d LargerLane(__m128d v) {
  return _mm_max_sd(v, _mm_unpackhi_pd(v, v));
}

inline __m128d SmallerLane(__m128d v) {
  return _mm_min_sd(v, _mm_unpackhi_pd(v, v));
}

// The sure ranges of e in column m, whose segment point S lies at N = n: at e = 0 the foot point
// is S itself, each difference is S's, and it crosses the tolerance plus the margin at (pass
// - t0) / step (and, a margin further, minus it). Where F moves toward A as e grows, a pair of
// B lanes surely passes from the later of its pass crossings on and one of them surely fails up
// to the later of its fail crossings; a pair of A lanes surely passes up to the earlier of its
// pass crossings and one surely fails from the earlier of its fail crossings on. Toward B, the
// other way round.
template <class O>
[[gnu::always_inline]] inline void PlanColumn(const Walk& w, const SureSlopes& s, int32_t m,
                                              double n, ColumnRuns& runs) {
  const double major = m;
  const __m128d point = O::kMajorIsX ? _mm_set_pd(n, major) : _mm_set_pd(major, n);
  const __m128d startB = _mm_mul_pd(_mm_sub_pd(point, w.b), s.towardA);
  const __m128d startA = _mm_mul_pd(_mm_sub_pd(w.a, point), s.towardA);
  const __m128d passAt = _mm_set1_pd(kEndTolerance + kSureMargin);
  const __m128d passB = _mm_mul_pd(_mm_sub_pd(passAt, startB), s.inverseB);
  const __m128d passA = _mm_mul_pd(_mm_sub_pd(passAt, startA), s.inverseA);
  const __m128d failB = _mm_sub_pd(passB, s.marginB);
  const __m128d failA = _mm_sub_pd(passA, s.marginA);
  // The ranges hold for |e| <= 2^20, the proof's bound, and no span of a walk whose sure slopes
  // are usable reaches past |e| = 2^15 (its furthest offset: farBound <= 2^12 near the origin,
  // over q >= 1/5 with the pixel aspect within 1/4 to 4), so the crossings need no cut to it;
  // the outer ends of the ranges past the ends are the bound.
  const __m128d limit = _mm_set_sd(kSureLimit);
  const __m128d lowest = _mm_set_sd(-kSureLimit);
  if (s.towardAWithE) {
    const __m128d notBeforeB = LargerLane(passB);   // from here on
    const __m128d notBeyondA = SmallerLane(passA);  // up to here
    _mm_storel_pd(&runs.besideLo, notBeforeB);
    _mm_storel_pd(&runs.besideHi, notBeyondA);
    _mm_storel_pd(&runs.pastBLo, lowest);
    _mm_storel_pd(&runs.pastBHi, _mm_min_sd(LargerLane(failB), notBeyondA));
    _mm_storel_pd(&runs.pastALo, _mm_max_sd(SmallerLane(failA), notBeforeB));
    _mm_storel_pd(&runs.pastAHi, limit);
  } else {
    const __m128d notBeforeB = SmallerLane(passB);  // up to here
    const __m128d notBeyondA = LargerLane(passA);   // from here on
    _mm_storel_pd(&runs.besideLo, notBeyondA);
    _mm_storel_pd(&runs.besideHi, notBeforeB);
    _mm_storel_pd(&runs.pastBLo, _mm_max_sd(SmallerLane(failB), notBeyondA));
    _mm_storel_pd(&runs.pastBHi, limit);
    _mm_storel_pd(&runs.pastALo, lowest);
    _mm_storel_pd(&runs.pastAHi, _mm_min_sd(LargerLane(failA), notBeforeB));
  }
}

// Whether every pixel a column visits surely lies beside the segment: column m, whose segment
// point S lies at N = n, within the walk's bounds for it (besideLo and besideHi, which are not
// numbers where the walk's sure slopes are not usable).
template <class O>
bool WholeColumnBeside(const SureSlopes& s, int32_t m, double n) {
  const double major = m;
  const __m128d point = O::kMajorIsX ? _mm_set_pd(n, major) : _mm_set_pd(major, n);
  const __m128d within =
      _mm_and_pd(_mm_cmpge_pd(point, s.besideLo), _mm_cmple_pd(point, s.besideHi));
  return _mm_movemask_pd(within) == 3;
}

// The plan of the span in direction sign from the centre row, whose offset from the segment is
// centreOffset: a pixel's e is centreOffset + k toward larger N, centreOffset - k toward smaller.
// Runs come in the order of growing e toward larger N (before B first where F moves toward A),
// the other way round toward smaller N.
[[gnu::always_inline]] inline SpanPlan PlanSpan(const SureSlopes& s, const ColumnRuns& runs,
                                                int32_t sign, double centreOffset) {
  const bool pastBFirst = (sign > 0) == s.towardAWithE;
  const double ranges[3][2] = {
      {pastBFirst ? runs.pastBLo : runs.pastALo, pastBFirst ? runs.pastBHi : runs.pastAHi},
      {runs.besideLo, runs.besideHi},
      {pastBFirst ? runs.pastALo : runs.pastBLo, pastBFirst ? runs.pastAHi : runs.pastBHi}};
  SpanPlan plan;
  for (int32_t i = 0; i < 3; ++i) {
    // k from e: e - centreOffset toward larger N, centreOffset - e toward smaller.
    const double lo = sign > 0 ? ranges[i][0] - centreOffset : centreOffset - ranges[i][1];
    const double hi = sign > 0 ? ranges[i][1] - centreOffset : centreOffset - ranges[i][0];
    // k <= lo stays unsure (k is whole: this gives up at most the one k equal to lo); an empty
    // run is left with no k (its low lowered to its high).
    plan.end[2 * i] = lo < hi ? lo : hi;
    plan.end[2 * i + 1] = hi;
  }
  plan.end[6] = std::numeric_limits<double>::infinity();
  plan.kind = pastBFirst ? kPastBFirst : kPastAFirst;
  return plan;
}

}  // namespace walk_engine
