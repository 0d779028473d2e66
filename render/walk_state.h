// What a segment walk reads at every pixel: its geometry, the ring's profile and the target, in
// one record, and where a column's pixels lie in the target.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "host/records.h"
#include "render/ring_memo.h"
#include "render/shading.h"
#include "render/walk_geometry.h"
#include "render/walk_profile.h"

namespace walk_engine {

// Started once a ring (StartWalk) and set for each segment in turn (WalkOriented).
struct Walk {
  // The ring's: what every walk of it reads, taken once from the in data and the ring's profile.
  CheckAbortFn checkAbort;  // every column polls it
  EffectRef ref;
  MathFn sqrt;
  RingMemo* memo;   // the ring's palette and square roots, kept across its segments
  bool drawable;    // the pixel aspect is positive and finite
  int32_t quality;  // 1 walks the band; any other value walks draft mode
  BandOfRing band;
  int32_t draftHalf;      // draft rows reach from the centre - (h - 1) to the centre + h
  PixelShade draftShade;  // every draft pixel is shaded at distance 0
  RingProfile shade;
  AlphaRamp ramp;
  double visibleSquare;
  double invisibleSquare;
  double visibleDistance;
  double invisibleDistance;
  const double* keepSquare;  // by stored alpha
  // Packed x and y lanes for the distances: (invAspect, 1), (aspect, 1).
  __m128d invAspectOne;
  __m128d aspectOne;
  // The target. A negative extent holds no pixel, as 0 does.
  uint8_t* data;
  int32_t rowBytes;
  int32_t width, height;
  bool keptInPieces;  // a thick band: its visible pixels are passed over in pieces where kept

  // The segment's.
  WalkGeometry g;
  // An |e| past which d >= farBound surely, and a millionth more, for a span's last k
  // (LastNearK).
  double furthestSpared;
  // Packed x and y lanes: A, B, (uy, ux).
  __m128d a;
  __m128d b;
  __m128d uyux;
  int32_t majorExtent;  // the buffer's extent along M
  int32_t minorExtent;  // and along N
  const MixPalette* palette;
  SureSlopes sure;  // for the columns' sure ranges (walk_sure_ranges.h)
};

// The pixels of one column: minor r lies at base + r x the walk's row bytes where M is x, and at
// base + r x 4 where M is y. Addresses are formed only for a column and a pixel in the buffer, as
// pointer-wide signed offsets, so that they hold on any build and for either sign of row bytes.
struct Column {
  int32_t major;
  bool outside;   // the column lies outside the buffer along M
  uint32_t rows;  // its minors in the buffer, 0 to rows - 1: none when it lies outside
  uint8_t* base;  // the column's minor 0; the buffer's data for a column outside it
  // The span toward larger N lies outside the buffer from increasingOut on, the span toward
  // smaller N below decreasingOut.
  int32_t increasingOut;
  int32_t decreasingOut;
  // The part of the squared distance to A and to B that is fixed along the column: dx x dx with
  // dx = (m - Q.x) x aspect when M is x, dy x dy with dy = m - Q.y when M is y.
  double squareA;
  double squareB;
};

// kEndSquares: also the fixed parts of the end squares, which only planned spans read.
template <class O, bool kEndSquares>
Column ColumnAt(const Walk& w, int32_t m) {
  Column c;
  c.major = m;
  c.outside = static_cast<uint32_t>(m) >= static_cast<uint32_t>(w.majorExtent);
  c.rows = c.outside ? 0 : static_cast<uint32_t>(w.minorExtent);
  const std::ptrdiff_t majorStep = O::kMajorIsX ? 4 : w.rowBytes;
  c.base = c.outside ? w.data : w.data + static_cast<std::ptrdiff_t>(m) * majorStep;
  c.increasingOut = c.outside ? std::numeric_limits<int32_t>::min() : w.minorExtent;
  c.decreasingOut = c.outside ? std::numeric_limits<int32_t>::max() : 0;
  c.squareA = 0;
  c.squareB = 0;
  if (kEndSquares) {
    const double major = m;
    const double alongA = O::kMajorIsX ? (major - w.g.ax) * w.band.aspect : major - w.g.ay;
    const double alongB = O::kMajorIsX ? (major - w.g.bx) * w.band.aspect : major - w.g.by;
    c.squareA = alongA * alongA;
    c.squareB = alongB * alongB;
  }
  return c;
}

// 0 <= m < major extent and 0 <= r < minor extent.
template <class O>
bool InBuffer(const Column& c, int32_t r) {
  return static_cast<uint32_t>(r) < c.rows;
}

// Only for a pixel in the buffer (InBuffer).
template <class O>
Pixel8* PixelAt(const Walk& w, const Column& c, int32_t r) {
  const std::ptrdiff_t minorStep = O::kMajorIsX ? w.rowBytes : 4;
  return reinterpret_cast<Pixel8*>(c.base + static_cast<std::ptrdiff_t>(r) * minorStep);
}

}  // namespace walk_engine
