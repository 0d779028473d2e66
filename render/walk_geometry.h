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

}  // namespace walk_engine
