// A band pixel's distance from the segment, in the rules' order of operations: perpendicular
// to the segment, where the foot point lies, and squared to an endpoint.
#pragma once

#include <cmath>

#include "render/walk_state.h"

namespace walk_engine {

// An endpoint test's tolerance: a foot point this close to an end still lies beside the segment.
constexpr double kEndTolerance = -1e-9;

template <int kSign>
double Shift(double p, double offset) {
  return kSign > 0 ? p + offset : p - offset;
}

// a - b, or b - a when the direction from B to A runs toward smaller x.
template <int kSign>
double Along(double a, double b) {
  return kSign > 0 ? a - b : b - a;
}

// The perpendicular distance of a pixel offset e from the segment along N.
template <class O>
[[gnu::always_inline]] inline double PerpendicularDistance(const Walk& w, double e) {
  return O::kMajorIsX ? std::fabs(e) * w.g.ux : std::fabs(e) * w.aspect * w.g.uy;
}

// Where the foot point of a pixel at perpendicular distance d lies; kSide is +1 for an offset
// e > 0 and -1 for e <= 0.
struct FootPlace {
  bool notBeforeB;
  bool notBeyondA;
};

template <class O, int kSide>
[[gnu::always_inline]] inline FootPlace PlaceFoot(const Walk& w, double px, double py, double d) {
  const double ox = d * w.g.uy * w.invAspect;
  const double oy = d * w.g.ux;
  const double fx = Shift<kSide * O::kFootX>(px, ox);
  const double fy = Shift<kSide * O::kFootY>(py, oy);
  // Branchless version of the two tests joined by &&: every comparison has no side effect.
  const bool notBeforeB =
      (Along<O::kEndTestX>(fx, w.g.bx) >= kEndTolerance) & (fy - w.g.by >= kEndTolerance);
  const bool notBeyondA =
      (Along<O::kEndTestX>(w.g.ax, fx) >= kEndTolerance) & (w.g.ay - fy >= kEndTolerance);
  return {notBeforeB, notBeyondA};
}

// |PQ| squared in aspect-corrected units: what the host's square root is asked for.
inline double EndSquare(const Walk& w, double px, double py, double qx, double qy) {
  const double dx = (px - qx) * w.aspect;
  const double dy = py - qy;
  return dx * dx + dy * dy;
}

}  // namespace walk_engine
