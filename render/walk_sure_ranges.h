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

constexpr double kSureMargin = 1e-6;

// How a span pixel's distance is found, by what its sure ranges say.
enum class FootKind : uint8_t { Unsure, Beside, PastA, PastB };

// A span's pixels in k order as runs of one kind: run i holds the k up to end[i]. The last run
// is unsure and ends nowhere.
struct SpanPlan {
  double end[7];
  FootKind kind[7];
};

// The k of a span from lo to hi; empty when lo > hi.
struct KRange {
  double lo;
  double hi;
};

inline KRange Meet(KRange a, KRange b) {
  return {a.lo > b.lo ? a.lo : b.lo, a.hi < b.hi ? a.hi : b.hi};
}

// The plan of the span from the centre row ni, offset centreOffset from the segment, in column
// c: all unsure where the proof's bounds do not hold.
template <class O, int kSign>
SpanPlan PlanSpan(const Walk& w, const SpanSlopes& s, const Column& c, int32_t ni,
                  double centreOffset) {
  constexpr double kNowhere = std::numeric_limits<double>::infinity();
  SpanPlan plan;
  plan.end[0] = kNowhere;
  plan.kind[0] = FootKind::Unsure;
  const double row = ni;
  const double major = c.major;
  if (!(std::fabs(row) <= kSureLimit && std::fabs(major) <= kSureLimit)) {
    return plan;
  }
  const WalkGeometry& g = w.g;
  // F at k = 0, where |e| is kSign x the centre offset; each difference there.
  const double a0 = kSign * centreOffset;
  const double fx0 = (O::kMajorIsX ? major : row) + a0 * s.offsetX;
  const double fy0 = (O::kMajorIsX ? row : major) + a0 * s.offsetY;
  const double start[4] = {s.towardA * (fx0 - g.bx), fy0 - g.by, s.towardA * (g.ax - fx0),
                           g.ay - fy0};
  // Each lane passes surely on one side of its crossing shifted by the margin, fails surely on
  // the other side of the crossing shifted the other way.
  KRange pass[4];
  KRange fail[4];
  for (int32_t lane = 0; lane < 4; ++lane) {
    const double passAt = (kEndTolerance + kSureMargin - start[lane]) * s.inverse[lane];
    const double failAt = (kEndTolerance - kSureMargin - start[lane]) * s.inverse[lane];
    if (s.rising[lane]) {
      pass[lane] = {passAt, kSureLimit};
      fail[lane] = {-kSureLimit, failAt};
    } else {
      pass[lane] = {-kSureLimit, passAt};
      fail[lane] = {failAt, kSureLimit};
    }
  }
  const KRange notBeforeB = Meet(pass[0], pass[1]);
  const KRange notBeyondA = Meet(pass[2], pass[3]);
  KRange runs[3] = {Meet(notBeforeB, notBeyondA), Meet(notBeforeB, fail[s.failLaneA]),
                    Meet(fail[s.failLaneB], notBeyondA)};
  FootKind kinds[3] = {FootKind::Beside, FootKind::PastA, FootKind::PastB};
  // The three are disjoint (each lane's pass and fail ranges are): in k order, unsure runs
  // between them.
  for (int32_t i = 0; i < 3; ++i) {
    for (int32_t j = i + 1; j < 3; ++j) {
      if (runs[j].lo < runs[i].lo) {
        const KRange run = runs[i];
        runs[i] = runs[j];
        runs[j] = run;
        const FootKind kind = kinds[i];
        kinds[i] = kinds[j];
        kinds[j] = kind;
      }
    }
  }
  int32_t count = 0;
  for (int32_t i = 0; i < 3; ++i) {
    if (!(runs[i].lo <= runs[i].hi)) {
      continue;  // empty, or not a number
    }
    // k <= lo stays unsure (k is whole: this gives up at most the one k equal to lo).
    plan.end[count] = runs[i].lo;
    plan.kind[count] = FootKind::Unsure;
    plan.end[count + 1] = runs[i].hi;
    plan.kind[count + 1] = kinds[i];
    count += 2;
  }
  plan.end[count] = kNowhere;
  plan.kind[count] = FootKind::Unsure;
  return plan;
}

}  // namespace walk_engine
