// A segment walk's set-up: what stays fixed while one segment is walked, worked out once from
// its endpoints, its orientation and the ring's profile.
#pragma once

#include <cmath>
#include <cstdint>

#include "host/records.h"
#include "mathutil/round.h"
#include "render/walk.h"
#include "render/walk_orientation.h"

namespace walk_engine {

// Lengths are aspect-corrected (x differences times aspect). M is the major axis, N the minor.
struct WalkGeometry {
  double ax, ay, bx, by;   // A and B, pixel coordinates
  double ux, uy;           // |unit direction|, aspect-corrected
  double slope;            // N per unit of M
  int32_t startColumn;     // M of the first column: A's M, rounded
  double startRow;         // the segment's N there
  double increasingGuard;  // the span toward larger N passes invisible pixels below it
  double decreasingGuard;  // the span toward smaller N passes invisible pixels above it
  double draftEnd;         // B's M, which draft columns may pass by half a pixel
};

template <class O>
double MajorOf(double x, double y) {
  return O::kMajorIsX ? x : y;
}

template <class O>
double MinorOf(double x, double y) {
  return O::kMajorIsX ? y : x;
}

// Asks the host's square root for the segment's length.
template <class O>
WalkGeometry MakeWalkGeometry(MathFn sqrt, const OrientedSegment& s, const WalkProfile& profile) {
  const double aspect = profile.aspect;
  WalkGeometry g;
  g.ax = s.ax;
  g.ay = s.ay;
  g.bx = s.bx;
  g.by = s.by;
  const double aM = MajorOf<O>(s.ax, s.ay);
  const double aN = MinorOf<O>(s.ax, s.ay);
  const double bM = MajorOf<O>(s.bx, s.by);
  const double bN = MinorOf<O>(s.bx, s.by);
  g.startColumn = RoundDouble(aM);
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

  g.increasingGuard = (O::kIncreasingGuardAtA ? aN : bN) + profile.thickness;
  g.decreasingGuard = bN - profile.thickness;
  g.draftEnd = bM;
  return g;
}

constexpr double kSureLimit = 1048576.0;  // 2^20

// What the walk fixes for the spans of one direction kSign along N (so kSide = kSign), for their
// sure ranges (walk_sure_ranges.h): the foot point's offset per unit of |e| and each test
// difference's step per pixel, with its inverse. Sure ranges are used only within kSureLimit.
// Lanes: 0 F.x - B.x toward A, 1 F.y - B.y, 2 A.x - F.x toward A, 3 A.y - F.y.
struct SpanSlopes {
  bool usable;     // every step is non-zero and within the proof's bounds
  double offsetX;  // F.x moves by offsetX per unit of |e|, F.y by offsetY
  double offsetY;
  double towardA;     // +1 or -1: the x direction from B to A
  double inverse[4];  // 1 / step
  bool rising[4];     // step > 0: the test passes from its crossing on, fails before it
  int32_t failLaneB;  // the lane whose sure failure stands for "before B"
  int32_t failLaneA;  // and for "beyond A"
};

template <class O, int kSign>
SpanSlopes MakeSpanSlopes(const WalkGeometry& g, double aspect, double invAspect) {
  constexpr int kSignX = kSign * O::kFootX;
  constexpr int kSignY = kSign * O::kFootY;
  // d = |e| x q; ox = d x uy x invAspect, oy = d x ux.
  const double q = O::kMajorIsX ? g.ux : aspect * g.uy;
  SpanSlopes s;
  s.offsetX = kSignX * (q * g.uy * invAspect);
  s.offsetY = kSignY * (q * g.ux);
  s.towardA = O::kEndTestX;
  const double fxStep = (O::kMajorIsX ? 0 : kSign) + s.offsetX;
  const double fyStep = (O::kMajorIsX ? kSign : 0) + s.offsetY;
  const double steps[4] = {s.towardA * fxStep, fyStep, -s.towardA * fxStep, -fyStep};
  s.usable = aspect >= 0.25 && aspect <= 4 && g.ux <= 1 && g.uy <= 1;
  for (int32_t lane = 0; lane < 4; ++lane) {
    s.usable = s.usable && steps[lane] != 0 && std::fabs(steps[lane]) <= 5;
    s.inverse[lane] = 1 / steps[lane];
    s.rising[lane] = steps[lane] > 0;
  }
  // The steeper lane of each pair decides over the fewer pixels.
  s.failLaneB = std::fabs(steps[0]) >= std::fabs(steps[1]) ? 0 : 1;
  s.failLaneA = std::fabs(steps[2]) >= std::fabs(steps[3]) ? 2 : 3;
  s.usable = s.usable && std::fabs(g.ax) <= kSureLimit && std::fabs(g.ay) <= kSureLimit &&
             std::fabs(g.bx) <= kSureLimit && std::fabs(g.by) <= kSureLimit;
  return s;
}

}  // namespace walk_engine
