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

// A span's pixels in k order as runs of one kind: run i holds the k up to end[i] (and above the
// run before); kinds come from the walk's order. The last run is unsure and ends nowhere.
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
constexpr FootKind kAllUnsure[1] = {FootKind::Unsure};

// The k range of a lane pair's clamped crossings: the larger of the lows, the smaller of the
// highs (lane 0 low, lane 1 high in the result).
inline __m128d PairRange(__m128d crossing, __m128d capLo, __m128d capHi) {
  const __m128d limit = _mm_set1_pd(kSureLimit);
  const __m128d lo = _mm_max_pd(_mm_min_pd(crossing, capLo), _mm_sub_pd(_mm_setzero_pd(), limit));
  const __m128d hi = _mm_min_pd(_mm_max_pd(crossing, capHi), limit);
  // (lo0, hi0) and (lo1, hi1) met: (max lo, min hi).
  const __m128d lows = _mm_unpacklo_pd(lo, hi);   // lo0, hi0
  const __m128d highs = _mm_unpackhi_pd(lo, hi);  // lo1, hi1
  const __m128d maxLo = _mm_max_sd(lows, highs);
  const __m128d minHi = _mm_min_pd(lows, highs);
  return _mm_move_sd(minHi, maxLo);  // max lo, min hi
}

// Two ranges met (lane 0 low, lane 1 high).
inline __m128d MeetRanges(__m128d a, __m128d b) {
  return _mm_move_sd(_mm_min_pd(a, b), _mm_max_sd(a, b));
}

// The plan of the span from the centre row ni, offset centreOffset from the segment, in column
// c: all unsure where the proof's bounds do not hold.
template <class O, int kSign>
SpanPlan PlanSpan(const Walk& w, const SpanSlopes& s, const Column& c, int32_t ni,
                  double centreOffset) {
  SpanPlan plan;
  const double row = ni;
  const double major = c.major;
  if (!(std::fabs(row) <= kSureLimit && std::fabs(major) <= kSureLimit)) {
    plan.end[0] = std::numeric_limits<double>::infinity();
    plan.kind = kAllUnsure;
    return plan;
  }
  // F at k = 0, where |e| is kSign x the centre offset; each difference there, and the k where
  // it crosses the tolerance plus the margin (and, a margin further, minus it).
  const __m128d p0 = O::kMajorIsX ? _mm_set_pd(row, major) : _mm_set_pd(major, row);
  const __m128d f0 = _mm_add_pd(p0, _mm_mul_pd(_mm_set1_pd(kSign * centreOffset), s.offset));
  const __m128d startB = _mm_mul_pd(_mm_sub_pd(f0, w.b), s.towardA);
  const __m128d startA = _mm_mul_pd(_mm_sub_pd(w.a, f0), s.towardA);
  const __m128d passAt = _mm_set1_pd(kEndTolerance + kSureMargin);
  const __m128d crossB = _mm_mul_pd(_mm_sub_pd(passAt, startB), s.inverseB);
  const __m128d crossA = _mm_mul_pd(_mm_sub_pd(passAt, startA), s.inverseA);
  const __m128d notBeforeB = PairRange(crossB, s.passLoB, s.passHiB);
  const __m128d notBeyondA = PairRange(crossA, s.passLoA, s.passHiA);
  const __m128d beforeB = PairRange(_mm_sub_pd(crossB, s.marginB), s.failLoB, s.failHiB);
  const __m128d beyondA = PairRange(_mm_sub_pd(crossA, s.marginA), s.failLoA, s.failHiA);
  // The three runs are disjoint (each lane's pass and fail ranges are); an empty one is left
  // with no k (its low lowered to its high).
  __m128d runs[3] = {MeetRanges(beforeB, notBeyondA), MeetRanges(notBeforeB, notBeyondA),
                     MeetRanges(notBeforeB, beyondA)};
  if (!s.pastBFirst) {
    const __m128d first = runs[0];
    runs[0] = runs[2];
    runs[2] = first;
  }
  for (int32_t i = 0; i < 3; ++i) {
    // k <= lo stays unsure (k is whole: this gives up at most the one k equal to lo).
    const __m128d hi = _mm_unpackhi_pd(runs[i], runs[i]);
    _mm_storel_pd(&plan.end[2 * i], _mm_min_sd(runs[i], hi));
    _mm_storel_pd(&plan.end[2 * i + 1], hi);
  }
  plan.end[6] = std::numeric_limits<double>::infinity();
  plan.kind = s.pastBFirst ? kPastBFirst : kPastAFirst;
  return plan;
}

}  // namespace walk_engine
