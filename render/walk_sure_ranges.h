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
// the exact difference by less than 18 x 2e-9 < 4e-8 together, far inside the margin: where the model says a difference is at least -1e-9 + 1e-6 the rules'
// computed difference passes, and where it says at most -1e-9 - 1e-6 it fails. Everywhere else
// the walk makes the four tests as the rules do. walk_oracle_test confirms the result against
// the oracle, pixel for pixel.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "render/walk_distance.h"
#include "render/walk_state.h"

namespace walk_engine {

constexpr double kSureMargin = 1e-6;
constexpr double kSureLimit = 1048576.0;  // 2^20

// The k of a span from lo to hi, both included; empty when lo > hi.
struct KRange {
  double lo;
  double hi;
  bool Holds(double k) const { return k >= lo && k <= hi; }
};

constexpr KRange kNoK{1, 0};
constexpr KRange kAllK{-kSureLimit, kSureLimit};

inline KRange Meet(KRange a, KRange b) {
  return {std::max(a.lo, b.lo), std::min(a.hi, b.hi)};
}

// Where one test difference t0 + s x k surely passes and surely fails.
struct TestRanges {
  KRange pass;
  KRange fail;
};

inline TestRanges RangesOf(double t0, double s) {
  if (!(std::fabs(t0) <= kSureLimit * 4 && std::fabs(s) <= 5)) {
    return {kNoK, kNoK};  // also a NaN
  }
  const double passAt = kEndTolerance + kSureMargin;
  const double failAt = kEndTolerance - kSureMargin;
  if (s == 0) {
    return {t0 >= passAt ? kAllK : kNoK, t0 <= failAt ? kAllK : kNoK};
  }
  const double kPass = (passAt - t0) / s;
  const double kFail = (failAt - t0) / s;
  if (s > 0) {
    return {{kPass, kSureLimit}, {-kSureLimit, kFail}};
  }
  return {{-kSureLimit, kPass}, {kFail, kSureLimit}};
}

// A range where at least one of two tests surely fails: either one's, the larger when one holds
// the other.
inline KRange EitherFails(KRange a, KRange b) {
  if (a.lo > a.hi) {
    return b;
  }
  if (b.lo > b.hi) {
    return a;
  }
  if (a.lo <= b.lo && a.hi >= b.hi) {
    return a;
  }
  if (b.lo <= a.lo && b.hi >= a.hi) {
    return b;
  }
  return a;
}

// What a span's sure ranges say, by k.
struct SureRanges {
  KRange beside;  // not before B and not beyond A: the perpendicular distance
  KRange pastA;   // not before B, beyond A: the distance to A
  KRange pastB;   // before B, not beyond A: the distance to B
};

constexpr SureRanges kNothingSure{kNoK, kNoK, kNoK};

// Whether a walk may use sure ranges at all (the bounds of the margin's proof).
inline bool SureRangesApply(const Walk& w) {
  const WalkGeometry& g = w.g;
  return w.aspect >= 0.25 && w.aspect <= 4 && g.ux <= 1 && g.uy <= 1 &&
         std::fabs(g.ax) <= kSureLimit &&
         std::fabs(g.ay) <= kSureLimit && std::fabs(g.bx) <= kSureLimit &&
         std::fabs(g.by) <= kSureLimit;
}

// The sure ranges of the span from centre row ni (offset centreOffset from the segment) in
// direction kSign, in column c.
template <class O, int kSign>
SureRanges SpanSureRanges(const Walk& w, const Column& c, int32_t ni, double centreOffset) {
  if (!(std::fabs(static_cast<double>(ni)) <= kSureLimit &&
        std::fabs(static_cast<double>(c.major)) <= kSureLimit)) {
    return kNothingSure;
  }
  const WalkGeometry& g = w.g;
  // d = |e| x q; ox = d x uy x invAspect, oy = d x ux; F = P + (sX ox, sY oy).
  const double q = O::kMajorIsX ? g.ux : w.aspect * g.uy;
  const double ox1 = q * g.uy * w.invAspect;
  const double oy1 = q * g.ux;
  const double a0 = kSign * centreOffset;
  constexpr int kSignX = kSign * O::kFootX;
  constexpr int kSignY = kSign * O::kFootY;
  const double px0 = O::kMajorIsX ? c.major : ni;
  const double py0 = O::kMajorIsX ? ni : c.major;
  const double pxStep = O::kMajorIsX ? 0 : kSign;
  const double pyStep = O::kMajorIsX ? kSign : 0;
  const double fx0 = px0 + kSignX * a0 * ox1;
  const double fxStep = pxStep + kSignX * ox1;
  const double fy0 = py0 + kSignY * a0 * oy1;
  const double fyStep = pyStep + kSignY * oy1;
  constexpr double ex = O::kEndTestX;
  const TestRanges bx = RangesOf(ex * (fx0 - g.bx), ex * fxStep);
  const TestRanges by = RangesOf(fy0 - g.by, fyStep);
  const TestRanges ax = RangesOf(ex * (g.ax - fx0), -ex * fxStep);
  const TestRanges ay = RangesOf(g.ay - fy0, -fyStep);
  const KRange notBeforeB = Meet(bx.pass, by.pass);
  const KRange notBeyondA = Meet(ax.pass, ay.pass);
  return {Meet(notBeforeB, notBeyondA), Meet(notBeforeB, EitherFails(ax.fail, ay.fail)),
          Meet(EitherFails(bx.fail, by.fail), notBeyondA)};
}

}  // namespace walk_engine
