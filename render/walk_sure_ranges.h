// Sure ranges: the pixels of a span whose foot point lies provably beside the segment, or
// provably past one end only, so that their four endpoint tests need not be made.
//
// Along a span the pixel moves one step along N per k, its perpendicular distance is |e| x q
// with |e| = kSign x (centre offset) + k, and its foot point F moves along the segment's line:
// each of the four test differences (F.x - B.x and F.y - B.y toward A, A.x - F.x and A.y - F.y)
// is an affine function t0 + s x k of k in exact arithmetic. The walk works out t0 and s in
// doubles and the k where each line crosses the tolerance -1e-9 shifted by a margin of 1e-6 to
// either side: on one side the test surely passes, on the other it surely fails.
//
// Why the margin holds. Sure ranges are used only where every coordinate (A, B, the column, the
// centre row) lies within 2^20, k within 2^20 and the pixel aspect within 1/4 to 4. Then ux, uy
// <= 1 make every offset per unit of k at most 4 and every step of a difference at most 5, so
// every value formed, in the rules' per-pixel arithmetic or in the affine model, is below 2^24
// in magnitude and each rounding errs by at most 2^24 x 2^-53 = 2^-29 < 2e-9. Against exact
// arithmetic on the same doubles (ux, uy, aspect, invAspect, A, B, the centre offset), the
// per-pixel difference takes at most 6 roundings (e, d, ox or oy, F, the difference) and the
// model at most 12 (t0, s, and the division that finds the crossing), so the two differ from
// the exact difference by less than 18 x 2e-9 < 4e-8 together, far inside the margin: where the
// model says a difference is at least -1e-9 + 1e-6 the rules' computed difference passes, and where
// it says at most -1e-9 - 1e-6 it fails. Everywhere else the walk makes the four tests as the rules
// do. walk_oracle_test confirms the result against the oracle, pixel for pixel.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "render/walk_distance.h"
#include "render/walk_state.h"

namespace walk_engine {

// A column's sure ranges of e, [lo, hi] (lane 0 low, lane 1 high), in the order of growing e:
// before B, beside, beyond A when the walk's slopes say pastBFirst, else the other way round;
// and the same by name, for a pixel to look its own kind up. An empty one has lo > hi.
struct ColumnRuns {
  __m128d run[3];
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

// Whether column m, whose segment point lies at N = n, is within the proof's bounds.
inline bool ColumnPlannable(int32_t m, double n) {
  return std::fabs(n) <= kSureLimit && std::fabs(static_cast<double>(m)) <= kSureLimit;
}

inline double Larger(double a, double b) {
  return a > b ? a : b;
}

inline double Smaller(double a, double b) {
  return a < b ? a : b;
}

// The sure ranges of e in column m, whose segment point S lies at N = n: at e = 0 the foot point
// is S itself, each difference is S's, and it crosses the tolerance plus the margin at (pass
// - t0) / step (and, a margin further, minus it). Where F moves toward A as e grows, a pair of
// B lanes surely passes from the later of its pass crossings on and one of them surely fails up
// to the later of its fail crossings; a pair of A lanes surely passes up to the earlier of its
// pass crossings and one surely fails from the earlier of its fail crossings on. Toward B, the
// other way round.
template <class O>
ColumnRuns PlanColumn(const Walk& w, const SureSlopes& s, int32_t m, double n) {
  constexpr double kLimit = kSureLimit;
  const double major = m;
  const __m128d point = O::kMajorIsX ? _mm_set_pd(n, major) : _mm_set_pd(major, n);
  const __m128d startB = _mm_mul_pd(_mm_sub_pd(point, w.b), s.towardA);
  const __m128d startA = _mm_mul_pd(_mm_sub_pd(w.a, point), s.towardA);
  const __m128d passAt = _mm_set1_pd(kEndTolerance + kSureMargin);
  const __m128d crossB = _mm_mul_pd(_mm_sub_pd(passAt, startB), s.inverseB);
  const __m128d crossA = _mm_mul_pd(_mm_sub_pd(passAt, startA), s.inverseA);
  double pass[4];
  double fail[4];
  _mm_storeu_pd(pass, crossB);
  _mm_storeu_pd(pass + 2, crossA);
  _mm_storeu_pd(fail, _mm_sub_pd(crossB, s.marginB));
  _mm_storeu_pd(fail + 2, _mm_sub_pd(crossA, s.marginA));
  ColumnRuns runs;
  if (s.towardAWithE) {
    const double notBeforeB = Larger(pass[0], pass[1]);   // from here on
    const double beforeB = Larger(fail[0], fail[1]);      // up to here
    const double notBeyondA = Smaller(pass[2], pass[3]);  // up to here
    const double beyondA = Smaller(fail[2], fail[3]);     // from here on
    runs.besideLo = notBeforeB;
    runs.besideHi = notBeyondA;
    runs.pastBLo = -kLimit;
    runs.pastBHi = Smaller(beforeB, notBeyondA);
    runs.pastALo = Larger(notBeforeB, beyondA);
    runs.pastAHi = kLimit;
  } else {
    const double notBeforeB = Smaller(pass[0], pass[1]);  // up to here
    const double beforeB = Smaller(fail[0], fail[1]);     // from here on
    const double notBeyondA = Larger(pass[2], pass[3]);   // from here on
    const double beyondA = Larger(fail[2], fail[3]);      // up to here
    runs.besideLo = notBeyondA;
    runs.besideHi = notBeforeB;
    runs.pastBLo = Larger(beforeB, notBeyondA);
    runs.pastBHi = kLimit;
    runs.pastALo = -kLimit;
    runs.pastAHi = Smaller(beyondA, notBeforeB);
  }
  // In the order of growing e.
  const bool pastBFirst = s.towardAWithE;
  runs.run[0] =
      pastBFirst ? _mm_set_pd(runs.pastBHi, runs.pastBLo) : _mm_set_pd(runs.pastAHi, runs.pastALo);
  runs.run[1] = _mm_set_pd(runs.besideHi, runs.besideLo);
  runs.run[2] =
      pastBFirst ? _mm_set_pd(runs.pastAHi, runs.pastALo) : _mm_set_pd(runs.pastBHi, runs.pastBLo);
  return runs;
}

// The plan of the span in direction kSign from the centre row, whose offset from the segment is
// centreOffset: a pixel's e is centreOffset + k toward larger N, centreOffset - k toward smaller.
template <int kSign>
SpanPlan PlanSpan(const SureSlopes& s, const ColumnRuns& runs, double centreOffset) {
  SpanPlan plan;
  const __m128d centre = _mm_set1_pd(centreOffset);
  for (int32_t i = 0; i < 3; ++i) {
    // k from the range of e: toward larger N in e's order, toward smaller N the other way round.
    const __m128d range = kSign > 0 ? runs.run[i] : runs.run[2 - i];
    const __m128d k =
        kSign > 0 ? _mm_sub_pd(range, centre) : _mm_sub_pd(centre, _mm_shuffle_pd(range, range, 1));
    const __m128d hi = _mm_unpackhi_pd(k, k);
    // k <= lo stays unsure (k is whole: this gives up at most the one k equal to lo); an empty
    // run is left with no k (its low lowered to its high).
    _mm_storel_pd(&plan.end[2 * i], _mm_min_sd(k, hi));
    _mm_storel_pd(&plan.end[2 * i + 1], hi);
  }
  plan.end[6] = std::numeric_limits<double>::infinity();
  plan.kind = (kSign > 0) == s.towardAWithE ? kPastBFirst : kPastAFirst;
  return plan;
}

}  // namespace walk_engine
