// A band pixel's distance from the segment, in the rules' order of operations: perpendicular
// to the segment, where the foot point lies, and squared to an endpoint.
#pragma once

#include <emmintrin.h>

#include <cmath>

#include "render/walk_state.h"

namespace walk_engine {

// An endpoint test's tolerance (kEndTolerance, walk_geometry.h): a foot point this close to an
// end still lies beside the segment.

// The perpendicular distance of a pixel offset e from the segment along N.
template <class O>
[[gnu::always_inline]] inline double PerpendicularDistance(const Walk& w, double e) {
  return O::kMajorIsX ? std::fabs(e) * w.g.ux : std::fabs(e) * w.band.aspect * w.g.uy;
}

// Where the foot point of a pixel at perpendicular distance d lies.
struct FootPlace {
  bool notBeforeB;
  bool notBeyondA;
};

// The signs of the foot point's offsets (ox, oy) for a pixel on side +1 (an offset e > 0 along
// N) or -1 (e <= 0) of the segment, as the sign bits the offsets are flipped by.
template <class O>
__m128d FootFlips(int32_t side) {
  const int32_t signX = side * O::kFootX;
  const int32_t signY = side * O::kFootY;
  return _mm_set_pd(signY > 0 ? 0.0 : -0.0, signX > 0 ? 0.0 : -0.0);
}

// The tests in packed SSE2, one lane for x and one for y: lane-wise IEEE operations in the
// rules' order give the scalar bits. F = P + (+-ox, +-oy), with ox = (d x uy) x invAspect and
// oy = (d x ux) x 1; p - o is p + (-o) exactly. Each difference is formed as the rules write it,
// never as the negation of its reverse, and >= is false for a NaN, as in C. flips: FootFlips of
// the pixel's side.
template <class O>
[[gnu::always_inline]] inline FootPlace PlaceFoot(const Walk& w, __m128d p, double d,
                                                  __m128d flips) {
  const __m128d offset = _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(d), w.uyux), w.invAspectOne);
  const __m128d f = _mm_add_pd(p, _mm_xor_pd(offset, flips));
  const __m128d b = w.b;
  const __m128d a = w.a;
  // Not before B: F.x - B.x toward A and F.y - B.y; not beyond A: A.x - F.x toward A and
  // A.y - F.y (toward A: turned over where x runs from B to A toward smaller x).
  const __m128d fromB = O::kEndTestX > 0
                            ? _mm_sub_pd(f, b)
                            : _mm_sub_pd(_mm_shuffle_pd(b, f, 2), _mm_shuffle_pd(f, b, 2));
  const __m128d toA = O::kEndTestX > 0
                          ? _mm_sub_pd(a, f)
                          : _mm_sub_pd(_mm_shuffle_pd(f, a, 2), _mm_shuffle_pd(a, f, 2));
  const __m128d tolerance = _mm_set1_pd(kEndTolerance);
  const int passB = _mm_movemask_pd(_mm_cmpge_pd(fromB, tolerance));
  const int passA = _mm_movemask_pd(_mm_cmpge_pd(toA, tolerance));
  return {passB == 3, passA == 3};
}

// |PQ| squared in aspect-corrected units: what the host's square root is asked for. dx =
// (P.x - Q.x) x aspect, dy = (P.y - Q.y) x 1, then dx x dx + dy x dy.
[[gnu::always_inline]] inline double EndSquare(const Walk& w, __m128d p, __m128d q) {
  const __m128d delta = _mm_mul_pd(_mm_sub_pd(p, q), w.aspectOne);
  const __m128d squares = _mm_mul_pd(delta, delta);
  return _mm_cvtsd_f64(_mm_add_sd(squares, _mm_unpackhi_pd(squares, squares)));
}

// |PQ| squared for the pixel at minor rd (a whole number) of column c, Q being A or B: the same dx
// x dx + dy x dy as EndSquare, with the column's fixed part worked out once.
template <class O, bool kToA>
inline double RowSquare(const Walk& w, const Column& c, double rd) {
  const double fixed = kToA ? c.squareA : c.squareB;
  if (O::kMajorIsX) {
    const double dy = rd - (kToA ? w.g.ay : w.g.by);
    return fixed + dy * dy;
  }
  const double dx = (rd - (kToA ? w.g.ax : w.g.bx)) * w.band.aspect;
  return dx * dx + fixed;
}

template <class O, bool kToA>
[[gnu::always_inline]] inline double ColumnSquare(const Walk& w, const Column& c, int32_t r) {
  return RowSquare<O, kToA>(w, c, r);
}

}  // namespace walk_engine
